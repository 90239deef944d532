#include "tools/shrinking/shrink.h"

#include <algorithm>
#include <cstdlib>

namespace shrinking {
namespace {

// Makes candidates make(0..count-1) in batches and returns the first that fails, with its index.
template <class T, class Make, class Text>
std::optional<std::pair<std::size_t, T>> first_of(std::size_t count, std::size_t batch,
                                                  const Make& make, const Text& text,
                                                  const first_failing& test) {
  batch = std::max<std::size_t>(batch, 1);
  for (std::size_t start = 0; start < count; start += batch) {
    std::vector<T> candidates;
    std::vector<std::string> texts;
    for (std::size_t i = start; i < std::min(count, start + batch); ++i) {
      candidates.push_back(make(i));
      texts.push_back(text(candidates.back()));
    }
    if (const auto found = test(texts)) {
      return std::pair<std::size_t, T>(start + *found, std::move(candidates[*found]));
    }
  }
  return std::nullopt;
}

// Removes chunks of elements, halving the chunk from half of all elements down to one, and
// starts over while anything was removed: at the end no single element can be removed.
// remove(current, first, count) drops elements first..first+count-1 of size(current). The
// removals at one chunk size are tried from left to right, a batch of positions at a time.
template <class T, class Size, class Remove, class Text>
T remove_chunks(T current, const Size& size, const Remove& remove, const Text& text,
                const first_failing& test, std::size_t batch) {
  for (bool changed = true; changed;) {
    changed = false;
    for (int chunk = std::max(1, size(current) / 2); chunk >= 1; chunk /= 2) {
      for (int first = 0; first < size(current);) {
        const int length = size(current);
        const std::size_t positions =
            static_cast<std::size_t>((length - first + chunk - 1) / chunk);
        auto make = [&](std::size_t i) {
          const int at = first + static_cast<int>(i) * chunk;
          return remove(current, at, std::min(chunk, length - at));
        };
        auto found = first_of<T>(positions, batch, make, text, test);
        if (!found) break;
        current = std::move(found->second);
        first += static_cast<int>(found->first) * chunk;
        changed = true;
      }
    }
  }
  return current;
}

std::vector<std::vector<int>> children_of(const instances::tree_instance& tree) {
  const int n = static_cast<int>(tree.parents.size()) + 1;
  std::vector<std::vector<int>> children(n + 1);
  for (int v = 2; v <= n; ++v) children[tree.parents[v - 2]].push_back(v);
  return children;
}

// The vertices from the root breadth-first, children in list order, then those the root does
// not reach in their order.
std::vector<int> visiting_order(const std::vector<std::vector<int>>& children) {
  const int n = static_cast<int>(children.size()) - 1;
  std::vector<int> order{1};
  std::vector<bool> placed(n + 1, false);
  placed[1] = true;
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (int c : children[order[i]]) {
      if (!placed[c]) {
        placed[c] = true;
        order.push_back(c);
      }
    }
  }
  for (int v = 2; v <= n; ++v) {
    if (!placed[v]) order.push_back(v);
  }
  return order;
}

// The vertices `roots` and every vertex below them, marked by input number.
std::vector<bool> subtrees_of(const std::vector<std::vector<int>>& children,
                              const std::vector<int>& roots) {
  std::vector<bool> removed(children.size(), false);
  std::vector<int> pending = roots;
  for (int v : pending) removed[v] = true;
  while (!pending.empty()) {
    const int v = pending.back();
    pending.pop_back();
    for (int c : children[v]) {
      if (!removed[c]) {
        removed[c] = true;
        pending.push_back(c);
      }
    }
  }
  return removed;
}

// At every vertex in visiting order, removes parts of its children with their subtrees,
// ddmin-style: halves first, then ever smaller parts down to single children; after a removal
// the parts grow again by one step. A removal keeps the order of the vertices that stay (a kept
// vertex keeps its parent, since everything below a removed one goes too), so the walk goes on
// at the first vertex not yet visited that stays: the same vertex, unless it hung below one of
// the removed children, as a vertex on a cycle does.
instances::tree_instance remove_subtree_parts(instances::tree_instance tree,
                                              const first_failing& test, std::size_t batch) {
  auto text = [](const instances::tree_instance& t) {
    return instances::tree_text(t.parents, t.k);
  };
  std::vector<std::vector<int>> children = children_of(tree);
  std::vector<int> order = visiting_order(children);
  std::size_t position = 0;
  std::size_t parts = 2;
  while (position < order.size()) {
    const std::vector<int>& kids = children[order[position]];
    const std::size_t m = kids.size();
    if (m == 0) {
      ++position;
      parts = 2;
      continue;
    }
    parts = std::clamp<std::size_t>(parts, 1, m);
    auto roots = [&](std::size_t part) {
      return std::vector<int>(kids.begin() + static_cast<long>(part * m / parts),
                              kids.begin() + static_cast<long>((part + 1) * m / parts));
    };
    auto make = [&](std::size_t part) {
      return remove_vertex_set(tree, subtrees_of(children, roots(part)));
    };
    auto found = first_of<instances::tree_instance>(parts, batch, make, text, test);
    if (found) {
      const std::vector<bool> removed = subtrees_of(children, roots(found->first));
      const bool stays = !removed[order[position]];
      position = static_cast<std::size_t>(std::count_if(order.begin(),
                                                        order.begin() + static_cast<long>(position),
                                                        [&](int v) { return !removed[v]; }));
      tree = std::move(found->second);
      children = children_of(tree);
      order = visiting_order(children);
      parts = stays ? std::max<std::size_t>(parts - 1, 2) : 2;
    } else if (parts >= m) {
      ++position;
      parts = 2;
    } else {
      parts *= 2;
    }
  }
  return tree;
}

// Letters first, then digits, capitals, other printable bytes and the rest, each by value.
int simplicity(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= '0' && c <= '9') return 100 + c;
  if (c >= 'A' && c <= 'Z') return 200 + c;
  if (c > 0x20 && c < 0x7F) return 300 + c;
  return 400 + c;
}

