#pragma once
// The frame of the child-list counters: the children lists g, the per-vertex counts dp, and the
// body of main, which reads the instance, counts from the root with the program's dfs and writes
// the answer line. The streams keep their default set-up (synchronised with C stdio, input tied
// to output); the answer leaves the output buffer when the streams are torn down at exit.

#include <iostream>
#include <utility>
#include <vector>

#include "common/checked_reader.h"

constexpr long long mod = 1000000007;

// g[u]: the children of u (0-based), in increasing vertex number, the order of the input.
inline std::vector<std::vector<int>> g;
// dp[v].first: configurations of v's subtree with v not a centre; dp[v].second: with v a centre.
inline std::vector<std::pair<long long, long long>> dp;

// Fills dp for the subtree of v, each child before its parent; defined by each program.
void dfs(int v);

// All configurations of v's subtree, not reduced: below 2 * mod.
inline long long dp_full(int v) {
  return dp[v].first + dp[v].second;
}

// Reads n and K (into `K`), calls `after_header` if given, builds g, sizes dp, runs dfs(0)
// and writes the count. Returns the exit status.
inline int frame_main(int& K, void (*after_header)() = nullptr) {
  int n = 0;
  common::mcin(n, K);
  common::require_vertex_count(n);
  if (after_header != nullptr) after_header();
  g.resize(n);
  for (int i = 1; i < n; ++i) {
    const int p = common::read_parent(i + 1, n);
    g[p - 1].push_back(i);
  }
  dp.resize(n);
  dfs(0);
  std::cout << dp_full(0) % mod << '\n';
  return 0;
}
