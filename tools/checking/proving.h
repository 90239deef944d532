#pragma once
// After shrinking a failing tree: every shape of fewer vertices, with the failing instance's K
// and in preorder labelling, to tell whether a smaller failing tree exists.

#include <chrono>
#include <optional>
#include <string>

#include "tools/checking/check.h"
#include "tools/checking/pool.h"

namespace checking {

// Shrunk trees of up to this many vertices have every smaller shape tried whatever the time
// (3,047 shapes below 12 vertices); larger ones only when the shapes fit in the time left.
inline constexpr long long always_proved_vertices = 12;

struct smaller_shapes {
  unsigned long long vertices = 0;  // of the shrunk tree: the shapes of 1..vertices-1 are tried
  unsigned long long shapes = 0;    // of 1..vertices-1 vertices, times one K
  unsigned long long tried = 0;     // of them
  bool complete = false;            // every one was tried, or a failing one found
  std::optional<failure> smaller;   // the first failing shape, in the order of the shapes
  std::string not_tried;            // why they were not tried, when they were not; else empty
};

// Tries the shapes below the tree `shrunk` (which fails for `shrunk.why.reason`). `per_check`
// is the wall time per candidate while shrinking and `seconds_left` what --shrink-time leaves:
// above always_proved_vertices, the shapes are tried only when they fit at that pace, and until
// the time is up. Nothing is tried for a tree of one vertex, or text that is no tree.
smaller_shapes try_smaller_shapes(job_pool& pool, const failure& shrunk, double per_check,
                                  double seconds_left);

// The line that follows the report of the shrunk tree `vertices` large after a search; empty
// when nothing was tried. `interrupted`: a signal, not the time, stopped an unfinished search.
std::string smaller_shapes_text(const smaller_shapes& search, unsigned long long vertices,
                                double shrink_time, bool interrupted);

}  // namespace checking
