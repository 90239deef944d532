#pragma once
// How a program's cost grows with n, over the points that lie above the noise floor: as a power
// of n, the least-squares line through log cost against log n, or faster than any power, the line
// through log cost against n. Each fit has an interval: the larger of the least-squares interval
// of its slope (95%, from the residuals) and the spread of the slopes fitted to each run alone.

#include <optional>
#include <vector>

namespace fitting {

// Points below this many seconds never count, whatever the measured floor.
inline constexpr double least_floor_seconds = 0.020;
// A fit needs this many points above the floor; with fewer, the program is too fast to tell.
inline constexpr std::size_t fitted_points = 3;
// Growth beyond powers needs this many points above the floor, and a cost that grows faster than
// n to this power between the last two of them: below it, a power of n with a large start-up
// cost (a + b * n^3) bends as an exponential does.
inline constexpr std::size_t exponential_points = 4;
inline constexpr double steepest_power = 4;
// A power of n above this, fitted over a short ladder, is read as growth beyond powers unless the
// line in log n fits at least ten times better, whatever the number of points (from
// fitted_points on): over a few sizes close together the two lines differ by less than the noise
// of one point, and a program whose cost multiplies by a factor per added unit of n is what a
// fitted n^16 means in practice. Which it is then does not hang on whether the point nearest the
// floor lies just above it or just below.
inline constexpr double implausible_power = 8;

struct sample {
  double n;
  double cost;                // the median of the runs
  std::vector<double> costs;  // every run's cost in run order, or none
};

// cost = e^intercept * n^exponent (polynomial), or cost = e^intercept * e^(exponent * n)
// (exponential: the cost multiplies by e^exponent, the base, with each added unit of n).
struct fit {
  enum class growth_kind { polynomial, exponential };
  double exponent;
  double intercept;
  std::size_t points;
  double low = 0;  // the interval of the exponent
  double high = 0;
  growth_kind kind = growth_kind::polynomial;

  bool exponential() const { return kind == growth_kind::exponential; }
  // The n at which the line reaches `cost`.
  double n_at(double cost) const;
  // The cost of the line at `n`.
  double cost_at(double n) const;
};

// The median of the values (the mean of the middle two of an even count); 0 for none.
double median(std::vector<double> values);

// The fit over the samples whose cost exceeds `floor`; nothing when fewer than fitted_points
// of them do, or when they do not span two sizes. It is exponential when the last two points
// above the floor are steeper than steepest_power, and either at least exponential_points are
// above the floor and log cost fits a line in n with less than half the squared error of the
// line in log n, or no worse while the slope between neighbouring points rises all the way; or
// the power fitted exceeds implausible_power while the line in log n does not fit ten times
// better.
std::optional<fit> fit_above(const std::vector<sample>& samples, double floor);

// True when fit `a` grows faster than fit `b` within the measurement: growth beyond powers
// against a power of n, or of the same kind, `a`'s interval above `b`'s.
bool grows_faster(const fit& a, const fit& b);

}  // namespace fitting
