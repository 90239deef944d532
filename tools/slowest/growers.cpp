#include "tools/slowest/growers.h"

#include <algorithm>
#include <iterator>

namespace slowest {
namespace {

using instances::parent_list;

// The children of every vertex (1-based; index 0 unused), in increasing number.
std::vector<std::vector<int>> children_of(const parent_list& parents) {
  std::vector<std::vector<int>> children(parents.size() + 2);
  for (std::size_t i = 0; i < parents.size(); ++i) {
    children[static_cast<std::size_t>(parents[i])].push_back(static_cast<int>(i) + 2);
  }
  return children;
}

// The vertices of the subtree of `root`, root first, in breadth-first order: each prefix of it
// is a subtree itself.
std::vector<int> breadth_first(const std::vector<std::vector<int>>& children, int root) {
  std::vector<int> order{root};
  for (std::size_t at = 0; at < order.size(); ++at) {
    for (const int c : children[static_cast<std::size_t>(order[at])]) order.push_back(c);
  }
  return order;
}

// Appends a copy of the first `count` vertices of `order` (a subtree in breadth-first order)
// below `under`.
void append_copy(parent_list& grown, const parent_list& parents, const std::vector<int>& order,
                 std::size_t count, int under) {
  std::vector<int> copy_of(parents.size() + 2, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const int v = order[i];
    copy_of[static_cast<std::size_t>(v)] = static_cast<int>(grown.size()) + 2;
    grown.push_back(i == 0 ? under : copy_of[static_cast<std::size_t>(parents[v - 2])]);
  }
}

// Copies of the whole tree below its root, the last one cut to fit.
parent_list repeat_tree(const parent_list& parents, std::size_t n) {
  const std::vector<int> order = breadth_first(children_of(parents), 1);
  parent_list grown = parents;
  while (grown.size() + 1 < n) {
    append_copy(grown, parents, order, std::min(order.size(), n - 1 - grown.size()), 1);
  }
  return grown;
}

// New vertices put between a vertex and its only child, or a leaf, drawn at random among the
// vertices of that kind (any vertex when there are none), until the tree has n vertices.
parent_list lengthen_tree(const parent_list& parents, std::size_t n, std::mt19937_64& rng) {
  parent_list grown = parents;
  std::vector<std::vector<int>> children = children_of(parents);
  std::vector<int> chained;
  for (std::size_t v = 1; v < children.size(); ++v) {
    if (children[v].size() <= 1) chained.push_back(static_cast<int>(v));
  }
  if (chained.empty()) chained.push_back(1);
  while (grown.size() + 1 < n) {
    const int v = chained[static_cast<std::size_t>(
        instances::uniform(rng, 0, static_cast<long long>(chained.size()) - 1))];
    const int added = static_cast<int>(grown.size()) + 2;
    const std::vector<int>& below = children[static_cast<std::size_t>(v)];
    if (!below.empty()) grown[static_cast<std::size_t>(below.front() - 2)] = added;
    grown.push_back(v);
    children.push_back(below);
    children[static_cast<std::size_t>(v)] = {added};
    chained.push_back(added);
  }
  return grown;
}

// Copies of the subtrees of the children of the vertex with most children (the first of them on
// a tie), in turn, below it, the last one cut to fit; a tree of one vertex gets leaves.
parent_list widen_tree(const parent_list& parents, std::size_t n) {
  const std::vector<std::vector<int>> children = children_of(parents);
  std::size_t widest = 1;
  for (std::size_t v = 1; v < children.size(); ++v) {
    if (children[v].size() > children[widest].size()) widest = v;
  }
  parent_list grown = parents;
  const std::vector<int>& own = children[widest];
  for (std::size_t i = 0; grown.size() + 1 < n; ++i) {
    if (own.empty()) {
      grown.push_back(static_cast<int>(widest));
      continue;
    }
    const std::vector<int> order = breadth_first(children, own[i % own.size()]);
    append_copy(grown, parents, order, std::min(order.size(), n - 1 - grown.size()),
                static_cast<int>(widest));
  }
  return grown;
}

// The word repeated, the last copy cut to fit.
std::string repeat_word(const std::string& word, std::size_t n) {
  if (word.empty()) return std::string(n, 'a');
  std::string grown;
  while (grown.size() < n) grown += word.substr(0, n - grown.size());
  return grown;
}

// Each byte repeated into a block, the blocks as even as n allows.
std::string stretch_word(const std::string& word, std::size_t n) {
  if (word.empty()) return std::string(n, 'a');
  std::string grown;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const std::size_t end = n * (i + 1) / word.size();
    grown.append(end - grown.size(), word[i]);
  }
  return grown;
}

}  // namespace

std::size_t grower_count(bool trees) {
  return trees ? std::size(tree_grower_names) : std::size(word_grower_names);
}

const char* grower_name(bool trees, std::size_t kind) {
  return trees ? tree_grower_names[kind] : word_grower_names[kind];
}

checking::instance grow(const checking::instance& from, std::size_t kind, long long n,
                        std::mt19937_64& rng) {
  checking::instance grown = from;
  const auto size = static_cast<std::size_t>(n);
  if (!from.is_tree) {
    grown.word = kind == 0 ? repeat_word(from.word, size) : stretch_word(from.word, size);
    return grown;
  }
  const parent_list& parents = from.tree.parents;
  grown.tree.parents = kind == 0   ? repeat_tree(parents, size)
                       : kind == 1 ? lengthen_tree(parents, size, rng)
                                   : widen_tree(parents, size);
  return grown;
}

checking::instance cut(const checking::instance& from, long long n) {
  checking::instance made = from;
  const std::size_t size = static_cast<std::size_t>(n);
  if (!from.is_tree) {
    made.word = from.word.substr(0, size);
    return made;
  }
  const parent_list& parents = from.tree.parents;
  if (parents.size() + 1 <= size) return made;
  // Depth first from the root, without recursion: a prefix of the order holds every parent of
  // its vertices.
  const std::vector<std::vector<int>> children = children_of(parents);
  std::vector<bool> kept(parents.size() + 2, false);
  std::vector<int> stack{1};
  for (std::size_t taken = 0; taken < size && !stack.empty(); ++taken) {
    const int v = stack.back();
    stack.pop_back();
    kept[static_cast<std::size_t>(v)] = true;
    const std::vector<int>& below = children[static_cast<std::size_t>(v)];
    for (auto c = below.rbegin(); c != below.rend(); ++c) stack.push_back(*c);
  }
  // The kept vertices numbered in their order, the root first.
  std::vector<int> number(parents.size() + 2, 0);
  int next = 0;
  for (std::size_t v = 1; v < kept.size(); ++v) {
    if (kept[v]) number[v] = ++next;
  }
  made.tree.parents.clear();
  for (std::size_t v = 2; v < kept.size(); ++v) {
    if (kept[v]) made.tree.parents.push_back(number[static_cast<std::size_t>(parents[v - 2])]);
  }
  return made;
}

}  // namespace slowest
