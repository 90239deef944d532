#pragma once
// The mutations of the search: each keeps the instance valid and of its size. Trees: a subtree
// moved under a vertex outside it, one vertex moved (its children left to its parent), two
// subtrees swapped, a subtree replaced by a copy of another of the same size, two vertices'
// numbers swapped, a leaf moved under a sibling leaf, a leaf hung on each of a few consecutive
// vertices of a path, two sibling subtrees merged, a uniform vertex's subtree moved under a
// uniform vertex outside it (a hill climber's plain step). Words: a byte changed, a block copied
// over another place, a block reversed, the word rotated, a block copied right after itself, a
// block given a small period (s[j] = s[j - p]).

#include <cstddef>
#include <random>
#include <string>

#include "tools/checking/sources.h"

namespace slowest {

inline constexpr const char* tree_mutation_names[] = {
    "move subtree",       "move vertex",      "swap subtrees",  "copy subtree", "relabel",
    "leaf under sibling", "leaves on a path", "merge siblings", "move anywhere"};
inline constexpr const char* word_mutation_names[] = {
    "change byte", "copy block", "reverse block", "rotate", "square a block", "give a period"};

// The number of mutations of a family.
std::size_t mutation_count(bool trees);

// The vertex that a move of a tree put a subtree under: given back by the search when the move
// paid off, so that the next mutations of that instance try the same parent again half the time.
struct move_target {
  int vertex = 0;  // 0: none
};

// Applies mutation `kind` of the instance's family once. `alphabet` holds the bytes a word may
// take; `target` holds the parent that paid off before and is set to the one this move took.
// False when the mutation cannot change this instance (a tree of one vertex, no two subtrees of
// one size found); the instance is then as it was.
bool mutate(checking::instance& made, std::size_t kind, const std::string& alphabet,
            move_target& target, std::mt19937_64& rng);

// True when every vertex of the parent list is reached from vertex 1 (no cycles).
bool is_tree(const instances::parent_list& parents);

}  // namespace slowest
