/*
 * Reports a failed property with its input, then aborts the process.
 */
#include "fuzz/tool_bytes.h"

#include <cstdio>
#include <cstdlib>

#include "tools/text/quoted.h"

namespace fuzz {

void require_no_problem(const std::string& problem, const std::string& input) {
  if (problem.empty()) return;
  std::fprintf(stderr, "fuzz: %s\n  input %s\n", problem.c_str(), text::quoted(input).c_str());
  // Needs no flush first, since stderr is never fully buffered.
  std::abort();
}

}  // namespace fuzz
