#include "tools/slowest/mutation.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "tools/sampling/sampling.h"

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

// A uniform vertex's subtree under a uniform vertex outside it: a hill climber's plain step, free
// of the biases of move_subtree.
bool move_anywhere(parent_list& parents, const preorder& tree, std::mt19937_64& rng) {
  const int n = static_cast<int>(parents.size()) + 1;
  const int v = any_vertex(rng, 2, n);
  parent_of(parents, v) = outside(tree, v, rng);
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

// The children of every vertex, in increasing number.
std::vector<std::vector<int>> children_of(const parent_list& parents) {
  std::vector<std::vector<int>> children(parents.size() + 2);
  for (std::size_t i = 0; i < parents.size(); ++i) {
    children[static_cast<std::size_t>(parents[i])].push_back(static_cast<int>(i) + 2);
  }
  return children;
}

// A leaf moved under a leaf that shares its parent (else under any sibling): a leg of length two
// grows from a vertex with many leaves.
bool leaf_under_sibling(parent_list& parents, const preorder& tree, std::mt19937_64& rng) {
  const int n = static_cast<int>(parents.size()) + 1;
  const auto children = children_of(parents);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int v = any_vertex(rng, 2, n);
    if (tree.size[static_cast<std::size_t>(v)] != 1) continue;
    const std::vector<int>& siblings = children[static_cast<std::size_t>(parent_of(parents, v))];
    if (siblings.size() < 2) continue;
    std::vector<int> leaves;
    for (const int u : siblings) {
      if (u != v && tree.size[static_cast<std::size_t>(u)] == 1) leaves.push_back(u);
    }
    const std::vector<int>& among = leaves.empty() ? siblings : leaves;
    int u = among[static_cast<std::size_t>(
        instances::uniform(rng, 0, static_cast<long long>(among.size()) - 1))];
    if (u == v) u = among[0] == v ? among[1] : among[0];
    parent_of(parents, v) = u;
    return true;
  }
  return false;
}

// A leaf hung on each of k consecutive vertices of a path up from a uniform vertex (k from 2 to
// 8) that has none: a caterpillar, or a comb, along a chain. The leaves are taken from elsewhere
// in the tree, first from vertices that keep another leaf.
bool hang_leaves_on_path(parent_list& parents, const preorder& tree, std::mt19937_64& rng) {
  const int n = static_cast<int>(parents.size()) + 1;
  const auto k = static_cast<std::size_t>(instances::uniform(rng, 2, 8));
  std::vector<int> chain{any_vertex(rng, 1, n)};
  while (chain.size() < k && chain.back() != 1) chain.push_back(parent_of(parents, chain.back()));
  std::vector<int> leaves_below(static_cast<std::size_t>(n) + 1, 0);
  for (int v = 2; v <= n; ++v) {
    if (tree.size[static_cast<std::size_t>(v)] == 1) ++leaves_below[parent_of(parents, v)];
  }
  const auto on_chain = [&chain](int v) {
    return std::find(chain.begin(), chain.end(), v) != chain.end();
  };
  std::vector<int> bare;
  for (const int v : chain) {
    if (leaves_below[static_cast<std::size_t>(v)] == 0) bare.push_back(v);
  }
  // Spare leaves first (their parent keeps another), then those whose parent is off the chain.
  std::vector<int> spare;
  std::vector<int> others;
  for (int v = 2; v <= n; ++v) {
    if (tree.size[static_cast<std::size_t>(v)] != 1 || on_chain(v)) continue;
    const int above = parent_of(parents, v);
    if (leaves_below[static_cast<std::size_t>(above)] > 1) {
      spare.push_back(v);
    } else if (!on_chain(above)) {
      others.push_back(v);
    }
  }
  sampling::shuffle(spare.begin(), spare.end(), rng);
  sampling::shuffle(others.begin(), others.end(), rng);
  spare.insert(spare.end(), others.begin(), others.end());
  bool changed = false;
  for (std::size_t i = 0; i < bare.size() && i < spare.size(); ++i) {
    const int above = parent_of(parents, spare[i]);
    if (on_chain(above) && leaves_below[static_cast<std::size_t>(above)] < 2) continue;
    --leaves_below[static_cast<std::size_t>(above)];
    parent_of(parents, spare[i]) = bare[i];
    changed = true;
  }
  return changed;
}

// Two sibling subtrees merged: the children of one moved under the other, which takes the first
// as a leaf too.
bool merge_siblings(parent_list& parents, std::mt19937_64& rng) {
  const int n = static_cast<int>(parents.size()) + 1;
  const auto children = children_of(parents);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::vector<int>& siblings =
        children[static_cast<std::size_t>(parent_of(parents, any_vertex(rng, 2, n)))];
    if (siblings.size() < 2) continue;
    const auto last = static_cast<long long>(siblings.size()) - 1;
    const int a = siblings[static_cast<std::size_t>(instances::uniform(rng, 0, last))];
    int b = siblings[static_cast<std::size_t>(instances::uniform(rng, 0, last - 1))];
    if (b == a) b = siblings[static_cast<std::size_t>(last)];
    for (const int c : children[static_cast<std::size_t>(b)]) parent_of(parents, c) = a;
    parent_of(parents, b) = a;
    return true;
  }
  return false;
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
    case 3:
      return copy_subtree(parents, tree, rng);
    case 5:
      return leaf_under_sibling(parents, tree, rng);
    case 6:
      return hang_leaves_on_path(parents, tree, rng);
    case 7:
      return merge_siblings(parents, rng);
    default:
      return move_anywhere(parents, tree, rng);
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
    case 3: {
      if (size < 2) return false;
      const auto by = instances::uniform(rng, 1, static_cast<long long>(size) - 1);
      std::rotate(word.begin(), word.begin() + by, word.end());
      return true;
    }
    case 4: {
      // A block copied right after itself: a square.
      if (size < 2) return false;
      const auto [from, length] = block(size, rng);
      const std::size_t to = std::min(from + length, size - length);
      if (to == from) return false;
      const std::string copied = word.substr(from, length);
      word.replace(to, length, copied);
      return true;
    }
    default: {
      // A block given period p (1 to 4): s[j] = s[j - p] over it.
      const auto p = static_cast<std::size_t>(
          instances::uniform(rng, 1, std::min<long long>(4, static_cast<long long>(size) - 1)));
      if (size < p + 1) return false;
      const auto [from, length] = block(size - p, rng);
      for (std::size_t j = from + p; j < from + p + length; ++j) word[j] = word[j - p];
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
