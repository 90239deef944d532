/*
 * Decides whether the best instance of a search may be claimed to cost more than the slowest
 * shape, and rewrites the result to match. Under a time the shapes are measured again first, as
 * this can change which one is slowest. An instruction count is then settled by comparison alone,
 * while time and memory go through rounds of paired runs whose ratios must show the gain each
 * time. Every path without a claim ends in `claim_nothing`, so the best instance, its cost and its
 * origin change together.
 */
#include "tools/slowest/gain.h"

#include <algorithm>
#include <cmath>

#include "tools/fitting/fit.h"
#include "tools/slowest/report.h"

namespace slowest {
namespace {

// The chance that at most k of n fair coin flips come up heads.
double at_most(long long k, long long n) {
  // Sums C(n, i) / 2^n. Working with logarithms keeps the factorials from overflowing for large n.
  // For k = 3 and n = 15 the sum is 576 / 32768, about 0.018.
  double total = 0;
  for (long long i = 0; i <= k; ++i) {
    total += std::exp(
        std::lgamma(static_cast<double>(n + 1)) - std::lgamma(static_cast<double>(i + 1)) -
        std::lgamma(static_cast<double>(n - i + 1)) - static_cast<double>(n) * std::log(2.0));
  }
  return total;
}

// The slowest shape's instance becomes the best: nothing was found beyond the shapes.
void claim_nothing(search_result& result, int worst) {
  result.claimed = false;
  // Without any shape there is nothing to fall back on, and the best stays as it was.
  if (worst < 0) return;
  const shape_cost& shape = result.shapes[static_cast<std::size_t>(worst)];
  result.best = shape.made;
  result.best_cost = shape.cost;
  result.best_from = shape.name;
  result.found_by_search = false;
}

// Every shape measured again, `shape_runs` runs each, one run of each in turn (the order rotated
// each round, so that no shape always runs first); its cost becomes the median. False when a run
// was cancelled or failed.
bool measure_shapes_again(instance_cost& cost, search_result& result, long long tag) {
  const std::size_t count = result.shapes.size();
  std::vector<std::vector<double>> samples(count);
  for (long long round = 0; round < shape_runs; ++round) {
    for (std::size_t k = 0; k < count; ++k) {
      // With three shapes, round 0 runs them as 0, 1, 2 and round 1 as 1, 2, 0. The samples below
      // use the same index, so each stays with its shape.
      shape_cost& shape = result.shapes[(k + static_cast<std::size_t>(round)) % count];
      evaluation e;
      cost.measure_again(shape.made.text(), 1, e, tag++);
      if (e.what != evaluation::outcome::measured || e.samples.empty()) return false;
      samples[(k + static_cast<std::size_t>(round)) % count].push_back(e.cost);
    }
  }
  // Costs are written only after every round has succeeded; an early return leaves all shapes with
  // their former costs, still comparable with one another.
  for (std::size_t i = 0; i < count; ++i) result.shapes[i].cost = fitting::median(samples[i]);
  result.shape_runs = shape_runs;
  return true;
}

}  // namespace

// Takes the ratios by value because it sorts them. With none it returns `runs` 0 and the other
// fields at their defaults.
ratio_interval median_interval(std::vector<double> ratios) {
  std::sort(ratios.begin(), ratios.end());
  ratio_interval r;
  const auto n = static_cast<long long>(ratios.size());
  r.runs = n;
  if (n == 0) return r;
  const std::size_t middle = ratios.size() / 2;
  r.ratio = n % 2 == 1 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
  // The largest k with P(X < k) <= 2.5%: [r_(k), r_(n-k+1)], counted from 1, holds the median.
  long long k = 1;
  while (k + 1 <= (n + 1) / 2 && at_most(k, n) <= 0.025) ++k;
  // For 15 ratios k ends at 4, since at_most(3, 15) is about 0.018 and at_most(4, 15) about 0.059:
  // the interval runs from the 4th smallest to the 12th. With very few ratios k stays 1 and the
  // interval is the smallest and the largest.
  r.low = ratios[static_cast<std::size_t>(k - 1)];
  r.high = ratios[static_cast<std::size_t>(n - k)];
  return r;
}

evaluation::outcome measure_in_turns(instance_cost& cost, const std::string& candidate,
                                     const std::string& against, long long pairs, long long& tag,
                                     std::vector<double>& own, std::vector<double>& theirs) {
  for (long long pair = 0; pair < pairs; ++pair) {
    evaluation a;
    evaluation b;
    const bool candidate_first = pair % 2 == 0;
    // `a` belongs to the candidate and `b` to the other instance whichever runs first; only the
    // order of the runs is swapped.
    cost.measure_again(candidate_first ? candidate : against, 1, candidate_first ? a : b, tag++);
    cost.measure_again(candidate_first ? against : candidate, 1, candidate_first ? b : a, tag++);
    if (a.what == evaluation::outcome::cancelled || b.what == evaluation::outcome::cancelled)
      return evaluation::outcome::cancelled;
    for (const evaluation* e : {&a, &b}) {
      if (e->what != evaluation::outcome::measured) return e->what;
      // Without a sample the cost would be a default 0, not a measurement.
      if (e->samples.empty()) return evaluation::outcome::failed;
    }
    // Both are appended together, so equal indices in `own` and `theirs` are one pair. Pairs
    // finished before a failure stay in them.
    own.push_back(a.cost);
    theirs.push_back(b.cost);
  }
  return evaluation::outcome::measured;
}

paired_verdict measure_in_pairs(instance_cost& cost, const comparison& compared,
                                const std::string& candidate, const std::string& against,
                                double against_cost, long long tag) {
  paired_verdict verdict;
  std::vector<double> ratios;
  std::vector<double> costs;
  for (int round = 0; round < gain_rounds; ++round) {
    std::vector<double> mine;
    std::vector<double> theirs;
    // `tag` advances through the reference, so the second round goes on with new tags: 15 pairs
    // use 30 of them.
    if (measure_in_turns(cost, candidate, against, gain_runs, tag, mine, theirs) !=
        evaluation::outcome::measured) {
      return verdict;
    }
    std::vector<double> own;
    for (std::size_t i = 0; i < mine.size(); ++i) {
      // A cost of 0 in the other run gives no ratio, so that pair is left out, though the
      // candidate's cost still counts towards the median.
      if (theirs[i] > 0) own.push_back(mine[i] / theirs[i]);
    }
    costs.insert(costs.end(), mine.begin(), mine.end());
    ratios.insert(ratios.end(), own.begin(), own.end());
    // The ratio reported covers all rounds so far, while the verdict below uses this round's
    // ratios alone, so a strong first round cannot carry a weak second one.
    verdict.ratio = median_interval(ratios);
    // The round's low end must lie above 1, and beyond the counter's spread (pages of memory).
    const ratio_interval alone = median_interval(own);
    // With a slack of 256 KiB, a low end of 1.02 on 2048 KiB gives about 2089 KiB, short of the
    // 2304 KiB to exceed: no gain, although the interval lies above 1.
    if (own.empty() || alone.low <= 1 || !compared.above(alone.low * against_cost, against_cost)) {
      verdict.measured = true;
      return verdict;
    }
  }
  verdict.measured = true;
  verdict.above = true;
  verdict.cost = fitting::median(costs);
  return verdict;
}

bool judge_gain(const slowest_options& options, const comparison& compared, instance_cost& cost,
                search_result& result, bool may_measure) {
  // The tags start at 1 << 41, apart from those of the pairs, which start at 1 << 40.
  if (noisy(options.cost) && may_measure && !result.shapes.empty() &&
      !measure_shapes_again(cost, result, 1LL << 41)) {
    claim_nothing(result, slowest_shape(result));
    return false;
  }
  // Looked up only now, because the new medians may have changed the order of the shapes.
  const int worst = slowest_shape(result);
  const bool is_shape =
      !result.found_by_search &&
      std::any_of(result.shapes.begin(), result.shapes.end(),
                  [&](const shape_cost& s) { return s.name == result.best_from; });
  if (worst < 0 || result.best_cost < 0 || is_shape ||
      !compared.above(result.best_cost, result.shapes[static_cast<std::size_t>(worst)].cost)) {
    claim_nothing(result, worst);
    // True means that the question was settled, not that there is a gain.
    return true;
  }
  if (options.cost == meter::cost::instructions) {
    result.claimed = true;
    return true;
  }
  if (!may_measure) {
    claim_nothing(result, worst);
    // Unlike a comparison that shows no gain, this one was never made, hence false.
    return false;
  }
  const shape_cost& shape = result.shapes[static_cast<std::size_t>(worst)];
  const paired_verdict verdict = measure_in_pairs(cost, compared, result.best.text(),
                                                  shape.made.text(), shape.cost, 1LL << 40);
  if (!verdict.measured) {
    claim_nothing(result, worst);
    return false;
  }
  // Kept even when the gain is not confirmed, so the result still shows what the pairs gave.
  result.ratio = verdict.ratio;
  if (verdict.above) {
    result.claimed = true;
    // The cost from the search gives way to the median of the paired runs, on which the claim
    // rests.
    result.best_cost = verdict.cost;
  } else {
    claim_nothing(result, worst);
  }
  return true;
}

}  // namespace slowest
