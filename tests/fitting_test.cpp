// The fit of costs over sizes: the exponent of n above the floor, its interval, the size a line
// gives for a cost, and growth beyond powers.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tools/fitting/fit.h"

namespace {

std::vector<fitting::sample> power_law(double scale, double exponent, std::vector<double> sizes) {
  std::vector<fitting::sample> samples;
  for (const double n : sizes) samples.push_back({n, scale * std::pow(n, exponent), {}});
  return samples;
}

TEST(Fitting, SlopeOfLogTimeAboveTheFloor) {
  const std::vector<double> sizes = {1000, 2000, 4000, 8000, 16000, 32000};
  const struct {
    const char* name;
    std::vector<fitting::sample> samples;
    double floor;
    std::optional<double> exponent;
    std::size_t points;
  } cases[] = {
      {"linear", power_law(1e-5, 1, sizes), 0.001, 1.0, 6},
      {"quadratic", power_law(1e-9, 2, sizes), 0.001, 2.0, 5},
      {"n^1.5 with two points under the floor", power_law(1e-7, 1.5, sizes), 0.01, 1.5, 4},
      {"constant", power_law(0.5, 0, sizes), 0.02, 0.0, 6},
      {"only two points above the floor", power_law(1e-9, 2, sizes), 0.1, std::nullopt, 0},
      {"everything under the floor", power_law(1e-9, 1, sizes), 0.02, std::nullopt, 0},
      {"one size three times",
       {{1000, 1, {}}, {1000, 2, {}}, {1000, 3, {}}},
       0.02,
       std::nullopt,
       0},
      {"nothing", {}, 0.02, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const std::optional<fitting::fit> line = fitting::fit_above(c.samples, c.floor);
    ASSERT_EQ(line.has_value(), c.exponent.has_value()) << c.name;
    if (!line) continue;
    EXPECT_NEAR(line->exponent, *c.exponent, 1e-9) << c.name;
    EXPECT_EQ(line->points, c.points) << c.name;
  }
}

TEST(Fitting, TheLineReachesATimeAtTheSizeItPredicts) {
  const auto line = fitting::fit_above(power_law(1e-9, 2, {1e4, 2e4, 4e4, 8e4}), 0.02);
  ASSERT_TRUE(line);
  EXPECT_NEAR(line->n_at(1.0), std::sqrt(1e9), 1e-3 * std::sqrt(1e9));
  // Noise of a few percent moves the slope little.
  std::vector<fitting::sample> noisy = power_law(1e-9, 2, {1e4, 2e4, 4e4, 8e4, 16e4});
  for (std::size_t i = 0; i < noisy.size(); ++i) noisy[i].cost *= i % 2 == 0 ? 1.05 : 0.95;
  EXPECT_NEAR(fitting::fit_above(noisy, 0.02)->exponent, 2.0, 0.1);
}

// The interval of an exponent: none for an exact law of identical runs, the residuals' for a
// deterministic cost that does not lie on a line, half the range of the runs' own exponents when
// the runs spread more.
TEST(Fitting, IntervalFromResidualsAndRuns) {
  const std::vector<double> sizes = {1e4, 2e4, 4e4, 8e4, 16e4};
  std::vector<fitting::sample> exact = power_law(1e-9, 2, sizes);
  for (fitting::sample& s : exact) s.costs = {s.cost, s.cost, s.cost};
  const auto line = fitting::fit_above(exact, 0.02);
  ASSERT_TRUE(line);
  EXPECT_NEAR(line->low, 2, 1e-9);
  EXPECT_NEAR(line->high, 2, 1e-9);

  std::vector<fitting::sample> uneven = exact;
  for (std::size_t i = 0; i < uneven.size(); ++i) {
    uneven[i].cost *= i % 2 == 0 ? 1.1 : 0.9;
    uneven[i].costs.assign(3, uneven[i].cost);
  }
  const auto wobbly = fitting::fit_above(uneven, 0.02);
  ASSERT_TRUE(wobbly);
  EXPECT_GT(wobbly->high - wobbly->low, 0.05);
  EXPECT_LT(wobbly->low, 2);
  EXPECT_GT(wobbly->high, 2);
  EXPECT_NEAR((wobbly->low + wobbly->high) / 2, wobbly->exponent, 1e-9);

  // Run 0 grows as n^2.3, run 1 as n^2, run 2 as n^1.7.
  std::vector<fitting::sample> spread = exact;
  for (fitting::sample& s : spread) {
    const double tilt = std::pow(s.n / 1e4, 0.3);
    s.costs = {s.cost * tilt, s.cost, s.cost / tilt};
  }
  const auto runs = fitting::fit_above(spread, 0.02);
  ASSERT_TRUE(runs);
  EXPECT_NEAR(runs->low, 1.7, 1e-9);
  EXPECT_NEAR(runs->high, 2.3, 1e-9);
}

// Growth beyond powers: a cost that multiplies by the same factor with each added unit of n,
// and not a power of n, nor one with a large start-up cost, whose slope also rises.
TEST(Fitting, GrowthBeyondPowers) {
  std::vector<double> small = {8, 10, 12, 14, 16, 18, 20};
  const struct {
    const char* name;
    std::vector<fitting::sample> samples;
    bool exponential;
    double base;
  } cases[] = {
      {"1.5^n", {}, true, 1.5},
      {"n^3 over small n", power_law(1e-3, 3, small), false, 0},
      {"n^2", power_law(1e-9, 2, {1e4, 2e4, 4e4, 8e4, 16e4}), false, 0},
      {"a start-up of 50 ms, then linear", {}, false, 0},
      {"a start-up of 1 s, then n^3", {}, false, 0},
      {"3^n over four sizes, the middle two measured 10% slow",
       {{13, 0.9e-7 * std::pow(3, 13), {}},
        {14, 1.1e-7 * std::pow(3, 14), {}},
        {15, 1.1e-7 * std::pow(3, 15), {}},
        {16, 0.9e-7 * std::pow(3, 16), {}}},
       true,
       0},
      {"3^n at three sizes above the floor",
       {{12, 0.01, {}}, {14, 0.09, {}}, {15, 0.3, {}}, {16, 0.8, {}}},
       true,
       0},
      {"n^10 over a wide ladder", power_law(1e-11, 10, {10, 20, 40, 80, 160}), false, 0},
  };
  std::vector<fitting::sample> samples[3];
  for (const double n : small) samples[0].push_back({n, 1e-3 * std::pow(1.5, n), {}});
  for (const double n : {1e3, 2e3, 4e3, 8e3, 16e3, 32e3, 64e3}) {
    samples[1].push_back({n, 0.05 + 1e-6 * n, {}});
    samples[2].push_back({n, 1 + 0.02 * std::pow(n / 1e3, 3), {}});
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const std::vector<fitting::sample>& points =
        c.samples.empty() ? samples[c.exponential ? 0 : i - 2] : c.samples;
    const auto line = fitting::fit_above(points, 0.02);
    ASSERT_TRUE(line) << c.name;
    EXPECT_EQ(line->exponential(), c.exponential) << c.name;
    if (c.exponential && c.base > 0) {
      EXPECT_NEAR(std::exp(line->exponent), c.base, 1e-9) << c.name;
      // The line in n reaches a cost at the size it predicts.
      EXPECT_NEAR(line->n_at(line->cost_at(30)), 30, 1e-9) << c.name;
    }
  }
}

}  // namespace

// The least-squares interval of a few points to its digits, and the rule that tells growth
// beyond powers from a power of n.
namespace {

// Points at `sizes` costing scale * n^power * factor[i], with no runs of their own.
std::vector<fitting::sample> scaled_power(double scale, double power,
                                          const std::vector<double>& sizes,
                                          const std::vector<double>& factor) {
  std::vector<fitting::sample> samples;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    samples.push_back({sizes[i], factor[i] * scale * std::pow(sizes[i], power), {}});
  }
  return samples;
}

// Five points measured alternately 10% slow and fast: the interval of the slope is the least
// squares one with Student's t at three degrees of freedom, 3.182 * sqrt(SSE / 3 / Sxx), about
// the slope, here written out from the points.
TEST(FitInterval, FivePointsUseStudentsTAtThreeDegrees) {
  const std::vector<fitting::sample> samples =
      scaled_power(1e-9, 2, {1e4, 2e4, 4e4, 8e4, 16e4}, {1.1, 0.9, 1.1, 0.9, 1.1});
  std::vector<double> x;
  std::vector<double> y;
  for (const fitting::sample& s : samples) {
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

  const auto line = fitting::fit_above(samples, 0.02);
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
  const std::vector<fitting::sample> samples =
      scaled_power(1e-6, 6, {10, 12, 14, 16, 18}, {1.25, 1.2, 0.9, 1.2, 1.2});
  const auto line = fitting::fit_above(samples, 0.02);
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->exponential());
  EXPECT_NEAR(line->exponent, 5.912, 1e-3);
}

}  // namespace

