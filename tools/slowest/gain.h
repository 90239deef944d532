#pragma once
// Whether the instance found costs more than the slowest shape. A count is compared as the search
// compares it. A time or peak memory is measured again: the instance found and the slowest shape
// in turn, the same number of runs each, and the ratio of each pair of runs taken. A gain is
// claimed only when two rounds of pairs, each measured afresh, both give an interval of the median
// ratio above 1: one round alone claims a gain that is noise about once in 57 tries, two rounds
// about once in 3000. A search that claims nothing reports the slowest shape's instance, so that
// the found line, the instance printed, saved and written to --json are one.

#include <string>
#include <vector>

#include "tools/slowest/cost.h"
#include "tools/slowest/search.h"

namespace slowest {

// Pairs of runs in a round measured to judge a gain of a time or peak memory.
inline constexpr long long gain_runs = 15;
// Rounds that must each show the gain; the second is measured only when the first shows it.
inline constexpr int gain_rounds = 2;
// Runs of every shape measured again, in turns, before the slowest is named under a time: the
// shapes' first runs, taken while the search started, may rank them wrongly on a busy machine.
inline constexpr long long shape_runs = 7;

// The median of the ratios and its distribution-free interval: the order statistics of the
// ratios that hold the median with a chance of 95% or more.
ratio_interval median_interval(std::vector<double> ratios);

// What measuring two instances again in pairs showed.
struct paired_verdict {
  bool measured = false;  // false when a run was cancelled or failed
  bool above = false;     // every round's interval lies above 1, and beyond the counter's spread
  ratio_interval ratio;   // over every pair measured
  double cost = 0;        // when above: the median of the candidate's runs
};

// Measures `candidate` and `against` in turn, one run each, `pairs` times, the order swapped each
// pair, so that a drift of the machine falls on both alike: their costs appended to `own` and
// `theirs`, children registered under tags from `tag` on (advanced past them). Cancelled when
// either run of a pair was; else what the first run not measured gave; else measured.
evaluation::outcome measure_in_turns(instance_cost& cost, const std::string& candidate,
                                     const std::string& against, long long pairs, long long& tag,
                                     std::vector<double>& own, std::vector<double>& theirs);

// Measures `candidate` and `against` (whose cost is `against_cost`) in turns, in rounds of
// gain_runs pairs, and judges each round's ratios.
paired_verdict measure_in_pairs(instance_cost& cost, const comparison& compared,
                                const std::string& candidate, const std::string& against,
                                double against_cost, long long tag);

// Sets result.claimed (and under a cost measured again, result.ratio, and the best's cost to the
// median of its runs measured again; under a time, every shape's cost to the median of
// `shape_runs` runs measured again); a search that claims nothing gets the slowest shape's
// instance as its best. False when measuring again was cancelled or failed, or not
// `may_measure`; the result then claims nothing.
bool judge_gain(const slowest_options& options, const comparison& compared, instance_cost& cost,
                search_result& result, bool may_measure);

}  // namespace slowest
