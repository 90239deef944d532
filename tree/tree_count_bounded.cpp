// Counts, modulo 1000000007, the sets of pairwise vertex-disjoint stars of a rooted tree, where a
// star is a vertex (its centre) together with between 2 and K - 1 of its children.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/run_program.h"
#include "poly/polynomial.h"
#include "tree/frame.h"

// The largest number of children that a star may take: K - 1. A K of 1 or less allows no star,
// and is held as 0 so that K - 1 never leaves the int range.
int k;

// Which way the stars of a vertex with m >= 2 children are counted: 0 chooses by cost, 1 always
// takes the knapsack and 2 never does. This program chooses by cost; test builds force a way.
#ifndef TREE_COUNT_BOUNDED_WAY
#define TREE_COUNT_BOUNDED_WAY 0
#endif
constexpr int way = TREE_COUNT_BOUNDED_WAY;

// The knapsack costs m * min(m, k) products; it is taken while min(m, k) is at most this, so at
// most this many products per child, and the knapsacks of all vertices together stay within
// that many products per vertex of the tree. Measured where all the children's factors differ,
// the product's worst case, the product is no faster up to here: it spends about as much per
// coefficient, and sorts the factors besides. Above it, it is at most about 1.3 times slower
// there, and far faster where many factors are equal or k is close to m.
constexpr long long knapsack_width = 256;

// With D_i = dp_full(c_i) and F_i = dp[c_i].first for the children c_1..c_m of a vertex, its
// stars are counted by the coefficients of x^2..x^k of P(x) = prod (D_i + F_i x): the
// coefficient of x^j sums, over the sets S of exactly j children, the product of F over S (lower
// vertices of the star, not centres themselves) times the product of D over the others.
//
// The knapsack forms those coefficients child by child in list order: after the first i
// children, f[j] is the coefficient of x^j in the product of their factors. j runs downwards, so
// that f[j - 1] still excludes child i when f[j] takes it in. A star takes at most m children,
// so f stops at min(m, k): the entries past m would stay zero. f and F hold residues below mod
// and D is below 2 * mod, so each sum of two products stays below 3 * mod^2 < 2^62.
long long stars_by_knapsack(const std::vector<int>& kids) {
  const int m = static_cast<int>(kids.size());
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
  long long stars = 0;
  for (int j = 2; j <= top; ++j) stars = (stars + f[j]) % mod;
  return stars;
}

// The same sum from P(1) = prod (D_i + F_i), P_0 = prod D_i and P_1 = sum F_i prod_{l != i} D_l,
// which take O(m): for k >= m it is P(1) - P_0 - P_1. Otherwise the coefficients are taken from
// a product of the factors truncated after x^k; when more than half of them would be needed,
// the top ones P_(k+1)..P_m are taken instead, as the low coefficients of the reversed product
// prod (F_i + D_i x), and subtracted from P(1) - P_0 - P_1. Either way the truncated product
// keeps min(k, m - k - 1) + 1 coefficients. Every value here is a residue below mod, so each
// product stays below 2^60 and each sum of two products below 2^61.
long long stars_by_product(const std::vector<int>& kids) {
  const long long m = static_cast<long long>(kids.size());
  if (k < 2) return 0;
  long long all = 1, p0 = 1, p1 = 0;
  for (int c : kids) {
    const long long d = dp_full(c) % mod, first = dp[c].first;
    p1 = (p1 * d + p0 * first) % mod;
    p0 = p0 * d % mod;
    all = all * ((d + first) % mod) % mod;
  }
  const long long from_two = (all + 2 * mod - p0 - p1) % mod;  // P_2 + ... + P_m
  if (k >= m) return from_two;

  const long long top = m - k - 1;  // P_(k+1)..P_m are the top + 1 highest coefficients
  const bool reversed = top < k;
  std::vector<poly::linear_factor> factors;
  factors.reserve(kids.size());
  for (int c : kids) {
    const auto d = static_cast<std::uint32_t>(dp_full(c) % mod);
    const auto first = static_cast<std::uint32_t>(dp[c].first);
    factors.push_back(reversed ? poly::linear_factor{first, d} : poly::linear_factor{d, first});
  }
  const poly::polynomial low =
      poly::linear_product(std::move(factors), static_cast<std::size_t>(reversed ? top : k) + 1);
  long long sum = 0;
  for (std::size_t j = reversed ? 0 : 2; j < low.size(); ++j) sum = (sum + low[j].val()) % mod;
  return reversed ? (from_two + mod - sum) % mod : sum;
}

void dfs(int v) {
  dp[v].first = 1;
  for (int c : g[v]) {
    dfs(c);
    dp[v].first = dp[v].first * dp_full(c) % mod;
  }
  const std::vector<int>& kids = g[v];
  const long long m = static_cast<long long>(kids.size());
  if (m < 2) return;
  const bool knapsack = way == 1 || (way == 0 && std::min<long long>(m, k) <= knapsack_width);
  dp[v].second = knapsack ? stars_by_knapsack(kids) : stars_by_product(kids);
}

int main() {
  return common::run_program("tree_count_bounded",
                             [] { return frame_main(k, [] { k = std::max(k, 1) - 1; }); });
}
