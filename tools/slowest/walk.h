#pragma once
// The walk over sizes: a search at each size of the ladder in turn, started from every shape at
// that size and from the instance found at the size before, grown to this one by each grower.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/checking/sources.h"
#include "tools/slowest/search.h"

namespace slowest {

// What the search at one size found.
struct walk_step {
  long long n = 0;
  std::vector<shape_cost> shapes;  // in the order of --shape
  checking::instance best;
  double best_cost = 0;
  std::string best_from;  // the start it descends from: a shape, or "grown from n=100 (widen)"
  long long evaluations = 0;
  comparison compared;  // how its search compared costs
};

struct walk_result {
  std::vector<walk_step> steps;  // the sizes searched to the end, from the smallest
  // The search that ended the walk with a failure, a problem or an interruption, and its size.
  std::optional<search_result> ended;
  slowest_options ended_options;  // the options of that search, n its size
  std::string problem;            // a program or generator that cannot run, or empty
  bool cancelled = false;
  // The first program's cost on the smallest instance of all, or 0 when it did not run well.
  double start_up = 0;
};

// Called after each size with its step, and before each size with its n (step null).
using walk_callback = std::function<void(long long n, const walk_step* done)>;

// The name of a start grown from the instance found at `from` by grower `kind`.
std::string grown_name(bool trees, std::size_t kind, long long from);

// The grown starts at size n from the step before: one per grower, each checked to be a valid
// instance of exactly n; an empty list and `problem` set when one is not.
std::vector<start> grown_starts(const slowest_options& options, const walk_step& before,
                                long long n, std::string& problem);

// Walks the sizes of `sizes` with the programs of `settings`; `progress` as search takes it.
walk_result walk(const slowest_options& options, const std::vector<long long>& sizes,
                 const checking::check_settings& settings, const meter::meter& counter,
                 process::child_groups* groups, const progress_callback& progress,
                 const walk_callback& each);

}  // namespace slowest
