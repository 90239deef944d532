// Counts, modulo 1000000007, the sets of pairwise vertex-disjoint stars of a rooted tree, where a
// star is a vertex (its centre) together with between 2 and K - 1 of its children.

#include <algorithm>

#include "common/run_program.h"
#include "tree/frame.h"

// The largest number of children that a star may take: K - 1. A K of 1 or less allows no star,
// and is held as 0 so that K - 1 never leaves the int range.
int k;

// For a vertex with m >= 2 children, a knapsack over the children in list order: after the
// first i children, f[j] sums, over the sets S of exactly j of them, the product of F over S
// (lower vertices of the star, not centres themselves) times the product of D over the others.
// j runs downwards, so that f[j - 1] still excludes child i when f[j] takes it in. A star takes
// at most m children, so f stops at min(m, k): the entries past m would stay zero.
void dfs(int v) {
  dp[v].first = 1;
  for (int c : g[v]) {
    dfs(c);
    dp[v].first = dp[v].first * dp_full(c) % mod;
  }
  const std::vector<int>& kids = g[v];
  const int m = static_cast<int>(kids.size());
  if (m < 2) return;

  const int top = std::min(m, k);
  std::vector<long long> f(top + 1, 0);
  f[0] = 1;
  for (int i = 1; i <= m; ++i) {
    const int c = kids[i - 1];
    const long long d = dp_full(c);
    const long long first = dp[c].first;
    for (int j = std::min(i, top); j >= 1; --j) f[j] = (f[j] * d + f[j - 1] * first) % mod;
    f[0] = f[0] * d % mod;
  }
  for (int j = 2; j <= top; ++j) dp[v].second = (dp[v].second + f[j]) % mod;
}

int main() {
  return common::run_program("tree_count_bounded",
                             [] { return frame_main(k, [] { k = std::max(k, 1) - 1; }); });
}
