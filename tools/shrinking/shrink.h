#pragma once
// Makes a failing instance small: removes as many vertices or bytes as it can while the
// instance still fails, then simplifies what is left. Candidates are tested in batches through
// `first_failing`, which may run a batch in parallel but answers as testing its candidates one
// after another would, so the result does not depend on how many are tested at once.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/instances/instances.h"

namespace shrinking {

// Tests candidate instance texts (as tree_text or word_text give them) in order, and returns
// the index of the first that fails, or nothing when none does. It may throw to end shrinking
// early; the shrinker then leaves at once.
using first_failing = std::function<std::optional<std::size_t>(const std::vector<std::string>&)>;

// Removes the vertices marked in `removed` (indexed by input number; the root is never
// removed) and renumbers the others in order; a child of a removed vertex moves to its nearest
// ancestor that is kept, or to the root when a cycle of removed vertices leaves it none.
instances::tree_instance remove_vertex_set(const instances::tree_instance& tree,
                                           const std::vector<bool>& removed);
// The same for the vertices first..first+count-1 (input numbers, first >= 2).
instances::tree_instance remove_vertices(const instances::tree_instance& tree, int first,
                                         int count);

// Renumbers the vertices in breadth-first order from the root, children in list order, so that
// parents precede children; vertices the root does not reach follow in their old order.
instances::tree_instance renumber_from_root(const instances::tree_instance& tree);

// A tree instance from which no vertex, no vertex together with one of its children, and (in a
// tree of at most 8 vertices) no two vertices, or (in a larger one) no two leaves, no two vertices
// at one depth and no vertex together with a child of its sibling can be removed, and whose K
// cannot step towards the simplest K of `k_range` (0 when the range holds it, else its end nearest
// to 0), without the check passing; renumbered from the root when that still fails. Whole subtrees
// go first: at every vertex, from the root down, halves, then all, then quarters and so on of its
// children are removed with everything below them; then runs of vertex numbers, from half of them
// down to single vertices, each length at its multiples and then across them; the pairs once
// nothing else goes. K moves to that simplest K at once if it can, else by steps of half its
// distance, a quarter, and so on. K stays in its range because the programs may agree only there.
// `tree` must fail; candidates go to `test` in batches of up to `batch`, and none goes twice.
instances::tree_instance shrink_tree(instances::tree_instance tree, instances::int_range k_range,
                                     const first_failing& test, std::size_t batch);

// A word from which no byte can be removed, and in which no byte can be replaced by a simpler
// byte of `alphabet` (a letter before a digit before anything else), without the check passing.
// `word` must fail.
std::string shrink_word(std::string word, const std::string& alphabet, const first_failing& test,
                        std::size_t batch);

// The text of a word instance: the word and a newline.
std::string word_text(const std::string& word);

}  // namespace shrinking
