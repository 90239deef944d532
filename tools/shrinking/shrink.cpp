#include "tools/shrinking/shrink.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unordered_set>

namespace shrinking {
namespace {

// Hands candidates to `test` in order, in batches, and remembers each one known to pass, so
// that a candidate that comes again, from another step or after other removals, is not tested
// again: the programs are deterministic. A candidate is known to pass when it and every
// candidate before it in its batch passed, which is what testing them one by one would have
// shown, so what is remembered does not depend on the size of the batches. The texts are kept
// whole (a repeat is never confused with another candidate) up to remembered_bytes in all;
// beyond that, a repeat is simply tested again.
class candidate_tests {
 public:
  static constexpr std::size_t remembered_bytes = std::size_t{64} << 20;

  candidate_tests(const first_failing& test, std::size_t batch)
      : test_(test), batch_(std::max<std::size_t>(batch, 1)) {}

  // Makes candidates make(0..count-1) and returns the first that fails, with its index.
  template <class T, class Make, class Text>
  std::optional<std::pair<std::size_t, T>> first_of(std::size_t count, const Make& make,
                                                    const Text& text) {
    for (std::size_t next = 0; next < count;) {
      std::vector<T> candidates;
      std::vector<std::string> texts;
      std::vector<std::size_t> indices;
      for (; next < count && texts.size() < batch_; ++next) {
        T candidate = make(next);
        std::string candidate_text = text(candidate);
        // A repeat within the batch is left out too: it passes if the first one does.
        if (passed_.count(candidate_text) != 0 ||
            std::find(texts.begin(), texts.end(), candidate_text) != texts.end()) {
          continue;
        }
        candidates.push_back(std::move(candidate));
        texts.push_back(std::move(candidate_text));
        indices.push_back(next);
      }
      if (texts.empty()) break;
      const std::optional<std::size_t> found = test_(texts);
      const std::size_t passed = found ? *found : texts.size();
      for (std::size_t i = 0; i < passed; ++i) remember(std::move(texts[i]));
      if (found) return std::pair<std::size_t, T>(indices[*found], std::move(candidates[*found]));
    }
    return std::nullopt;
  }

  // Whether the one candidate `text` fails.
  bool fails(const std::string& text) {
    return first_of<std::string>(
               1, [&](std::size_t) { return text; }, [](const std::string& t) { return t; })
        .has_value();
  }

 private:
  void remember(std::string&& text) {
    if (kept_bytes_ + text.size() > remembered_bytes) return;
    kept_bytes_ += text.size();
    passed_.insert(std::move(text));
  }

