/*
 * Greedy minimising by trial: a candidate is built from the current instance, turned into text and
 * handed to `fails`, and it takes the instance's place only when that returns true. A failing
 * input therefore stays failing at every step. Both shrinkers alternate remove_chunks with a
 * simplifying pass, over K for a tree and over single bytes for a word, and go back to removing
 * after a simplification, since that may let more go. They end because each accepted step leaves
 * fewer elements or a simpler value.
 */
#include "tools/shrink.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace instances {
namespace {

// Removes chunks of elements, halving the chunk from half of all elements down to one, and
// starts over while anything was removed: at the end no single element can be removed.
// remove(current, first, count) drops elements first..first+count-1 of size(current).
template <class T, class Size, class Remove, class Fails>
T remove_chunks(T current, Size size, Remove remove, Fails fails) {
  for (bool changed = true; changed;) {
    changed = false;
    // Seven elements give chunks of 3, then 1; the max keeps a lone element from being skipped.
    for (int chunk = std::max(1, size(current) / 2); chunk >= 1; chunk /= 2) {
      for (int first = 0; first < size(current);) {
        T candidate = remove(current, first, std::min(chunk, size(current) - first));
        // After a removal `first` stays, because the elements behind the gap have moved up to it.
        if (fails(candidate)) {
          current = std::move(candidate);
          changed = true;
        } else {
          first += chunk;
        }
      }
    }
  }
  return current;
}

// Letters first, then digits, capitals, other printable bytes and the rest, each by value.
int simplicity(unsigned char c) {
  // Letters give 0 to 25, digits 148 to 157 and capitals 265 to 290, so that dividing by 100 tells
  // these kinds apart in shrink_word.
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= '0' && c <= '9') return 100 + c;
  if (c >= 'A' && c <= 'Z') return 200 + c;
  if (c > 0x20 && c < 0x7F) return 300 + c;
  return 400 + c;
}

bool simpler(char a, char b) {
  return simplicity(static_cast<unsigned char>(a)) < simplicity(static_cast<unsigned char>(b));
}

}  // namespace

std::string word_text(const std::string& word) {
  return word + "\n";
}

tree_instance remove_vertices(const tree_instance& tree, int first, int count) {
  const int n = static_cast<int>(tree.parents.size()) + 1;
  auto parent = [&](int v) { return tree.parents[v - 2]; };
  std::vector<bool> removed(n + 1, false);
  // The root is never marked, so the climb below cannot ask for its parent, which has no entry.
  for (int v = first; v < first + count && v <= n; ++v) removed[v] = v >= 2;
  std::vector<int> number(n + 1, 0);
  int kept = 0;
  for (int v = 1; v <= n; ++v) {
    if (!removed[v]) number[v] = ++kept;
  }
  tree_instance smaller;
  smaller.k = tree.k;
  for (int v = 2; v <= n; ++v) {
    if (removed[v]) continue;
    int p = parent(v);
    // The step bound ends a climb around a cycle. In the chain 1-2-3-4 without 3, vertex 4 climbs
    // to 2 and is renumbered 3, giving parents {1, 2}.
    for (int steps = 0; removed[p] && steps < n; ++steps) p = parent(p);
    smaller.parents.push_back(removed[p] ? 1 : number[p]);
  }
  return smaller;
}

tree_instance renumber_from_root(const tree_instance& tree) {
  const int n = static_cast<int>(tree.parents.size()) + 1;
  std::vector<std::vector<int>> children(n + 1);
  for (int v = 2; v <= n; ++v) children[tree.parents[v - 2]].push_back(v);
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
  // Vertices on or below a cycle are added here, so that `order` holds every vertex once and
  // `number` is its full inverse.
  for (int v = 2; v <= n; ++v) {
    if (!placed[v]) order.push_back(v);
  }
  std::vector<int> number(n + 1);
  for (int i = 0; i < n; ++i) number[order[i]] = i + 1;
  tree_instance renumbered;
  renumbered.k = tree.k;
  renumbered.parents.resize(tree.parents.size());
  // Only the root gets number 1, so the index is never negative. Parents {3, 1} give the order 1,
  // 3, 2 and become {1, 2}.
  for (int v = 2; v <= n; ++v) renumbered.parents[number[v] - 2] = number[tree.parents[v - 2]];
  return renumbered;
}

tree_instance shrink_tree(tree_instance tree, int_range k_range, const failure_check& fails) {
  auto tree_fails = [&](const tree_instance& candidate) {
    return fails(tree_text(candidate.parents, candidate.k));
  };
  auto size = [](const tree_instance& t) { return static_cast<int>(t.parents.size()); };
  auto remove = [](const tree_instance& t, int first, int count) {
    // Element 0 is vertex 2, which keeps the root out of the removals.
    return remove_vertices(t, first + 2, count);
  };
  for (bool changed = true; changed;) {
    tree = remove_chunks(tree, size, remove, tree_fails);
    changed = false;
    const long long k = tree.k;
    // For K = -9 the last two are -4 and -8.
    for (long long candidate : {0LL, 1LL, 2LL, 3LL, k / 2, k - (k > 0) + (k < 0)}) {
      // Demanding a strictly smaller magnitude rules out endless switching between values; the
      // sign may still change.
      if (std::llabs(candidate) >= std::llabs(k) || candidate < k_range.low ||
          candidate > k_range.high) {
        continue;
      }
      tree_instance other = tree;
      other.k = candidate;
      if (tree_fails(other)) {
        tree = std::move(other);
        changed = true;
        break;
      }
    }
  }
  tree_instance renumbered = renumber_from_root(tree);
  // The check may depend on the numbering, so the new order is kept only if it fails too.
  if (renumbered.parents != tree.parents && tree_fails(renumbered)) tree = std::move(renumbered);
  return tree;
}

std::string shrink_word(std::string word, const std::string& alphabet, const failure_check& fails) {
  auto word_fails = [&](const std::string& candidate) { return fails(word_text(candidate)); };
  auto size = [](const std::string& w) { return static_cast<int>(w.size()); };
  auto remove = [](const std::string& w, int first, int count) {
    return w.substr(0, first) + w.substr(first + count);
  };
  // Replacements: the three simplest bytes of the alphabet, the simplest of each kind (letter,
  // digit, capital, punctuation, other) and those already in the word.
  std::string ranked = alphabet;
  std::sort(ranked.begin(), ranked.end(), simpler);
  for (bool changed = true; changed;) {
    word = remove_chunks(word, size, remove, word_fails);
    changed = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      // Sorting lets the scan stop at the first byte not simpler than the present one, and the
      // first replacement accepted is the simplest of those tried.
      for (std::size_t r = 0; r < ranked.size() && simpler(ranked[r], word[i]); ++r) {
        const bool first_of_kind =
            r == 0 || simplicity(static_cast<unsigned char>(ranked[r - 1])) / 100 !=
                          simplicity(static_cast<unsigned char>(ranked[r])) / 100;
        // With the alphabet "abcdeXY" and the word "Ye", the Y is tried as a, b, c, e (in the
        // word) and X (first capital); d is skipped.
        if (r >= 3 && !first_of_kind && word.find(ranked[r]) == std::string::npos) continue;
        std::string other = word;
        other[i] = ranked[r];
        if (word_fails(other)) {
          word = std::move(other);
          changed = true;
          break;
        }
      }
    }
  }
  return word;
}

}  // namespace instances
