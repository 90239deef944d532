/*
 * Fits cost against n by drawing two least-squares lines through log cost, one over log n and one
 * over n, and choosing between them. fit_above filters the samples, has least_squares fit both
 * lines, then widens the interval of the chosen slope where single runs disagree more; n_at and
 * cost_at evaluate the result and grows_faster compares two of them. Samples must come in
 * ascending n without repeats, since the slopes between neighbours divide by the difference of
 * their log n.
 */
#include "tools/fitting/fit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace fitting {

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

namespace {

struct line {
  double slope = 0;
  double intercept = 0;
  double squared_error = 0;  // of the residuals
  double spread = 0;         // the sum of squares of x about its mean
};

// The least-squares line through (x[i], y[i]); a spread near 0 when x does not vary.
line least_squares(const std::vector<double>& x, const std::vector<double>& y) {
  const auto count = static_cast<double>(x.size());
  double mean_x = 0;
  double mean_y = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    mean_x += x[i] / count;
    mean_y += y[i] / count;
  }
  line fitted;
  double sxy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    fitted.spread += (x[i] - mean_x) * (x[i] - mean_x);
    sxy += (x[i] - mean_x) * (y[i] - mean_y);
  }
  // Negated so that a NaN spread returns here too. The errors are still 0 then, which looks like a
  // perfect fit, so a caller has to test spread first.
  if (!(fitted.spread > 1e-12)) return fitted;
  fitted.slope = sxy / fitted.spread;
  fitted.intercept = mean_y - fitted.slope * mean_x;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double residual = y[i] - fitted.intercept - fitted.slope * x[i];
    fitted.squared_error += residual * residual;
  }
  return fitted;
}

// Student's t at 97.5% for `freedom` degrees of freedom (1 and more): a two-sided 95% interval.
double student_t(std::size_t freedom) {
  constexpr double quantiles[] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306,
                                  2.262,  2.228, 2.201, 2.179, 2.160, 2.145, 2.131};
  // Freedom 1 reads 12.706 and 15 reads the last entry, 2.131; the max keeps a 0 from wrapping
  // round in the unsigned subtraction.
  if (freedom <= std::size(quantiles)) return quantiles[std::max<std::size_t>(freedom, 1) - 1];
  return freedom <= 30 ? 2.042 : 1.960;
}

// True when the slope of log y against log n between neighbouring points rises at every step,
// over three steps or more.
bool slope_keeps_rising(const std::vector<double>& log_n, const std::vector<double>& log_y) {
  if (log_n.size() < 4) return false;
  double before = -INFINITY;
  for (std::size_t i = 1; i < log_n.size(); ++i) {
    const double slope = (log_y[i] - log_y[i - 1]) / (log_n[i] - log_n[i - 1]);
    // An equal slope ends it as well, and so does a NaN.
    if (!(slope > before)) return false;
    before = slope;
  }
  return true;
}

}  // namespace

double fit::n_at(double cost) const {
  // Solves the line for x, which is n itself or log n. With exponent 2, intercept 0 and cost 100,
  // x = 4.605 / 2 = 2.303 and n = 10.
  const double x = (std::log(cost) - intercept) / exponent;
  return exponential() ? x : std::exp(x);
}

double fit::cost_at(double n) const {
  return std::exp(intercept + exponent * (exponential() ? n : std::log(n)));
}

std::optional<fit> fit_above(const std::vector<sample>& samples, double floor) {
  std::vector<const sample*> kept;
  for (const sample& s : samples) {
    // The pointers refer into `samples`, which outlives them. The logs below need n above 0 and,
    // through the floor, a positive cost.
    if (s.cost > floor && s.n > 0) kept.push_back(&s);
  }
  if (kept.size() < fitted_points) return std::nullopt;
  std::vector<double> n;
  std::vector<double> log_n;
  std::vector<double> log_cost;
  for (const sample* s : kept) {
    n.push_back(s->n);
    log_n.push_back(std::log(s->n));
    log_cost.push_back(std::log(s->cost));
  }
  const line power = least_squares(log_n, log_cost);
  if (!(power.spread > 1e-12)) return std::nullopt;
  const line beyond = least_squares(n, log_cost);
  const std::size_t last = kept.size() - 1;
  // A cost going from 1 to 40 while n doubles gives log 40 / log 2 = 5.3, steeper than
  // steepest_power.
  const double top_slope = (log_cost[last] - log_cost[last - 1]) / (log_n[last] - log_n[last - 1]);
  // With errors 0.05 (power) and 0.4 (beyond), 0.5 < 0.4 fails and a slope above 8 is implausible;
  // with 0.01 the power stands.
  const bool implausible =
      power.slope > implausible_power && !(10 * power.squared_error < beyond.squared_error);
  const bool exponential =
      top_slope > steepest_power &&
      ((kept.size() >= exponential_points &&
        (beyond.squared_error < power.squared_error / 2 ||
         (beyond.squared_error <= power.squared_error && slope_keeps_rising(log_n, log_cost)))) ||
       implausible);
  const line& chosen = exponential ? beyond : power;
  // The slopes of the runs must be taken over the same x as the chosen line, or the two intervals
  // would not be comparable.
  const std::vector<double>& x = exponential ? n : log_n;

  // The least-squares interval, from the residuals: honest for identical runs too.
  const std::size_t freedom = kept.size() - 2;
  // At least fitted_points are kept, so freedom is 1 or more. Error 0.01, freedom 1 and spread 1
  // give 12.706 * 0.1 = 1.27.
  double half = student_t(freedom) *
                std::sqrt(chosen.squared_error / static_cast<double>(freedom) / chosen.spread);
  // The slopes of each run alone (run r's cost at every point): half their range.
  std::size_t runs = kept.front()->costs.size();
  // The shortest list decides, so costs[r] exists at every point; one sample without costs
  // switches this part off.
  for (const sample* s : kept) runs = std::min(runs, s->costs.size());
  double lowest = INFINITY;
  double highest = -INFINITY;
  for (std::size_t r = 0; r < runs; ++r) {
    std::vector<double> y;
    // The lower bound keeps the log finite for a run that cost 0.
    for (const sample* s : kept) y.push_back(std::log(std::max(s->costs[r], 1e-12)));
    const double slope = least_squares(x, y).slope;
    lowest = std::min(lowest, slope);
    highest = std::max(highest, slope);
  }
  if (runs >= 2) half = std::max(half, (highest - lowest) / 2);

  fit fitted{chosen.slope, chosen.intercept, kept.size()};
  fitted.low = chosen.slope - half;
  fitted.high = chosen.slope + half;
  if (exponential) fitted.kind = fit::growth_kind::exponential;
  return fitted;
}

bool grows_faster(const fit& a, const fit& b) {
  // Across kinds the intervals are in different units and are not compared. Within a kind,
  // overlapping intervals make the answer false both ways round, so false does not mean slower.
  if (a.kind != b.kind) return a.exponential();
  return a.low > b.high;
}

}  // namespace fitting
