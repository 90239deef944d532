#pragma once
// The report of a walk over sizes: a row per size with each shape's cost and the found cost, the
// growth of each fitted as growth fits it, the verdict on the found instances, with --limit the
// largest n within it, and the instance found at the largest size.

#include <optional>
#include <string>
#include <vector>

#include "tools/growth/options.h"
#include "tools/growth/summary.h"
#include "tools/meter/meter.h"
#include "tools/slowest/walk.h"

namespace slowest {

// The name of the found instances among the shapes of a walk's fits and plot.
inline constexpr const char* found_series = "found";

// The walk seen as growth sees a sweep: one program, the shapes and then the found instances as
// its shapes, each with its points and its fit.
struct walk_summary {
  growth::growth_options view;      // programs: the first one; shapes: every shape, then "found"
  growth::program_summary summary;  // a shape_summary per shape of `view`, in its order
  double floor = 0;                 // points at or below it are not fitted
  bool faster = false;              // the found instances grow faster than every shape
  // The shape that costs most at the largest size, or nothing.
  std::optional<std::size_t> costliest;
};

walk_summary summarize_walk(const slowest_options& options, const walk_result& walked);

// The head: the program, the family and the sizes, and what counts the cost.
std::string walk_header(const slowest_options& options, const meter::meter& counter);

// The table, the exponents, the verdict, the limit line and the instance found at the largest
// size (a tree of up to 64 vertices drawn). `utf8`: the drawing's lines.
std::string walk_text(const slowest_options& options, const walk_result& walked,
                      const walk_summary& summary, bool utf8);

}  // namespace slowest
