#include "tools/slowest/mutation.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace slowest {
namespace {

using instances::parent_list;

// The vertices of a tree in preorder from vertex 1, with each vertex's place in that order and
// the size of its subtree: the subtree of v is order[place[v] .. place[v] + size[v]).
struct preorder {
  std::vector<int> order;
  std::vector<int> place;  // by vertex, from 1; -1 when not reached
  std::vector<int> size;   // by vertex, from 1

  explicit preorder(const parent_list& parents) {
    const int n = static_cast<int>(parents.size()) + 1;
    std::vector<int> first(static_cast<std::size_t>(n) + 2, 0);
    for (const int p : parents) ++first[static_cast<std::size_t>(p) + 1];
    for (int v = 1; v <= n + 1; ++v) first[v] += first[v - 1];
    std::vector<int> children(parents.size());
    std::vector<int> next(first.begin(), first.end());
    for (std::size_t i = 0; i < parents.size(); ++i) {
      children[static_cast<std::size_t>(next[static_cast<std::size_t>(parents[i])]++)] =
          static_cast<int>(i) + 2;
    }
    place.assign(static_cast<std::size_t>(n) + 1, -1);
    size.assign(static_cast<std::size_t>(n) + 1, 1);
    std::vector<int> stack{1};
    while (!stack.empty()) {
      const int v = stack.back();
      stack.pop_back();
      place[static_cast<std::size_t>(v)] = static_cast<int>(order.size());
      order.push_back(v);
      // Pushed in reverse, so that children are visited in increasing number.
      for (int c = first[static_cast<std::size_t>(v) + 1];
           c-- > first[static_cast<std::size_t>(v)];) {
        stack.push_back(children[static_cast<std::size_t>(c)]);
      }
    }
    for (std::size_t i = order.size(); i-- > 1;) {
      const int v = order[i];
      size[static_cast<std::size_t>(parents[static_cast<std::size_t>(v) - 2])] +=
          size[static_cast<std::size_t>(v)];
    }
  }

  bool whole() const { return order.size() + 1 == place.size(); }
  bool inside(int v, int root) const {
    const int at = place[static_cast<std::size_t>(v)];
    const int from = place[static_cast<std::size_t>(root)];
    return at >= from && at < from + size[static_cast<std::size_t>(root)];
  }
};

int& parent_of(parent_list& parents, int v) {
  return parents[static_cast<std::size_t>(v) - 2];
}

int any_vertex(std::mt19937_64& rng, int low, int high) {
  return static_cast<int>(instances::uniform(rng, low, high));
}

// A vertex outside the subtree of v, uniform.
int outside(const preorder& tree, int v, std::mt19937_64& rng) {
  const int n = static_cast<int>(tree.order.size());
  const int size = tree.size[static_cast<std::size_t>(v)];
  const int from = tree.place[static_cast<std::size_t>(v)];
  int r = any_vertex(rng, 0, n - size - 1);
  if (r >= from) r += size;
  return tree.order[static_cast<std::size_t>(r)];
}

// The vertex to move: half the time a small subtree (a leaf, or an ancestor of a leaf a few
// levels up, fewer more likely), otherwise uniform.
int vertex_to_move(const parent_list& parents, const preorder& tree, std::mt19937_64& rng) {
  const int n = static_cast<int>(parents.size()) + 1;
  if (instances::uniform(rng, 0, 1) == 0) return any_vertex(rng, 2, n);
  int v = tree.order.back();  // the last vertex in preorder is a leaf
  const int leaf = any_vertex(rng, 2, n);
  if (tree.size[static_cast<std::size_t>(leaf)] == 1) v = leaf;
  while (v != 1 && parents[static_cast<std::size_t>(v) - 2] != 1 &&
         instances::uniform(rng, 0, 1) == 0) {
    v = parents[static_cast<std::size_t>(v) - 2];
  }
  return v == 1 ? any_vertex(rng, 2, n) : v;
}

// The new parent of a moved vertex: half the time the parent that paid off before, when there
// is one outside the subtree; else half the time a vertex drawn by its number of children (the
// parent of a uniform vertex), so that moves gather children below a few vertices, as the
// costliest trees of many programs have them; otherwise uniform.
int new_parent(const parent_list& parents, const preorder& tree, int v, move_target& target,
               std::mt19937_64& rng) {
  const int n = static_cast<int>(parents.size()) + 1;
  if (target.vertex >= 1 && target.vertex <= n && !tree.inside(target.vertex, v) &&
      instances::uniform(rng, 0, 1) == 0) {
    return target.vertex;
  }
  if (instances::uniform(rng, 0, 1) == 0) {
    const int p = parents[static_cast<std::size_t>(any_vertex(rng, 2, n)) - 2];
    if (!tree.inside(p, v)) return target.vertex = p;
  }
  return target.vertex = outside(tree, v, rng);
}

bool move_subtree(parent_list& parents, const preorder& tree, move_target& target,
                  std::mt19937_64& rng) {
  const int v = vertex_to_move(parents, tree, rng);
  parent_of(parents, v) = new_parent(parents, tree, v, target, rng);
  return true;
}

bool move_vertex(parent_list& parents, std::mt19937_64& rng) {
  const int n = static_cast<int>(parents.size()) + 1;
  const int v = any_vertex(rng, 2, n);
  const int above = parent_of(parents, v);
  for (int& p : parents) {
    if (p == v) p = above;
  }
  int target = any_vertex(rng, 1, n - 1);
  if (target >= v) ++target;
  parent_of(parents, v) = target;
  return true;
}

bool swap_subtrees(parent_list& parents, const preorder& tree, std::mt19937_64& rng) {
  const int n = static_cast<int>(parents.size()) + 1;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int u = any_vertex(rng, 2, n);
    const int v = any_vertex(rng, 2, n);
    if (u == v || tree.inside(u, v) || tree.inside(v, u)) continue;
    std::swap(parent_of(parents, u), parent_of(parents, v));
    return true;
  }
  return false;
}

