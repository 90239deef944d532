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

// The instance text of one shape and size: the instance that instance_gen writes for the same
// seed, shape and size (see instance_gen_arguments). With a
// generator it is the generator's output for {n} and {seed}; its child is registered in `groups`.
struct made_instance {
  std::string text;
  std::string problem;  // a generator that failed, or empty
  bool cancelled = false;
};
made_instance make_instance(const growth_options& options, std::size_t shape, long long n,
                            process::child_groups* groups);

// The arguments of instance_gen that write the instance of a shape and size ("tree --shape star
// --n 1000 --k 3 --seed 1"; `size` may be a placeholder such as "N"); empty with a generator of
// the user's.
std::string instance_gen_arguments(const growth_options& options, std::size_t shape,
                                   const std::string& size);

// Where --save-instances keeps the instance of a shape and size: DIR/SHAPE-nN.txt.
std::string instance_path(const growth_options& options, std::size_t shape, long long n);

// Writes the instance there; the problem, or empty.
std::string save_instance(const growth_options& options, std::size_t shape, long long n,
                          const std::string& text);

}  // namespace growth
