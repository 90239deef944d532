#pragma once
// The machine-readable copy of the report (--json):
//   {"points": [{"program", "shape", "n", "seconds", "peak_kib"}, ...],
//    "fits": [{"program", "shape", "kind", "exponent", "low", "high", ["base",] "points",
//              "over_at"}, ...],
//    "programs": [{"program", "worst", "tied", "slowest", "slowest_n"}, ...]}
// with the programs as given and the shapes by name. A fit's kind is "polynomial" (the exponent
// of n with its interval low..high) or "exponential" (the base, the factor per added unit of n,
// with its interval low..high, and a null exponent); kind and the figures are null when fewer
// than 3 points lie above the floor on that shape. over_at is the size at which the program passed
// the time limit there, or null. worst is the shape that grows faster than every other, or null;
// tied the shapes that none grows faster than when there is no worst one, and slowest the one of
// them that costs most at slowest_n.

#include <string>
#include <string_view>
#include <vector>

#include "tools/growth/options.h"
#include "tools/growth/summary.h"

namespace growth {

// A JSON string: quoted, with quotes, backslashes and control bytes escaped, and each byte that
// is not part of well-formed UTF-8 written as the code point of the same number (\u00XX).
std::string json_string(std::string_view text);

std::string json_report(const growth_options& options, const sweep_result& result,
                        const std::vector<program_summary>& summaries);

}  // namespace growth
