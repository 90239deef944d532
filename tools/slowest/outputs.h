#pragma once
// The files that slowest writes: --save, --json, --plot and --dot, each checked before the first
// run (distinct files, writable, their drawing programs on the PATH) and written whole or not at
// all.

#include <string>

#include "tools/meter/meter.h"
#include "tools/process/child_process.h"
#include "tools/slowest/options.h"
#include "tools/slowest/search.h"

namespace slowest {

// False, after a message, when one of the output files cannot be written: two options name the
// same file, one cannot be made, or the program that draws it (dot, gnuplot) is not on the PATH.
bool outputs_writable(const slowest_options& options);

// Writes `content` to `path` whole; false after a message.
bool write_output(const std::string& path, const std::string& content);

// The --json copy of the search.
std::string json_report(const slowest_options& options, const search_result& result,
                        const meter::meter& counter);

// The gnuplot script that draws the best cost against evaluations, the search's line and one
// line per shape.
std::string plot_script(const slowest_options& options, const search_result& result);

// Draws the plot into --plot with gnuplot (its group registered in `groups`); the problem, or
// empty.
std::string draw_plot(const slowest_options& options, const search_result& result,
                      process::child_groups* groups);

// Writes the tree found to --dot: a Graphviz graph, or with a name ending in .svg the picture
// that dot (Graphviz) renders from it. The problem, or empty.
std::string draw_dot(const slowest_options& options, const instances::parent_list& parents,
                     process::child_groups* groups);

}  // namespace slowest
