#include "tools/growth/summary.h"

#include <algorithm>
#include <cmath>

namespace growth {
namespace {

// The cost of a shape at `n`: the point measured there, or else its fitted line.
double cost_at(const shape_summary& shape, long long n) {
  for (const sample& s : shape.samples) {
    if (s.n == static_cast<double>(n)) return s.cost;
  }
  return shape.line->cost_at(static_cast<double>(n));
}

// The worst shape when one grows faster than every other; else the tied shapes and the slowest.
void judge(program_summary& summary) {
  const std::vector<shape_summary>& shapes = summary.shapes;
  std::vector<std::size_t> top;
  for (std::size_t s = 0; s < shapes.size(); ++s) {
    if (!shapes[s].line) continue;
    const bool beaten = std::any_of(shapes.begin(), shapes.end(), [&](const shape_summary& other) {
      return other.line && grows_faster(*other.line, *shapes[s].line);
    });
    if (!beaten) top.push_back(s);
  }
  if (top.size() == 1) summary.worst = top.front();
  if (top.size() < 2) return;
  summary.tied = top;
  // The largest size that every tied shape measured.
  long long common = 0;
  for (const sample& s : shapes[top.front()].samples) {
    const bool everywhere = std::all_of(top.begin(), top.end(), [&](std::size_t t) {
      return std::any_of(shapes[t].samples.begin(), shapes[t].samples.end(),
                         [&](const sample& other) { return other.n == s.n; });
    });
    if (everywhere) common = std::max(common, static_cast<long long>(s.n));
  }
  if (common == 0) {
    common = shapes[top.front()].largest->n;
    for (const std::size_t t : top) common = std::min(common, shapes[t].largest->n);
  }
  summary.slowest_n = common;
  summary.slowest = top.front();
  for (const std::size_t t : top) {
    if (cost_at(shapes[t], common) > cost_at(shapes[*summary.slowest], common)) summary.slowest = t;
  }
}

}  // namespace

std::vector<program_summary> summarize(const sweep_result& result, std::size_t programs,
                                       std::size_t shapes, double floor) {
  std::vector<program_summary> summaries(programs);
  for (std::size_t p = 0; p < programs; ++p) {
    program_summary& summary = summaries[p];
    summary.shapes.resize(shapes);
    for (const point& at : result.points) {
      if (at.program != p) continue;
      shape_summary& shape = summary.shapes[at.shape];
      shape.samples.push_back({static_cast<double>(at.n), at.figures.cost, at.figures.costs});
      if (!shape.largest || shape.largest->n < at.n) shape.largest = at;
    }
    // A program slow to start counts only the points where its work outweighs its start.
    const double start_up = p < result.start_up.size() ? result.start_up[p] : 0;
    summary.floor = std::max(floor, 2 * start_up);
    for (std::size_t s = 0; s < shapes; ++s) {
      shape_summary& shape = summary.shapes[s];
      shape.over_at = result.over_at[p][s];
      shape.line = fitting::fit_above(shape.samples, summary.floor);
      shape.above_floor = static_cast<std::size_t>(
          std::count_if(shape.samples.begin(), shape.samples.end(),
                        [&](const sample& at) { return at.cost > summary.floor; }));
    }
    judge(summary);
  }
  return summaries;
}

}  // namespace growth
