#pragma once
// The search: the starting instances measured first, then batches of mutated copies of a
// population of the costliest instances. A batch's candidates are made from the state before it
// and taken in order, whichever finished first, so that a cost that does not vary (instructions,
// memory) gives the same instance for any --jobs.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/checking/sources.h"
#include "tools/slowest/cost.h"
#include "tools/slowest/starts.h"

namespace slowest {

// Candidates made and measured together; a fixed count, so that the search does not depend on
// --jobs.
inline constexpr std::size_t batch_size = 16;
// Instances kept in the population.
inline constexpr std::size_t population_size = 8;

struct shape_cost {
  std::string name;
  double cost = 0;
};

struct history_point {
  long long evaluation;  // counted from 1
  double cost;           // the best cost after it
};

struct search_result {
  std::vector<shape_cost> shapes;  // the rows of the table, in the order of --shape
  checking::instance best;
  double best_cost = -1;         // below 0 when nothing was measured
  std::string best_from;         // the start it descends from
  bool found_by_search = false;  // the best is a mutated instance, not a start
  long long evaluations = 0;
  std::vector<history_point> history;
  std::optional<evaluation> failure;  // the first failure, in the order of the search
  std::string problem;     // a program that cannot be run or measured, a generator that failed
  bool cancelled = false;  // interrupted
  bool out_of_time = false;
};

// Called after each batch with the evaluations so far, the best cost and the slowest shape's.
using progress_callback = std::function<void(long long, double, double)>;

// Searches with the programs of `settings`, the first one's cost measured by `counter`.
search_result search(const slowest_options& options, const checking::check_settings& settings,
                     const meter::meter& counter, const starts& from,
                     const progress_callback& progress);

}  // namespace slowest
