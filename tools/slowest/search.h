#pragma once
// The search: the starting instances measured first, then batches of mutated copies of a
// climber, of a population of the costliest instances and of each start's line. A batch's
// candidates are made from the state before it and taken in their order, never by which finished
// first, so that a count that does not vary (valgrind's) gives the same instance for any --jobs.
// The climber is one instance climbed as a hill climber climbs: from the first start, mutated
// once per candidate (on trees mostly by the plain step, one vertex moved anywhere), replaced by
// any of its candidates that costs more, and after a while without a gain, by one that costs as
// much, so that it drifts along plateaus. It takes the whole batch while it climbs or drifts, and
// while it has gone without a gain that matters (a ten-thousandth: a byte more read is not one)
// for at most twice as long as its gains took; then it gives a place a batch up to the others, and
// when down to one it starts again: from the costliest of the best's line when it climbed another,
// else from the costliest start it has not stalled on. The others keep several basins: the
// costliest instances overall, and each start's costliest descendant (its line), which is mutated
// however much costlier the other lines are. Only gains that matter raise the weights by which the
// kinds of mutation are drawn. No instance is measured twice: the costs measured are kept by the
// instance's bytes.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/checking/sources.h"
#include "tools/slowest/cost.h"
#include "tools/slowest/starts.h"

namespace slowest {

// Candidates made and measured together: a count fixed by --evaluations, so that the search does
// not depend on --jobs. A short search climbs in batches of 4, since each batch is one step of
// the climber; from 1024 evaluations on, in batches of 16, which keep more jobs at work.
inline constexpr std::size_t batch_size = 16;
std::size_t batch_for(long long evaluations);
// Instances kept in the population.
inline constexpr std::size_t population_size = 8;

struct shape_cost {
  std::string name;
  double cost = 0;
  checking::instance made;
};

struct history_point {
  long long evaluation;  // counted from 1
  double cost;           // the best cost after it
};

// A ratio of costs measured in pairs of runs: the median and its 95% interval.
struct ratio_interval {
  double ratio = 0;
  double low = 0;
  double high = 0;
  long long runs = 0;  // pairs
};

struct search_result {
  std::vector<shape_cost> shapes;  // the rows of the table, in the order of --shape
  // Under a time, the runs of every shape measured again in turns, whose median its cost is.
  long long shape_runs = 0;
  checking::instance best;
  double best_cost = -1;         // below 0 when nothing was measured
  std::string best_from;         // the start it descends from
  bool found_by_search = false;  // the best is a mutated instance, not a start
  // The best costs more than every shape, as judged by judge_gain; the ratio of its costs to the
  // slowest shape's when measured again.
  bool claimed = false;
  std::optional<ratio_interval> ratio;
  comparison compared;  // how the search compared costs, which the gain is judged by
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

// The search itself, on costs given: one per job, compared by `compared`. Its starts are the
// shapes and random instances of make_starts, and any others besides (a walk over sizes gives
// the best of the size before, grown); --evaluations, --seed, --time and the family are read
// from `options`.
search_result search(const slowest_options& options, const comparison& compared,
                     const std::vector<instance_cost*>& costs, const starts& from,
                     const progress_callback& progress);

}  // namespace slowest
