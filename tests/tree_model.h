#pragma once
// An independent count of sets of pairwise vertex-disjoint stars, by trying every choice of
// children at every vertex. Exact, without a modulus, for small trees only.

#include <cstdint>

#include "tools/instances/instances.h"

namespace testing_support {

// Stars take between 2 and `max_children` children (no stars when max_children < 2). Only the
// vertices that the root reaches through the children lists take part, so parent entries with a
// cycle are counted the way the programs count them.
std::uint64_t count_star_sets(const instances::parent_list& parents, long long max_children);

}  // namespace testing_support
