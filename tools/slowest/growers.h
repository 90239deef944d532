#pragma once
// The growers of a walk over sizes: each takes the instance found at one size and makes one of
// a larger size that keeps its pattern, so that the search at the next size starts from it.
// Trees: the whole tree repeated below its root; its chains lengthened; the vertex with most
// children widened by copies of their subtrees. Words: the word repeated; each byte stretched
// into a block. Each grower gives a valid instance of exactly the size asked for, the same for
// the same seed.

#include <cstddef>
#include <random>

#include "tools/checking/sources.h"

namespace slowest {

inline constexpr const char* tree_grower_names[] = {"repeat", "lengthen", "widen"};
inline constexpr const char* word_grower_names[] = {"repeat", "stretch"};

// The number of growers of a family.
std::size_t grower_count(bool trees);
// The name of grower `kind` of a family.
const char* grower_name(bool trees, std::size_t kind);

// Grower `kind` applied to `from`, an instance of at most n vertices or bytes: an instance of
// exactly n, of the same family, with the same K.
checking::instance grow(const checking::instance& from, std::size_t kind, long long n,
                        std::mt19937_64& rng);

// `from`, an instance of at least n vertices or bytes, cut to exactly n: the first n vertices
// in depth-first order (children in increasing number), keeping their numbers' order, or the
// first n bytes. The pattern found at a larger size, carried down to a smaller one.
checking::instance cut(const checking::instance& from, long long n);

}  // namespace slowest
