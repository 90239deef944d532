#include "tools/growth/summary.h"

namespace growth {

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
    for (std::size_t s = 0; s < shapes; ++s) {
      shape_summary& shape = summary.shapes[s];
      shape.over_at = result.over_at[p][s];
      shape.line = fit_above(shape.samples, floor);
      if (shape.line && (!summary.worst ||
                         summary.shapes[*summary.worst].line->exponent < shape.line->exponent)) {
        summary.worst = s;
      }
    }
  }
  return summaries;
}

}  // namespace growth
