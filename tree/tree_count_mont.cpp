// Counts, modulo 1000000007, the sets of pairwise vertex-disjoint cherries (a vertex with exactly
// two of its children) of a rooted tree. Each vertex folds in its children one at a time with a
// knapsack of three states (none, one or two of the children so far chosen as the lower vertices
// of a cherry), and every count is a lazily reduced Montgomery residue, so the count takes no
// division or remainder. The result is the same as tree_count_pairs'.

#include <iostream>
#include <vector>

#include "common/checked_reader.h"
#include "common/run_program.h"
#include "modint/binomial.h"
#include "modint/lazy_montgomery_modint.h"

using mint = LazyMontgomeryModInt<1000000007>;

// Factorial tables of the arithmetic module, built at start-up; the count does not read them.
Binomial<mint> C(0);

int main() {
  return common::run_program("tree_count_mont", [] {
    // Reading never flushes the output, and the streams buffer apart from C stdio.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);

    int n = 0;
    int K = 0;  // read, and not used: every cherry has exactly two children
    common::mcin(n, K);
    common::require_vertex_count(n);
    // par[i]: the parent of i (0-based); children[u]: the children of u in increasing number.
    // The larger table comes first, so that an n too large to hold fails at once, before the
    // smaller one has been filled.
    std::vector<std::vector<int>> children(n);
    std::vector<int> par(n, 0);
    for (int i = 1; i < n; ++i) {
      par[i] = common::read_parent(i + 1, n);
      par[i] -= 1;
      children[par[i]].push_back(i);
    }

    // ways[v]: all configurations of v's subtree; prod[v]: those with v not a centre, the
    // product of ways over v's children. After the first t children of v are folded in,
    // pick[v][i] sums, over the sets S of exactly i of them, the product of prod over S and of
    // ways over the other t - i.
    std::vector<mint> ways(n);
    std::vector<mint> prod(n);
    std::vector<std::vector<mint>> pick(n, std::vector<mint>(3));

    auto visit = [&pick, &prod, &children, &ways](auto&& self, int v) -> void {
      pick[v][0] = 1;
      prod[v] = 1;
      for (int c : children[v]) {
        self(self, c);
        prod[v] *= ways[c];
        // i runs downwards, and the sum into i + 1 comes before the product of i, so that every
        // term reads the states from before c. A third chosen child is never formed.
        for (int i = 2; i >= 0; --i) {
          if (i != 2) pick[v][i + 1] += pick[v][i] * prod[c];
          pick[v][i] *= ways[c];
        }
      }
      ways[v] = prod[v] + pick[v][2];
    };
    visit(visit, 0);

    std::cout << static_cast<unsigned long>(ways[0].val()) << '\n';
    return 0;
  });
}