bool simpler(char a, char b) {
  return simplicity(static_cast<unsigned char>(a)) < simplicity(static_cast<unsigned char>(b));
}

// The values to try for K, in order, each nearer than k to the simplest value of the range (0 when
// the range holds it, else its end nearest to 0): that value itself and the three after it,
// then steps from k towards it of half the distance, a quarter, and so on down to a step of 1.
// A K that only some part of the range shows a failure on comes near its lowest such value
// in O(log² distance) candidates.
std::vector<long long> k_candidates(long long k, instances::int_range range) {
  const long long target = std::clamp(0LL, range.low, range.high);
  const long long distance = std::llabs(k - target);
  const long long towards = k > target ? -1 : 1;  // the direction from k to target
  std::vector<long long> ks;
  auto add = [&](long long step) {  // the value `step` from k towards target
    const long long candidate = k + towards * step;
    if (step > 0 && step <= distance && candidate >= range.low && candidate <= range.high &&
        std::find(ks.begin(), ks.end(), candidate) == ks.end()) {
      ks.push_back(candidate);
    }
  };
  for (long long beyond = 0; beyond <= 3; ++beyond) add(distance - beyond);
  for (long long step = distance / 2; step >= 1; step /= 2) add(step);
  return ks;
}

}  // namespace

std::string word_text(const std::string& word) {
  return word + "\n";
}

instances::tree_instance remove_vertex_set(const instances::tree_instance& tree,
                                           const std::vector<bool>& removed) {
  const int n = static_cast<int>(tree.parents.size()) + 1;
  auto parent = [&](int v) { return tree.parents[v - 2]; };
  auto gone = [&](int v) { return v >= 2 && v < static_cast<int>(removed.size()) && removed[v]; };
  std::vector<int> number(n + 1, 0);
  int kept = 0;
  for (int v = 1; v <= n; ++v) {
    if (!gone(v)) number[v] = ++kept;
  }
  instances::tree_instance smaller;
  smaller.k = tree.k;
  smaller.parents.reserve(static_cast<std::size_t>(kept > 0 ? kept - 1 : 0));
  for (int v = 2; v <= n; ++v) {
    if (gone(v)) continue;
    int p = parent(v);
    for (int steps = 0; gone(p) && steps < n; ++steps) p = parent(p);
    smaller.parents.push_back(gone(p) ? 1 : number[p]);
  }
  return smaller;
}

