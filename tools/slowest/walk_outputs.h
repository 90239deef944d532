#pragma once
// The files of a walk over sizes: --json, --save-instances (found-nN.txt at every size) and
// --plot (cost against n on log-log axes, the found instances against every shape).

#include <string>

#include "tools/meter/meter.h"
#include "tools/process/child_process.h"
#include "tools/slowest/walk_report.h"

namespace slowest {

// The --json copy of a walk:
//   {"program", "family", "sizes": [{"n", "shapes": [{"shape", "cost"}], "found", "from"}],
//    "fits": [{"shape", "kind", "exponent", "low", "high", "points"}], "faster", "instance"}
// where a fit's shape is a shape's name or "found", and its figures are null when too fast or
// too few sizes to tell.
std::string walk_json(const slowest_options& options, const walk_result& walked,
                      const walk_summary& summary, const meter::meter& counter);

// Where --save-instances keeps the instance found at size n: DIR/found-nN.txt.
std::string found_path(const slowest_options& options, long long n);

// Writes the instance found at one size there; false after a message.
bool save_found(const slowest_options& options, const walk_step& step);

// Draws --plot; false after a message (a note alone when gnuplot is not on the PATH).
bool draw_walk_plot(const walk_summary& summary, process::child_groups* groups);

}  // namespace slowest
