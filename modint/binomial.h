#pragma once
// Tables of residues: factorials, inverse factorials and inverses (Binomial), and the first
// powers of one residue (mkpow).

#include <cstddef>
#include <vector>

#include "modint/lazy_montgomery_modint.h"

// Three tables of equal length L >= 1 over the indices 0..L-1: fact[i] = i!, inv_fact[i] =
// (i!)^-1 and inv[i] = i^-1, where inv[0] holds 1. The values hold for indices below the
// modulus; from the modulus on, fact and the inverse tables are zero. The tables are destroyed
// in reverse order: inv, inv_fact, fact.
template <class T>
class Binomial {
 public:
  std::vector<T> fact;
  std::vector<T> inv_fact;
  std::vector<T> inv;

  // Covers the indices 0..n, and at least index 0: every n <= 0 leaves one entry per table.
  // The growth takes a single inverse, of fact[n], and derives every other inverse from it.
  explicit Binomial(int n) : fact(1, T(1)), inv_fact(1, T(1)), inv(1, T(1)) {
    const long long m = static_cast<long long>(fact.size());
    if (static_cast<long long>(n) + 1 <= m) return;
    const std::size_t length = static_cast<std::size_t>(n) + 1;
    fact.resize(length);
    inv_fact.resize(length);
    inv.resize(length);
    for (long long i = m; i <= n; ++i) fact[i] = fact[i - 1] * T(i);
    inv_fact[n] = fact[n].inverse();
    inv[n] = inv_fact[n] * fact[n - 1];
    for (long long i = n - 1; i >= m; --i) {
      inv_fact[i] = inv_fact[i + 1] * T(i + 1);
      inv[i] = inv_fact[i] * fact[i - 1];
    }
  }
};

// The powers a^0, a^1, ..., a^n, each the previous one times a. For n = -1 there is no room for
// the leading 1 and the vector is empty; for n <= -2 the length n + 1 is no vector's, and
// creating the vector throws std::length_error.
inline std::vector<LazyMontgomeryModInt<1000000007>> mkpow(LazyMontgomeryModInt<1000000007> a,
                                                           int n) {
  using T = LazyMontgomeryModInt<1000000007>;
  if (n == -1) return {};
  std::vector<T> powers(static_cast<std::size_t>(static_cast<long long>(n) + 1));
  powers[0] = T(1);
  for (long long i = 1; i <= n; ++i) powers[i] = powers[i - 1] * a;
  return powers;
}