instances::tree_instance remove_vertices(const instances::tree_instance& tree, int first,
                                         int count) {
  const int n = static_cast<int>(tree.parents.size()) + 1;
  std::vector<bool> removed(n + 1, false);
  for (int v = std::max(first, 2); v < first + count && v <= n; ++v) removed[v] = true;
  return remove_vertex_set(tree, removed);
}

instances::tree_instance renumber_from_root(const instances::tree_instance& tree) {
  const int n = static_cast<int>(tree.parents.size()) + 1;
  const std::vector<int> order = visiting_order(children_of(tree));
  std::vector<int> number(n + 1);
  for (int i = 0; i < n; ++i) number[order[i]] = i + 1;
  instances::tree_instance renumbered;
  renumbered.k = tree.k;
  renumbered.parents.resize(tree.parents.size());
  for (int v = 2; v <= n; ++v) renumbered.parents[number[v] - 2] = number[tree.parents[v - 2]];
  return renumbered;
}

instances::tree_instance shrink_tree(instances::tree_instance tree, instances::int_range k_range,
                                     const first_failing& test, std::size_t batch) {
  auto text = [](const instances::tree_instance& t) {
    return instances::tree_text(t.parents, t.k);
  };
  auto size = [](const instances::tree_instance& t) { return static_cast<int>(t.parents.size()); };
  auto remove = [](const instances::tree_instance& t, int first, int count) {
    return remove_vertices(t, first + 2, count);
  };
  for (bool changed = true; changed;) {
    const std::size_t before = tree.parents.size();
    tree = remove_subtree_parts(std::move(tree), test, batch);
    tree = remove_chunks(std::move(tree), size, remove, text, test, batch);
    changed = tree.parents.size() != before;
    const std::vector<long long> ks = k_candidates(tree.k, k_range);
    auto make = [&](std::size_t i) {
      instances::tree_instance other = tree;
      other.k = ks[i];
      return other;
    };
    if (auto found = first_of<instances::tree_instance>(ks.size(), batch, make, text, test)) {
      tree = std::move(found->second);
      changed = true;
    }
  }
  instances::tree_instance renumbered = renumber_from_root(tree);
  if (renumbered.parents != tree.parents && test({text(renumbered)})) tree = std::move(renumbered);
  return tree;
}

std::string shrink_word(std::string word, const std::string& alphabet, const first_failing& test,
                        std::size_t batch) {
  auto size = [](const std::string& w) { return static_cast<int>(w.size()); };
  auto remove = [](const std::string& w, int first, int count) {
    return w.substr(0, first) + w.substr(first + count);
  };
  // Replacements: the three simplest bytes of the alphabet, the simplest of each kind (letter,
  // digit, capital, punctuation, other) and those already in the word.
  std::string ranked = alphabet;
  std::sort(ranked.begin(), ranked.end(), simpler);
  for (bool changed = true; changed;) {
    word = remove_chunks(std::move(word), size, remove, word_text, test, batch);
    changed = false;
    std::vector<std::size_t> count(256, 0);  // of each byte in the word
    for (const char c : word) ++count[static_cast<unsigned char>(c)];
    for (std::size_t i = 0; i < word.size(); ++i) {
      std::string replacements;
      for (std::size_t r = 0; r < ranked.size() && simpler(ranked[r], word[i]); ++r) {
        const bool first_of_kind =
            r == 0 || simplicity(static_cast<unsigned char>(ranked[r - 1])) / 100 !=
                          simplicity(static_cast<unsigned char>(ranked[r])) / 100;
        if (r >= 3 && !first_of_kind && count[static_cast<unsigned char>(ranked[r])] == 0) continue;
        replacements += ranked[r];
      }
      auto make = [&](std::size_t r) {
        std::string other = word;
        other[i] = replacements[r];
        return other;
      };
      if (auto found = first_of<std::string>(replacements.size(), batch, make, word_text, test)) {
        --count[static_cast<unsigned char>(word[i])];
        ++count[static_cast<unsigned char>(found->second[i])];
        word = std::move(found->second);
        changed = true;
      }
    }
  }
  return word;
}

}  // namespace shrinking
