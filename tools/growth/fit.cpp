/*
 * Fits a power of n to timings as a straight line through their logarithms, which n_at solves for
 * n.
 */
#include "tools/growth/fit.h"

#include <cmath>

namespace growth {

double fit::n_at(double seconds) const {
  return std::exp((std::log(seconds) - intercept) / exponent);
}

std::optional<fit> fit_above(const std::vector<sample>& samples, double floor) {
  std::vector<sample> logs;
  for (const sample& s : samples) {
    // From here on the fields of `logs` hold logarithms: n is log n and seconds is log seconds.
    if (s.seconds > floor && s.n > 0) logs.push_back({std::log(s.n), std::log(s.seconds)});
  }
  if (logs.size() < fitted_points) return std::nullopt;
  const auto count = static_cast<double>(logs.size());
  double mean_x = 0;
  double mean_y = 0;
  for (const sample& s : logs) {
    mean_x += s.n / count;
    mean_y += s.seconds / count;
  }
  double sxx = 0;
  double sxy = 0;
  for (const sample& s : logs) {
    sxx += (s.n - mean_x) * (s.n - mean_x);
    sxy += (s.n - mean_x) * (s.seconds - mean_y);
  }
  // Points all of one size have no slope; the negated test catches NaN too.
  if (!(sxx > 1e-12)) return std::nullopt;
  const double slope = sxy / sxx;
  return fit{slope, mean_y - slope * mean_x, logs.size()};
}

}  // namespace growth
