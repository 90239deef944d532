#pragma once
// What the sweep says about each program on each shape: its largest point, its fit, where it
// passed the limit; and each program's worst shape, named only when the interval of its growth
// lies above that of every other shape. Otherwise the shapes that nothing lies above are tied,
// and the slowest of them at the largest size they all measured is named as such.

#include <optional>
#include <vector>

#include "tools/fitting/fit.h"
#include "tools/growth/sweep.h"

namespace growth {

// The fits of the report, and the points they are fitted to.
using fitting::fit;
using fitting::grows_faster;
using fitting::sample;

struct shape_summary {
  std::optional<point> largest;  // the point of the largest n measured, or nothing
  std::optional<fit> line;       // nothing with too few points above the floor
  long long over_at = 0;         // the size at which the program passed the limit, or 0
  std::size_t above_floor = 0;   // how many of its points lie above the program's floor
  std::vector<sample> samples;   // every measured point, by size
};

struct program_summary {
  std::vector<shape_summary> shapes;  // in the order of --shape
  // The shape that grows faster than every other within the measurement, or nothing.
  std::optional<std::size_t> worst;
  // Without a worst shape: the fitted shapes that no other one grows faster than (two or more,
  // in the order of --shape), the one of them that costs most at `slowest_n`, the largest size
  // that all of them measured (or, with none in common, the smallest of their largest sizes).
  std::vector<std::size_t> tied;
  std::optional<std::size_t> slowest;
  long long slowest_n = 0;
  // The floor of its fits: the noise floor, or twice its cost on the smallest instance of all
  // when that is higher (a program that takes long to start, as under a sanitizer, then counts
  // only the points where its work outweighs its start).
  double floor = 0;
};

std::vector<program_summary> summarize(const sweep_result& result, std::size_t programs,
                                       std::size_t shapes, double floor);

}  // namespace growth
