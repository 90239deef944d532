/*
 * Sorts the sweep's points by program and shape, fits a line to each shape and picks each
 * program's worst. The fits need the program's own floor, so all its points are gathered and the
 * floor is set before the first fit.
 */
#include "tools/growth/summary.h"

#include <algorithm>
#include <cmath>

namespace growth {
namespace {

// The largest size that both shapes measured, or nothing.
std::optional<double> largest_common_size(const shape_summary& a, const shape_summary& b) {
  // Walks `a` from its largest size down, so the first match is the largest.
  for (auto x = a.samples.rbegin(); x != a.samples.rend(); ++x) {
    for (const sample& y : b.samples) {
      if (y.n == x->n) return x->n;
    }
  }
  return std::nullopt;
}

// The time of the fitted line at `n`.
double fitted_seconds(const fit& line, double n) {
  // The line is straight in natural logarithms, so `n` must be above 0.
  return std::exp(line.intercept + line.exponent * std::log(n));
}

}  // namespace

bool worse(const shape_summary& a, const shape_summary& b) {
  const double difference = a.line->exponent - b.line->exponent;
  if (std::abs(difference) < tied_exponents) {
    const std::optional<double> n = largest_common_size(a, b);
    // Tied shapes with no common size cannot be compared, and `a` does not win.
    return n && fitted_seconds(*a.line, *n) > clearly_slower * fitted_seconds(*b.line, *n);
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
      shape.samples.push_back({static_cast<double>(at.n), at.figures.cost});
      if (!shape.largest || shape.largest->n < at.n) shape.largest = at;
    }
    // A program slow to start counts only the points where its work outweighs its start.
    const double start_up = p < result.start_up.size() ? result.start_up[p] : 0;
    // With a noise floor of 0.01 s and a start-up of 0.03 s the floor is 0.06 s.
    summary.floor = std::max(floor, 2 * start_up);
    for (std::size_t s = 0; s < shapes; ++s) {
      shape_summary& shape = summary.shapes[s];
      shape.over_at = result.over_at[p][s];
      shape.line = fit_above(shape.samples, summary.floor);
      // Each shape meets only the worst so far, in the given order, which is why ties stay with
      // the earlier one.
      if (shape.line && (!summary.worst || worse(shape, summary.shapes[*summary.worst]))) {
        summary.worst = s;
      }
    }
  }
  return summaries;
}

}  // namespace growth
