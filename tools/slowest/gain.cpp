#include "tools/slowest/gain.h"

#include <algorithm>
#include <cmath>

#include "tools/slowest/report.h"

namespace slowest {
namespace {

// The chance that at most k of n fair coin flips come up heads.
double at_most(long long k, long long n) {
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
  if (worst < 0) return;
  const shape_cost& shape = result.shapes[static_cast<std::size_t>(worst)];
  result.best = shape.made;
  result.best_cost = shape.cost;
  result.best_from = shape.name;
  result.found_by_search = false;
}

}  // namespace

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
  r.low = ratios[static_cast<std::size_t>(k - 1)];
  r.high = ratios[static_cast<std::size_t>(n - k)];
  return r;
}

bool judge_gain(const slowest_options& options, const comparison& compared, instance_cost& cost,
                search_result& result, bool may_measure) {
  const int worst = slowest_shape(result);
  const bool is_shape =
      !result.found_by_search &&
      std::any_of(result.shapes.begin(), result.shapes.end(),
                  [&](const shape_cost& s) { return s.name == result.best_from; });
  if (worst < 0 || result.best_cost < 0 || is_shape ||
      !compared.above(result.best_cost, result.shapes[static_cast<std::size_t>(worst)].cost)) {
    claim_nothing(result, worst);
    return true;
  }
  if (options.cost == meter::cost::instructions) {
    result.claimed = true;
    return true;
  }
  if (!may_measure) {
    claim_nothing(result, worst);
    return false;
  }
  // In turn, the order swapped each round, so that a drift of the machine falls on both alike.
  const std::string found = result.best.text();
  const std::string shape = result.shapes[static_cast<std::size_t>(worst)].made.text();
  std::vector<double> ratios;
  long long tag = 1LL << 40;
  for (long long round = 0; round < gain_runs; ++round) {
    evaluation a;
    evaluation b;
    const bool found_first = round % 2 == 0;
    cost.measure_again(found_first ? found : shape, 1, found_first ? a : b, tag++);
    cost.measure_again(found_first ? shape : found, 1, found_first ? b : a, tag++);
    if (a.what != evaluation::outcome::measured || b.what != evaluation::outcome::measured ||
        a.samples.empty() || b.samples.empty()) {
      claim_nothing(result, worst);
      return false;
    }
    if (b.cost > 0) ratios.push_back(a.cost / b.cost);
  }
  result.ratio = median_interval(ratios);
  // The interval's low end must lie above 1, and beyond the counter's spread (pages of memory).
  const double shape_cost = result.shapes[static_cast<std::size_t>(worst)].cost;
  if (ratios.empty() || result.ratio->low <= 1 ||
      !compared.above(result.ratio->low * shape_cost, shape_cost)) {
    claim_nothing(result, worst);
  } else {
    result.claimed = true;
  }
  return true;
}

}  // namespace slowest
