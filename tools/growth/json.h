#pragma once
// The machine-readable copy of the report (--json):
//   {"points": [{"program", "shape", "n", "seconds", "peak_kib"}, ...],
//    "fits": [{"program", "shape", "exponent", "points"}, ...]}
// with the programs as given, the shapes by name, and a null exponent when the program is too
// fast to tell on that shape.

#include <string>
#include <string_view>
#include <vector>

#include "tools/growth/options.h"
#include "tools/growth/summary.h"

namespace growth {

// A JSON string: quoted, with quotes, backslashes and control bytes escaped.
std::string json_string(std::string_view text);

std::string json_report(const growth_options& options, const sweep_result& result,
                        const std::vector<program_summary>& summaries);

}  // namespace growth
