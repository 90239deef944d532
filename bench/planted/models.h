#pragma once
// The planted programs of bench/planted/ as functions: the structure each one's work grows with,
// and a model of what valgrind counts when it runs (measured on the programs at n = 40 and 120):
// a start of about 1.76e6 instructions (2.1e6 for the word's), some 49 per byte of input read,
// and 6 per step of the program's loop (within 0.3% on trees of 40 vertices). The search is tuned
// on these in-process.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "tools/instances/instances.h"

namespace planted {

// The chains of vertices, each the parent of the next, of which every one has a leaf child:
// the longest, and the steps of following the chain up from every vertex.
struct leafy_chains {
  double longest = 0;
  double steps = 0;
};

inline leafy_chains leafy_chain(const instances::parent_list& parents) {
  const std::size_t n = parents.size() + 1;
  std::vector<int> children(n + 1, 0);
  for (const int p : parents) ++children[static_cast<std::size_t>(p)];
  std::vector<bool> leafy(n + 1, false);
  for (std::size_t i = 0; i < parents.size(); ++i) {
    if (children[i + 2] == 0) leafy[static_cast<std::size_t>(parents[i])] = true;
  }
  // Vertices in increasing number need not come after their parents: follow each up.
  leafy_chains found;
  for (std::size_t v = 1; v <= n; ++v) {
    double length = 0;
    for (std::size_t u = v; leafy[u]; u = static_cast<std::size_t>(parents[u - 2])) {
      ++length;
      if (u == 1) break;
    }
    found.longest = std::max(found.longest, length);
    found.steps += length;
  }
  return found;
}

// t^3 + 9 h^3, where t and h count the vertices with exactly two and exactly three children.
inline double two_and_three_children(const instances::parent_list& parents) {
  std::vector<int> children(parents.size() + 2, 0);
  for (const int p : parents) ++children[static_cast<std::size_t>(p)];
  double two = 0;
  double three = 0;
  for (const int c : children) {
    two += c == 2;
    three += c == 3;
  }
  return two * two * two + 9 * three * three * three;
}

// The half of the longest square (a block repeated right after itself) whose block holds two
// different bytes.
inline double mixed_square(const std::string& w) {
  for (std::size_t half = w.size() / 2; half > 0; --half) {
    for (std::size_t i = 0; i + 2 * half <= w.size(); ++i) {
      const bool mixed = w.find_first_not_of(w[i], i) < i + half;
      if (mixed && w.compare(i, half, w, i + half, half) == 0) return static_cast<double>(half);
    }
  }
  return 0;
}

// The models of the counts of the three programs, by the instance's text and its measures; the
// leafy chain's following of chains up costs some 17 a step.
inline double leafy_chain_count(std::size_t bytes, const leafy_chains& chains) {
  return 1.7644e6 + 49.0 * static_cast<double>(bytes) + 17 * chains.steps +
         384 * std::pow(2.0, std::min(chains.longest, 24.0));
}
inline double ternary_count(std::size_t bytes, double work) {
  return 1.76e6 + 49.0 * static_cast<double>(bytes) + 3072 * work;
}
inline double square_word_count(double half) {
  return 2.1e6 + 48 * half * half * half;
}

}  // namespace planted
