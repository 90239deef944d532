#pragma once
// The exponent of n in a program's time: the least-squares line through log time against log n,
// over the points that lie above the noise floor.

#include <optional>
#include <vector>

namespace growth {

// Points below this many seconds never count, whatever the measured floor.
inline constexpr double least_floor_seconds = 0.020;
// A fit needs this many points above the floor; with fewer, the program is too fast to tell.
inline constexpr std::size_t fitted_points = 3;

struct sample {
  double n;
  double seconds;
};

// time = e^intercept * n^exponent, fitted to `points` points.
struct fit {
  double exponent;
  double intercept;
  std::size_t points;

  // The n at which the line reaches `seconds`.
  double n_at(double seconds) const;
};

// The fit over the samples whose time exceeds `floor`; nothing when fewer than fitted_points
// of them do, or when they do not span two sizes.
std::optional<fit> fit_above(const std::vector<sample>& samples, double floor);

}  // namespace growth
