#pragma once
// What the tests of slowest share: running it guarded, and the legs of a tree (the children with
// exactly one child), the structure that the test-only variants are slow on.

#include <string>
#include <vector>

#include "tests/crosscheck_support.h"
#include "tools/instances/instances.h"
#include "tools/meter/meter.h"
#include "tools/process/child_process.h"

namespace testing_support {

inline process::child_result run_slowest(const std::vector<std::string>& args) {
  return run_tool_guarded("slowest", args);
}

// Why instructions cannot be counted for the jobs tests here, or empty: without valgrind, or a
// sanitized program, which does not run under it.
inline std::string no_instruction_count() {
  if (process::find_in_path("valgrind").empty()) return "no valgrind";
#ifdef SANITIZE_BUILD
  if (meter::meter(meter::cost::instructions).counting() == meter::counter::valgrind) {
    return "a sanitized program is not counted under valgrind";
  }
#endif
  return "";
}

// The reports of slowest with `args` and --jobs 1, then 4; each run must end with status 0 and
// print `holds`.
inline std::vector<std::string> reports_for_jobs(std::vector<std::string> args,
                                                 const std::string& holds) {
  std::vector<std::string> reports;
  for (const char* jobs : {"1", "4"}) {
    std::vector<std::string> with = args;
    with.insert(with.end(), {"--jobs", jobs});
    const process::child_result r = run_slowest(with);
    EXPECT_EQ(r.exit_code, 0) << r.err.kept;
    EXPECT_NE(r.out.kept.find(holds), std::string::npos) << r.out.kept;
    reports.push_back(r.out.kept);
  }
  return reports;
}

// For every vertex (1-based; index 0 unused), how many of its children have exactly one child.
inline std::vector<long long> legs_below(const instances::parent_list& parents) {
  const std::size_t n = parents.size() + 1;
  std::vector<long long> children(n + 1, 0);
  for (const int p : parents) ++children[static_cast<std::size_t>(p)];
  std::vector<long long> legs(n + 1, 0);
  for (std::size_t i = 0; i < parents.size(); ++i) {
    if (children[i + 2] == 1) ++legs[static_cast<std::size_t>(parents[i])];
  }
  return legs;
}

}  // namespace testing_support