// Which of two fits grows faster: growth beyond powers beats any power whatever the intervals,
// and of one kind only an interval wholly above the other's does.
namespace {

TEST(FitOrder, BeyondPowersFirstThenIntervalsApart) {
  using kind = fitting::fit::growth_kind;
  const auto fit_of = [](kind k, double low, double high) {
    fitting::fit f{(low + high) / 2, 0, 4};
    f.low = low;
    f.high = high;
    f.kind = k;
    return f;
  };
  const struct {
    const char* name;
    fitting::fit a, b;
    bool faster;
  } cases[] = {
      {"exponential over a steeper power", fit_of(kind::exponential, 0.1, 0.2),
       fit_of(kind::polynomial, 5, 6), true},
      {"power under an exponential", fit_of(kind::polynomial, 5, 6),
       fit_of(kind::exponential, 0.1, 0.2), false},
      {"power above a power", fit_of(kind::polynomial, 2.1, 2.3),
       fit_of(kind::polynomial, 1.9, 2.0), true},
      {"powers overlapping", fit_of(kind::polynomial, 1.95, 2.3),
       fit_of(kind::polynomial, 1.9, 2.0), false},
      {"power below a power", fit_of(kind::polynomial, 1.9, 2.0),
       fit_of(kind::polynomial, 2.1, 2.3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(fitting::grows_faster(c.a, c.b), c.faster) << c.name;
}

}  // namespace
