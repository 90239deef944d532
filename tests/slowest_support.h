#pragma once
// What the tests of slowest share: running it guarded, and the legs of a tree (the children with
// exactly one child), the structure that the test-only variants are slow on.

#include <string>
#include <vector>

#include "tests/crosscheck_support.h"
#include "tools/instances/instances.h"

namespace testing_support {

inline process::child_result run_slowest(const std::vector<std::string>& args) {
  return run_tool_guarded("slowest", args);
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
