#pragma once
// The points of a sweep: the ladder of sizes, and the one instance of each shape and size.

#include <string>
#include <vector>

#include "tools/growth/options.h"
#include "tools/process/child_process.h"

namespace growth {

// The sizes from low to high: low, then `steps` sizes per doubling, rounded and without repeats,
// and high last.
std::vector<long long> ladder(instances::int_range sizes, long long steps);

// The instance text of one shape and size, seeded by the seed, the shape and n alone. With a
// generator it is the generator's output for {n} and {seed}; its child is registered in `groups`.
struct made_instance {
  std::string text;
  std::string problem;  // a generator that failed, or empty
  bool cancelled = false;
};
made_instance make_instance(const growth_options& options, std::size_t shape, long long n,
                            process::child_groups* groups);

// Where --save-instances keeps the instance of a shape and size: DIR/SHAPE-nN.txt.
std::string instance_path(const growth_options& options, std::size_t shape, long long n);

// Writes the instance there; the problem, or empty.
std::string save_instance(const growth_options& options, std::size_t shape, long long n,
                          const std::string& text);

}  // namespace growth
