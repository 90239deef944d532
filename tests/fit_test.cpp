// The fit of growth, through its public functions: the least-squares interval of a few points
// to its digits, and the rule that tells growth beyond powers from a power of n.

#include "tools/growth/fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Points at `sizes` costing scale * n^power * factor[i], with no runs of their own.
std::vector<growth::sample> scaled_power(double scale, double power,
                                         const std::vector<double>& sizes,
                                         const std::vector<double>& factor) {
  std::vector<growth::sample> samples;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    samples.push_back({sizes[i], factor[i] * scale * std::pow(sizes[i], power), {}});
  }
  return samples;
}

// Five points measured alternately 10% slow and fast: the interval of the slope is the least
// squares one with Student's t at three degrees of freedom, 3.182 * sqrt(SSE / 3 / Sxx), about
// the slope, here written out from the points.
TEST(FitInterval, FivePointsUseStudentsTAtThreeDegrees) {
  const std::vector<growth::sample> samples =
      scaled_power(1e-9, 2, {1e4, 2e4, 4e4, 8e4, 16e4}, {1.1, 0.9, 1.1, 0.9, 1.1});
  std::vector<double> x;
  std::vector<double> y;
  for (const growth::sample& s : samples) {
    x.push_back(std::log(s.n));
    y.push_back(std::log(s.cost));
  }
  double mean_x = 0;
  double mean_y = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    mean_x += x[i] / 5;
    mean_y += y[i] / 5;
  }
  double sxx = 0;
  double sxy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxx += (x[i] - mean_x) * (x[i] - mean_x);
    sxy += (x[i] - mean_x) * (y[i] - mean_y);
  }
  const double slope = sxy / sxx;
  double sse = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double residual = y[i] - mean_y - slope * (x[i] - mean_x);
    sse += residual * residual;
  }
  const double half = 3.182 * std::sqrt(sse / 3 / sxx);

  const auto line = growth::fit_above(samples, 0.02);
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->exponential());
  EXPECT_NEAR(line->exponent, slope, 1e-9);
  EXPECT_NEAR(line->low, slope - half, 1e-9);
  EXPECT_NEAR(line->high, slope + half, 1e-9);
}

// Which line is taken, on points steeper than n^4 between the last two: the line in n needs
// less than half the squared error of the power, or no more while the slope rises at every step.
// Here it fits better than the power, but by less than half (about 0.65 of it), and the slope
// falls from the first step to the second: a power.
TEST(FitRule, ALineInNThatFitsLessThanTwiceAsWellStaysAPower) {
  const std::vector<growth::sample> samples =
      scaled_power(1e-6, 6, {10, 12, 14, 16, 18}, {1.25, 1.2, 0.9, 1.2, 1.2});
  const auto line = growth::fit_above(samples, 0.02);
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->exponential());
  EXPECT_NEAR(line->exponent, 5.912, 1e-3);
}

}  // namespace
