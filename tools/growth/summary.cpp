#include "tools/growth/summary.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace growth {
namespace {

// The median times of the largest size that both shapes measured, or nothing.
std::optional<std::pair<double, double>> times_at_common_size(const shape_summary& a,
                                                              const shape_summary& b) {
  for (auto x = a.samples.rbegin(); x != a.samples.rend(); ++x) {
    for (const sample& y : b.samples) {
      if (y.n == x->n) return std::pair{x->seconds, y.seconds};
    }
  }
  return std::nullopt;
}

}  // namespace

bool worse(const shape_summary& a, const shape_summary& b) {
  const double difference = a.line->exponent - b.line->exponent;
  if (std::abs(difference) < tied_exponents) {
    const auto times = times_at_common_size(a, b);
    return times && times->first > clearly_slower * times->second;
  }
  return difference > 0;
}

std::vector<program_summary> summarize(const sweep_result& result, std::size_t programs,
                                       std::size_t shapes, double floor) {
  std::vector<program_summary> summaries(programs);
  for (std::size_t p = 0; p < programs; ++p) {
    program_summary& summary = summaries[p];
    summary.shapes.resize(shapes);
    for (const point& at : result.points) {
      if (at.program != p) continue;
      shape_summary& shape = summary.shapes[at.shape];
      shape.samples.push_back({static_cast<double>(at.n), at.figures.seconds});
      if (!shape.largest || shape.largest->n < at.n) shape.largest = at;
    }
    std::optional<double> fastest;
    for (const point& at : result.points) {
      if (at.program == p && (!fastest || at.figures.seconds < *fastest)) {
        fastest = at.figures.seconds;
      }
    }
    summary.floor = std::max(floor, 2 * fastest.value_or(0));
    for (std::size_t s = 0; s < shapes; ++s) {
      shape_summary& shape = summary.shapes[s];
      shape.over_at = result.over_at[p][s];
      shape.line = fit_above(shape.samples, summary.floor);
      if (shape.line && (!summary.worst || worse(shape, summary.shapes[*summary.worst]))) {
        summary.worst = s;
      }
    }
  }
  return summaries;
}

}  // namespace growth
