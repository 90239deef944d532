// Counts, modulo 1000000007, the sets of pairwise vertex-disjoint cherries (a vertex with exactly
// two of its children) of a rooted tree, in time linear in the number of vertices.

#include "common/run_program.h"
#include "tree/frame.h"

#ifdef TREE_COUNT_PAIRS_SLOW_SPIDERS
// Tests only: time that grows with the square of the number of v's children that have exactly
// one child themselves (the legs of a spider centred at v), of which no predefined shape has
// more than a few below one vertex: a million steps per pair of legs.
void slow_spider(int v) {
  long long legs = 0;
  for (int c : g[v]) legs += g[c].size() == 1 ? 1 : 0;
  volatile long long sink = 0;
  for (long long i = 0; i < legs * (legs - 1) / 2 * 1000000; ++i) sink = sink + i;
}
#endif

#ifdef TREE_COUNT_PAIRS_SQUARE_OF
// Tests only: besides the count, work linear in the vertices (a few thousand steps each) and
// quadratic in the children of one vertex that have exactly TREE_COUNT_PAIRS_SQUARE_OF children
// themselves: TREE_COUNT_PAIRS_PAIR_STEPS steps per pair of them. With 1 they are the legs of a
// spider, which no predefined shape has more than a few of below one vertex; with 0 they are
// leaves, of which a star has most.
void square_work(int v) {
  long long counted = 0;
  for (int c : g[v]) counted += g[c].size() == TREE_COUNT_PAIRS_SQUARE_OF ? 1 : 0;
  volatile long long sink = 0;
  const long long steps = 500 + counted * (counted - 1) / 2 * TREE_COUNT_PAIRS_PAIR_STEPS;
  for (long long i = 0; i < steps; ++i) sink = sink + i;
}
#endif

// dp[v].second sums, over all pairs i < j of children, F_i * F_j * (product of D over the other
// children), where F = dp[c].first and D = dp_full(c). A suffix-product table and one sweep from
// left to right form that sum without enumerating the pairs.
void dfs(int v) {
  dp[v].first = 1;
  for (int c : g[v]) {
    dfs(c);
    dp[v].first = dp[v].first * dp_full(c) % mod;
  }
#ifdef TREE_COUNT_PAIRS_SLOW_SPIDERS
  slow_spider(v);
#endif
#ifdef TREE_COUNT_PAIRS_SQUARE_OF
  square_work(v);
#endif
  dp[v].second = 0;
  const std::vector<int>& kids = g[v];
  const int m = static_cast<int>(kids.size());
  if (m < 2) return;

  // suf[i]: the product of D over children i..m-1; suf[m] = 1.
  std::vector<long long> suf(m + 1, 1);
  for (int i = m - 1; i >= 0; --i) suf[i] = dp_full(kids[i]) * suf[i + 1] % mod;

  // At the start of step j, a sums over i < j of F_i times the product of D over the other
  // children before j; w is the product of D over the children before j - 1 ... j - 1.
  long long a = dp[kids[0]].first;
  long long w = 1;
  long long s = 0;
  for (int j = 1; j < m; ++j) {
    const long long f_j = dp[kids[j]].first;
    const long long t = a * f_j % mod * suf[j + 1] % mod;
    s = (s + t) % mod;
    dp[v].second = s;
    w = w * dp_full(kids[j - 1]) % mod;
    a = (a * dp_full(kids[j]) + f_j * w) % mod;
  }
}

int main() {
  return common::run_program("tree_count_pairs", [] {
    int K = 0;  // read, and not used: every cherry has exactly two children
    return frame_main(K);
  });
}
