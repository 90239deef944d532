#pragma once
// Makes a failing instance small: removes as many vertices or bytes as it can while the
// instance still fails, then simplifies what is left. `fails` runs the check on the text of a
// candidate instance (as tree_text or a word and a newline give it).

#include <functional>
#include <string>

#include "tools/instances.h"

namespace instances {

using failure_check = std::function<bool(const std::string& text)>;

// Removes the vertices first..first+count-1 (input numbers, first >= 2) and renumbers the
// others in order; a child of a removed vertex moves to its nearest ancestor that is kept, or
// to the root when a cycle of removed vertices leaves it none.
tree_instance remove_vertices(const tree_instance& tree, int first, int count);

// Renumbers the vertices in breadth-first order from the root, children in list order, so that
// parents precede children; vertices the root does not reach follow in their old order.
tree_instance renumber_from_root(const tree_instance& tree);

// A tree instance from which no vertex can be removed, and whose K cannot step towards 0 within
// `k_range`, without the check passing; renumbered from the root when that still fails. K stays
// in its range because the programs may agree only there. `tree` must fail.
tree_instance shrink_tree(tree_instance tree, int_range k_range, const failure_check& fails);

// A word from which no byte can be removed, and in which no byte can be replaced by a simpler
// byte of `alphabet` (a letter before a digit before anything else), without the check passing.
// `word` must fail.
std::string shrink_word(std::string word, const std::string& alphabet, const failure_check& fails);

// The text of a word instance: the word and a newline.
std::string word_text(const std::string& word);

}  // namespace instances
