// Counts, modulo 1000000007, the sets of pairwise vertex-disjoint cherries (a vertex with exactly
// two of its children) of a rooted tree by brute force: the tree is walked from the root over
// undirected adjacency lists, and at every vertex each pair of children is enumerated and the
// product over all the other children recomputed from scratch, so the work at a vertex grows
// with the cube of its number of children. The result is the same as tree_count_pairs'.

#include <iostream>
#include <vector>

#include "common/checked_reader.h"
#include "common/run_program.h"

constexpr long long mod = 1000000007;

// When set, the input starts with the number of instances, which follow back to back, each
// answered on a line of its own. Off in this program; a test build turns it on.
#ifndef TREE_COUNT_BRUTE_MULTITEST
#define TREE_COUNT_BRUTE_MULTITEST false
#endif
constexpr bool multitest = TREE_COUNT_BRUTE_MULTITEST;

// Fills ways[u] (all configurations of u's subtree) and prod[u] (those with u not a centre: the
// product of ways over u's children) for every vertex u of the subtree of v, each child before
// v. w is the vertex from which v was entered, -1 for the root.
void go(int v, std::vector<std::vector<int>>& adj, std::vector<long long>& ways,
        std::vector<long long>& prod, int w) {
  // A vertex other than the root whose one neighbour is its parent is a leaf.
  if (w != -1 && adj[v].size() == 1) {
    ways[v] = 1;
    return;
  }
  // Only the root of a one-vertex tree has no neighbours.
  if (adj[v].empty()) {
    ways[v] = prod[v] % mod;
    return;
  }
  std::vector<int> kids;
  for (int u : adj[v]) {
    if (u == w) continue;
    go(u, adj, ways, prod, v);
    kids.push_back(u);
    prod[v] = prod[v] * ways[u] % mod;
  }
  // v as the centre of a cherry with kids[i] and kids[j]: neither of them is a centre, and every
  // other child's subtree takes any configuration.
  const int m = static_cast<int>(kids.size());
  long long s = 0;
  for (int i = 0; i + 1 < m; ++i) {
    for (int j = i + 1; j < m; ++j) {
      long long t = prod[kids[i]] * prod[kids[j]] % mod;
      for (int k = 0; k < m; ++k) {
        if (k == i || k == j) continue;
        t = t * ways[kids[k]] % mod;
      }
      s = (t + s) % mod;
    }
  }
  ways[v] = (s + prod[v]) % mod;
}

// Reads one instance, counts and writes the answer line.
void solve() {
  int n = 0;
  int K = 0;  // read, and not used: every cherry has exactly two children
  common::mcin(n, K);
  common::require_vertex_count(n);
  // adj[i]: the parent of i and the children of i, in the order of the parent entries.
  std::vector<std::vector<int>> adj(n);
  for (int i = 1; i < n; ++i) {
    const int q = common::read_parent(i + 1, n) - 1;
    adj[i].push_back(q);
    adj[q].push_back(i);
  }
  std::vector<long long> ways(n, 0);
  std::vector<long long> prod(n, 1);
  go(0, adj, ways, prod, -1);
  std::cout << ways[0] << '\n';
}

int main() {
  return common::run_program("tree_count_brute", [] {
    int tests = 1;
    if (multitest) {
      tests = common::read_int("number of instances");
      if (tests <= 0) return 0;
    }
    for (int t = 0; t < tests; ++t) solve();
    return 0;
  });
}