  const first_failing& test_;
  std::size_t batch_;
  std::unordered_set<std::string> passed_;
  std::size_t kept_bytes_ = 0;
};

// Removes runs of elements, from a run of half of all elements (rounded up) down to single
// ones, and starts over while anything was removed: at the end no single element can be removed.
// remove(current, first, count) drops elements first..first+count-1 of size(current). At each
// run length the runs at its multiples are tried from left to right, then those that straddle
// two of them (starting half a run later), so that a pair across a boundary is tried too. The
// candidates of every run length still to come form one sequence, handed out a batch at a time;
// after a removal the sequence goes on at the same kind of run, at the same place.
template <class T, class Size, class Remove, class Text>
T remove_chunks(T current, const Size& size, const Remove& remove, const Text& text,
                candidate_tests& tests) {
  struct run {
    int chunk;
    bool straddling;
    int at;
  };
  for (bool changed = true; changed;) {
    changed = false;
    run from{std::max(1, (size(current) + 1) / 2), false, 0};
    for (;;) {
      const int length = size(current);
      std::vector<run> runs;
      for (int chunk = from.chunk; chunk >= 1; chunk /= 2) {
        for (const bool straddling : {false, true}) {
          if (straddling && chunk == 1) continue;
          const bool started = chunk == from.chunk && straddling == from.straddling;
          if (chunk == from.chunk && !straddling && from.straddling) continue;
          int at = started ? from.at : straddling ? chunk / 2 : 0;
          for (; at < length; at += chunk) runs.push_back({chunk, straddling, at});
        }
      }
      auto make = [&](std::size_t i) {
        return remove(current, runs[i].at, std::min(runs[i].chunk, length - runs[i].at));
      };
      auto found = tests.first_of<T>(runs.size(), make, text);
      if (!found) break;
      current = std::move(found->second);
      from = runs[found->first];
      changed = true;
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
// ddmin-style: halves first, then all of them, then ever smaller parts down to single children;
// after a removal the parts grow again by one step. The parts still to try at this vertex and at
// every vertex after it form one sequence, handed out a batch at a time. A removal keeps the
// order of the vertices that stay (a kept vertex keeps its parent, since everything below a
// removed one goes too), so the walk goes on at the first vertex not yet visited that stays: the
// same vertex, unless it hung below one of the removed children, as a vertex on a cycle does.
instances::tree_instance remove_subtree_parts(instances::tree_instance tree,
                                              candidate_tests& tests) {
  auto text = [](const instances::tree_instance& t) {
    return instances::tree_text(t.parents, t.k);
  };
  struct part {
    std::size_t position;  // in the visiting order
    std::size_t parts;     // of the vertex's children (1: all of them)
    std::size_t index;
  };
  std::size_t position = 0;
  std::size_t parts = 2;
  for (;;) {
    const std::vector<std::vector<int>> children = children_of(tree);
    const std::vector<int> order = visiting_order(children);
    std::vector<part> steps;
    for (std::size_t at = position; at < order.size(); ++at) {
      const std::size_t m = children[order[at]].size();
      for (std::size_t level = std::clamp<std::size_t>(at == position ? parts : 2, 1, m), first = 1;
           m > 0; level = std::min(level * 2, m), first = 0) {
        for (std::size_t i = 0; i < level; ++i) steps.push_back({at, level, i});
        if (first == 1 && m >= 2) steps.push_back({at, 1, 0});
        if (level >= m) break;
      }
    }
    auto roots = [&](const part& p) {
      const std::vector<int>& kids = children[order[p.position]];
      const std::size_t m = kids.size();
      return std::vector<int>(kids.begin() + static_cast<long>(p.index * m / p.parts),
                              kids.begin() + static_cast<long>((p.index + 1) * m / p.parts));
    };
    auto make = [&](std::size_t i) {
      return remove_vertex_set(tree, subtrees_of(children, roots(steps[i])));
    };
    auto found = tests.first_of<instances::tree_instance>(steps.size(), make, text);
    if (!found) return tree;
    const part& step = steps[found->first];
    const std::vector<bool> removed = subtrees_of(children, roots(step));
    const bool stays = !removed[order[step.position]];
    position = static_cast<std::size_t>(
        std::count_if(order.begin(), order.begin() + static_cast<long>(step.position),
                      [&](int v) { return !removed[v]; }));
    parts = stays ? std::max<std::size_t>(step.parts, 3) - 1 : 2;
    tree = std::move(found->second);
  }
}

// Trees of at most this many vertices have every pair of their vertices tried for removal;
// larger ones the pairs related in their structure, at most related_pairs of them.
constexpr int all_pairs_up_to = 8;
constexpr std::size_t related_pairs = 1 << 16;

// The pairs of vertices (input numbers) whose removal together is tried once no part of the
// children and no run can go: each vertex with each of its children, then, in a small tree,
// every other pair, and in a larger one two leaves, two vertices at one depth, and a vertex
// with a child of its sibling, each group in the order of its vertices. Pairs of consecutive
// numbers are left out, as runs of two have been tried, and no pair comes twice.
std::vector<std::pair<int, int>> vertex_pairs(const instances::tree_instance& tree) {
  const int n = static_cast<int>(tree.parents.size()) + 1;
  auto parent = [&](int v) { return v >= 2 ? tree.parents[v - 2] : 0; };
  std::vector<std::pair<int, int>> pairs;
  std::unordered_set<long long> listed;
  auto add = [&](int u, int w) {
    if (u > w) std::swap(u, w);
    if (u < 2 || w - u <= 1) return;
    if (listed.insert(static_cast<long long>(u) * (n + 1) + w).second) pairs.emplace_back(u, w);
  };
  auto full = [&] { return pairs.size() >= related_pairs; };
  for (int c = 2; c <= n; ++c) {
    const int v = parent(c);
    // A cycle of two gives its pair once, from the higher vertex.
    if (v != c && !(parent(v) == c && v > c)) add(v, c);
  }
  if (n <= all_pairs_up_to) {
    for (int u = 2; u <= n; ++u) {
      for (int w = u + 2; w <= n; ++w) add(u, w);
    }
    return pairs;
  }
  const std::vector<std::vector<int>> children = children_of(tree);
  std::vector<int> depth(static_cast<std::size_t>(n) + 1, -1);  // -1: the root does not reach it
  depth[1] = 0;
  for (const int v : visiting_order(children)) {
    for (const int c : children[v]) {
      if (depth[v] >= 0 && depth[c] < 0) depth[c] = depth[v] + 1;
    }
  }
  // Each group from the lists of its vertices: two leaves, then two of one depth.
  auto every_two_of = [&](const std::vector<int>& group) {
    for (std::size_t i = 0; i < group.size() && !full(); ++i) {
      for (std::size_t j = i + 1; j < group.size() && !full(); ++j) add(group[i], group[j]);
    }
  };
  std::vector<int> leaves;
  std::vector<std::vector<int>> levels(static_cast<std::size_t>(n));
  for (int v = 2; v <= n; ++v) {
    if (children[v].empty()) leaves.push_back(v);
    if (depth[v] >= 0) levels[static_cast<std::size_t>(depth[v])].push_back(v);
  }
  every_two_of(leaves);
  for (const std::vector<int>& level : levels) every_two_of(level);
  for (int p = 1; p <= n && !full(); ++p) {
    for (const int sibling : children[p]) {
      for (std::size_t i = 0; i < children[sibling].size() && !full(); ++i) {
        for (const int v : children[p]) {
          if (v != sibling && !full()) add(v, children[sibling][i]);
        }
      }
    }
  }
  return pairs;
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
  candidate_tests tests(test, batch);
  auto text = [](const instances::tree_instance& t) {
    return instances::tree_text(t.parents, t.k);
  };
  auto size = [](const instances::tree_instance& t) { return static_cast<int>(t.parents.size()); };
  auto remove = [](const instances::tree_instance& t, int first, int count) {
    return remove_vertices(t, first + 2, count);
  };
  for (bool changed = true; changed;) {
    const std::size_t before = tree.parents.size();
    tree = remove_subtree_parts(std::move(tree), tests);
    tree = remove_chunks(std::move(tree), size, remove, text, tests);
    changed = tree.parents.size() != before;
    if (!changed) {
      const std::vector<std::pair<int, int>> pairs = vertex_pairs(tree);
      auto make = [&](std::size_t i) {
        std::vector<bool> removed(tree.parents.size() + 2, false);
        removed[pairs[i].first] = removed[pairs[i].second] = true;
        return remove_vertex_set(tree, removed);
      };
      if (auto found = tests.first_of<instances::tree_instance>(pairs.size(), make, text)) {
        tree = std::move(found->second);
        changed = true;
      }
    }
    const std::vector<long long> ks = k_candidates(tree.k, k_range);
    auto make = [&](std::size_t i) {
      instances::tree_instance other = tree;
      other.k = ks[i];
      return other;
    };
    if (auto found = tests.first_of<instances::tree_instance>(ks.size(), make, text)) {
      tree = std::move(found->second);
      changed = true;
    }
  }
  instances::tree_instance renumbered = renumber_from_root(tree);
  if (renumbered.parents != tree.parents && tests.fails(text(renumbered))) {
    tree = std::move(renumbered);
  }
  return tree;
}

std::string shrink_word(std::string word, const std::string& alphabet, const first_failing& test,
                        std::size_t batch) {
  candidate_tests tests(test, batch);
  auto size = [](const std::string& w) { return static_cast<int>(w.size()); };
  auto remove = [](const std::string& w, int first, int count) {
    return w.substr(0, first) + w.substr(first + count);
  };
  // Replacements: the three simplest bytes of the alphabet, the simplest of each kind (letter,
  // digit, capital, punctuation, other) and those already in the word.
  std::string ranked = alphabet;
  std::sort(ranked.begin(), ranked.end(), simpler);
  for (bool changed = true; changed;) {
    word = remove_chunks(std::move(word), size, remove, word_text, tests);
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
      if (auto found = tests.first_of<std::string>(replacements.size(), make, word_text)) {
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
