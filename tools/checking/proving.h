#pragma once
// After shrinking a failing tree: the trees of fewer vertices, with the failing instance's K,
// tried in order to tell whether a smaller failing tree exists. Below a few vertices every
// labelled tree is tried; above, every shape in its canonical (preorder) labelling, so the
// search then says only that those passed.

#include <chrono>
#include <optional>
#include <string>

#include "tools/checking/check.h"
#include "tools/checking/pool.h"

namespace checking {

// Shrunk trees of up to this many vertices have every labelled tree of fewer vertices tried
// (18,249 trees of 1..7 vertices); larger ones every shape of fewer vertices.
inline constexpr long long labelled_proved_vertices = 8;
// Shrunk trees of up to this many vertices have the search finished whatever the time (3,047
// shapes below 12 vertices); larger ones have it stopped when --shrink-time runs out.
inline constexpr long long always_proved_vertices = 12;

struct smaller_trees {
  unsigned long long vertices = 0;  // of the shrunk tree: trees of 1..vertices-1 are tried
  bool labelled = false;            // every labelled tree, not one labelling of each shape
  unsigned long long count = 0;     // the trees (or shapes) of 1..vertices-1 vertices, times one K
  unsigned long long tried = 0;     // the first `tried` of them: passed, or the last one failed
  long long every_up_to = 0;        // the tried ones hold every tree (or shape) of 1..this
  bool complete = false;            // every one was tried, or a failing one found
  std::optional<failure> smaller;   // the first failing one, in the order of the search
};

// Tries the trees below the tree `shrunk` (which fails for `shrunk.why.reason`) in order on the
// workers. Above always_proved_vertices the search stops once `seconds_left` (what --shrink-time
// leaves) is over, at the end of the last round of instances that it finished. Nothing is tried for
// a tree of one vertex, or text that is no tree.
smaller_trees try_smaller_trees(job_pool& pool, const failure& shrunk, double seconds_left);

// The line that follows the report of the shrunk tree after a search; empty when nothing was
// searched. `interrupted`: a signal, not the time, stopped an unfinished search.
std::string smaller_trees_text(const smaller_trees& search, double shrink_time, bool interrupted);

}  // namespace checking
