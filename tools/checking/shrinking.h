#pragma once
// Shrinking a failure on the workers of the pool: candidates are tested in batches, and the
// first failing one in order is taken, as a sequential search would.

#include "tools/checking/check.h"
#include "tools/checking/pool.h"
#include "tools/checking/sources.h"

namespace checking {

struct shrunk {
  failure best;              // the smallest failing instance found
  unsigned long long tried;  // candidates checked
  bool complete;             // false when time ran out or the campaign was stopped
};

// Shrinks `found` while its candidates fail for the same reason, for at most `seconds`.
shrunk shrink_failure(job_pool& pool, const family_settings& family, const failure& found,
                      double seconds);

}  // namespace checking