bool copy_subtree(parent_list& parents, const preorder& tree, std::mt19937_64& rng) {
  const int n = static_cast<int>(parents.size()) + 1;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int u = any_vertex(rng, 2, n);
    const int size = tree.size[static_cast<std::size_t>(u)];
    if (size == 1) continue;
    // Another vertex whose subtree has the same size, uniform among them: two distinct subtrees
    // of one size are disjoint, as an ancestor's is larger.
    int model = 0;
    long long seen = 0;
    for (int w = 2; w <= n; ++w) {
      if (w != u && tree.size[static_cast<std::size_t>(w)] == size &&
          instances::uniform(rng, 0, seen++) == 0) {
        model = w;
      }
    }
    if (model == 0) continue;
    const auto from = static_cast<std::size_t>(tree.place[static_cast<std::size_t>(model)]);
    const auto to = static_cast<std::size_t>(tree.place[static_cast<std::size_t>(u)]);
    for (std::size_t i = 1; i < static_cast<std::size_t>(size); ++i) {
      const int above = parent_of(parents, tree.order[from + i]);
      const std::size_t at =
          static_cast<std::size_t>(tree.place[static_cast<std::size_t>(above)]) - from;
      parent_of(parents, tree.order[to + i]) = tree.order[to + at];
    }
    return true;
  }
  return false;
}

bool relabel(parent_list& parents, std::mt19937_64& rng) {
  const int n = static_cast<int>(parents.size()) + 1;
  if (n < 3) return false;
  const int a = any_vertex(rng, 2, n);
  int b = any_vertex(rng, 2, n - 1);
  if (b >= a) ++b;
  const auto swapped = [a, b](int v) { return v == a ? b : v == b ? a : v; };
  for (int& p : parents) p = swapped(p);
  std::swap(parent_of(parents, a), parent_of(parents, b));
  return true;
}

bool mutate_tree(parent_list& parents, std::size_t kind, move_target& target,
                 std::mt19937_64& rng) {
  if (parents.empty()) return false;
  if (kind == 4) return relabel(parents, rng);
  const preorder tree(parents);
  if (!tree.whole()) {
    // A parent sequence with cycles: any entry may take any vertex.
    const int n = static_cast<int>(parents.size()) + 1;
    parent_of(parents, any_vertex(rng, 2, n)) = any_vertex(rng, 1, n);
    return true;
  }
  switch (kind) {
    case 0:
      return move_subtree(parents, tree, target, rng);
    case 1:
      return move_vertex(parents, rng);
    case 2:
      return swap_subtrees(parents, tree, rng);
    default:
      return copy_subtree(parents, tree, rng);
  }
}

// A block of the word: its start and length, at least one byte, at most half the word.
std::pair<std::size_t, std::size_t> block(std::size_t size, std::mt19937_64& rng) {
  const auto length = static_cast<std::size_t>(
      instances::uniform(rng, 1, std::max<long long>(1, static_cast<long long>(size / 2))));
  const auto start =
      static_cast<std::size_t>(instances::uniform(rng, 0, static_cast<long long>(size - length)));
  return {start, length};
}

bool mutate_word(std::string& word, std::size_t kind, const std::string& alphabet,
                 std::mt19937_64& rng) {
  const std::size_t size = word.size();
  if (size == 0) return false;
  switch (kind) {
    case 0: {
      const auto at =
          static_cast<std::size_t>(instances::uniform(rng, 0, static_cast<long long>(size) - 1));
      word[at] = alphabet[static_cast<std::size_t>(
          instances::uniform(rng, 0, static_cast<long long>(alphabet.size()) - 1))];
      return true;
    }
    case 1: {
      if (size < 2) return false;
      const auto [from, length] = block(size, rng);
      const auto to = static_cast<std::size_t>(
          instances::uniform(rng, 0, static_cast<long long>(size - length)));
      const std::string copied = word.substr(from, length);
      word.replace(to, length, copied);
      return true;
    }
    case 2: {
      if (size < 2) return false;
      const auto [from, length] = block(size, rng);
      std::reverse(word.begin() + static_cast<long>(from),
                   word.begin() + static_cast<long>(from + length));
      return true;
    }
    default: {
      if (size < 2) return false;
      const auto by = instances::uniform(rng, 1, static_cast<long long>(size) - 1);
      std::rotate(word.begin(), word.begin() + by, word.end());
      return true;
    }
  }
}

}  // namespace

std::size_t mutation_count(bool trees) {
  return trees ? std::size(tree_mutation_names) : std::size(word_mutation_names);
}

bool mutate(checking::instance& made, std::size_t kind, const std::string& alphabet,
            move_target& target, std::mt19937_64& rng) {
  return made.is_tree ? mutate_tree(made.tree.parents, kind, target, rng)
                      : mutate_word(made.word, kind, alphabet, rng);
}

bool is_tree(const instances::parent_list& parents) {
  return preorder(parents).whole();
}

}  // namespace slowest
