#pragma once
// The picture (--plot FILE.svg): time against n on log-log axes, one line per program and shape,
// with a legend that names both, drawn by gnuplot from a script on its standard input.

#include <string>
#include <vector>

#include "tools/growth/options.h"
#include "tools/growth/summary.h"
#include "tools/process/child_process.h"

namespace growth {

// The gnuplot script that draws the points into SVG on standard output, with the noise floor
// (`floor` seconds) as a dashed line.
std::string plot_script(const growth_options& options,
                        const std::vector<program_summary>& summaries, double floor);

// Bytes of SVG that gnuplot may print; more is a failure.
inline constexpr std::size_t plot_bytes = std::size_t{64} << 20;

// Draws the picture into options.plot with the gnuplot of the PATH, whose group is registered in
// `groups`: the file is replaced whole once gnuplot has ended well, and left as it was otherwise
// (or when an interruption ended gnuplot). Returns the problem, or empty; `missing` is set when
// there is no gnuplot.
std::string draw_plot(const growth_options& options, const std::vector<program_summary>& summaries,
                      double floor, process::child_groups* groups, bool& missing);

}  // namespace growth
