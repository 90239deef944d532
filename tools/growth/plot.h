#pragma once
// The picture (--plot FILE.svg): time against n on log-log axes, one line per program and shape,
// with a legend that names both, drawn by gnuplot from a script on its standard input.

#include <string>
#include <vector>

#include "tools/growth/options.h"
#include "tools/growth/summary.h"

namespace growth {

// The gnuplot script that draws the points into SVG on standard output, with the noise floor
// (`floor` seconds) as a dashed line.
std::string plot_script(const growth_options& options,
                        const std::vector<program_summary>& summaries, double floor);

// Draws the picture into options.plot with the gnuplot of the PATH. Returns the problem, or
// empty; `missing` is set when there is no gnuplot.
std::string draw_plot(const growth_options& options, const std::vector<program_summary>& summaries,
                      double floor, bool& missing);

}  // namespace growth
