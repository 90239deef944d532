#pragma once
// What the sweep says about each program on each shape: its largest point, its fit, where it
// passed the limit; and each program's worst shape: the highest exponent, and between tied
// exponents the clearly slower shape, or else the one given first.

#include <optional>
#include <vector>

#include "tools/growth/fit.h"
#include "tools/growth/sweep.h"

namespace growth {

struct shape_summary {
  std::optional<point> largest;  // the point of the largest n measured, or nothing
  std::optional<fit> line;       // nothing when too fast to tell
  long long over_at = 0;         // the size at which the program passed the limit, or 0
  std::vector<sample> samples;   // every measured point, by size
};

struct program_summary {
  std::vector<shape_summary> shapes;  // in the order of --shape
  std::optional<std::size_t> worst;   // the shape of the highest exponent, or nothing
  // The floor of its fits: the noise floor, or twice its cost on the smallest instance of all
  // when that is higher (a program that takes long to start, as under a sanitizer, then counts
  // only the points where its work outweighs its start).
  double floor = 0;
};

// Exponents closer than this are a tie: growth cannot tell them apart on a shared machine.
inline constexpr double tied_exponents = 0.15;
// Between tied shapes, one is worse when its fitted line takes this many times as long at the
// largest size both measured; closer times are noise (one point of two shapes that do the same
// work may differ by a third on a busy machine), and the shape given first stays the worst.
inline constexpr double clearly_slower = 2;

// True when shape `a`, given after `b` on the command line, is worse than `b` (both fitted): its
// exponent is higher, or the two are tied and `a`'s line is clearly slower.
bool worse(const shape_summary& a, const shape_summary& b);

std::vector<program_summary> summarize(const sweep_result& result, std::size_t programs,
                                       std::size_t shapes, double floor);

}  // namespace growth
