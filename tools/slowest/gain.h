#pragma once
// Whether the instance found costs more than the slowest shape. A count is compared as the search
// compares it. A time or peak memory is measured again: the instance found and the slowest shape
// in turn, the same number of runs each, and the ratio of each pair of runs taken; the gain is
// claimed only when the interval of the median ratio lies above 1. A search that claims nothing
// reports the slowest shape's instance, so that the found line, the instance printed, saved and
// written to --json are one.

#include <vector>

#include "tools/slowest/cost.h"
#include "tools/slowest/search.h"

namespace slowest {

// Pairs of runs measured to judge a gain of a time or peak memory.
inline constexpr long long gain_runs = 15;

// The median of the ratios and its distribution-free interval: the order statistics of the
// ratios that hold the median with a chance of 95% or more.
ratio_interval median_interval(std::vector<double> ratios);

// Sets result.claimed (and under a cost measured again, result.ratio); a search that claims
// nothing gets the slowest shape's instance as its best. False when measuring again was cancelled
// or failed, or not `may_measure`; the result then claims nothing.
bool judge_gain(const slowest_options& options, const comparison& compared, instance_cost& cost,
                search_result& result, bool may_measure);

}  // namespace slowest
