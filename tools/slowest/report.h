#pragma once
// The report on standard output: the cost of every shape, the instance found with its ratio to
// the slowest shape, or a failure's report with its instance shrunk.

#include <string>

#include "tools/checking/pool.h"
#include "tools/slowest/options.h"
#include "tools/slowest/search.h"

namespace slowest {

// The head: the program, the family and n, and what counts the cost.
std::string header(const slowest_options& options, const meter::meter& counter);
// Writes to standard output; false, after a message, when not all of it was taken.
bool print_result(const std::string& text);
// The table of the shapes and the instance found, the "found:" line and the instance (a tree of
// up to 64 vertices drawn). `utf8`: the drawing's lines.
std::string result_text(const slowest_options& options, const search_result& result, bool utf8);
// The slowest shape of the table: its index, or -1 when there is none.
int slowest_shape(const search_result& result);

// Reports the failure that ended the search, then shrinks it on `jobs` workers and reports the
// smallest failing instance; `saved` is set to the instance to keep in --save. Returns the
// exit status: 1, or 2 when the report could not be written; 128 + a signal when interrupted.
int report_failure(const slowest_options& options, const search_result& result, bool utf8,
                   std::string& saved);

}  // namespace slowest
