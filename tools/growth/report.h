#pragma once
// The report on standard output: for each program a table of its shapes (the largest n run, its
// time and peak memory, the exponent), the line that names its worst shape, and with --limit
// the largest n it handles within the limit there. A failure is reported as crosscheck reports
// one: the instance, with what each program did on it.

#include <string>
#include <vector>

#include "tools/growth/options.h"
#include "tools/growth/summary.h"

namespace growth {

// One number as printf's `format` writes it.
std::string formatted(const char* format, double value);
// "12.3 ms", "1.23 s".
std::string time_text(double seconds);
// "512 KiB", "3.4 MiB".
std::string memory_text(long long kib);
// "n^2.01" with `decimals` decimals.
std::string exponent_text(double exponent, int decimals);
// A fit's growth: "n^1.10 ± 0.08", or "×1.93 ± 0.05 per unit of n" beyond powers.
std::string growth_text(const fit& line);
// A cost in its unit: a time as time_text, memory as memory_text, instructions as "1.23e+09".
std::string cost_text(meter::cost cost, double value);

// The first line: the seed, the runs, the cost when it is not CPU time (with the counter of
// instructions that counted) and the noise floor.
std::string header(const growth_options& options, double floor, double reader,
                   const std::string& counter = "");

// The tables and the lines of every program; `floor` is the noise floor, which a program's own
// floor may pass.
std::string tables(const growth_options& options, const std::vector<program_summary>& summaries,
                   double floor);

// With --limit: "NAME: within 1 s on SHAPE: n = 16000 measured, about 23000 by the fit", on
// the worst shape of `summary`, or else the slowest of the tied ones.
std::string limit_line(const growth_options& options, const std::string& name,
                       const program_summary& summary);

// The report of a failing instance.
std::string failure_report(const growth_options& options, const found_failure& found, bool utf8);

}  // namespace growth
