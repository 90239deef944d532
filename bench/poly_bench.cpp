// Polynomial products modulo 1000000007: the product of two random polynomials of n coefficients,
// and the coefficients 0..k of a product of m linear factors, all different (the worst case:
// nothing groups into powers) or all equal (a star's leaves), beside the knapsack over the same
// factors that tree_count_bounded runs for a vertex of m children with stars of up to k.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "poly/polynomial.h"

namespace {

constexpr long long mod = poly::modulus;

std::vector<poly::linear_factor> random_factors(std::size_t m, bool all_equal) {
  std::mt19937_64 rng(1);
  std::vector<poly::linear_factor> factors(m);
  for (auto& [a, b] : factors) {
    a = all_equal ? 1 : static_cast<std::uint32_t>(rng() % mod);
    b = all_equal ? 1 : static_cast<std::uint32_t>(rng() % mod);
  }
  return factors;
}

void BM_Multiply(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::mt19937_64 rng(2);
  poly::polynomial a(n), b(n);
  for (std::size_t i = 0; i < n; ++i) {
    a[i] = poly::residue(static_cast<std::int64_t>(rng() % mod));
    b[i] = poly::residue(static_cast<std::int64_t>(rng() % mod));
  }
  for (auto _ : state) benchmark::DoNotOptimize(poly::multiply(a, b));
}
BENCHMARK(BM_Multiply)->RangeMultiplier(16)->Range(1 << 6, 1 << 18)->Unit(benchmark::kMillisecond);

// Arguments: m factors, coefficients 0..k, all factors equal (1) or all different (0).
void BM_LinearProduct(benchmark::State& state) {
  const auto m = static_cast<std::size_t>(state.range(0));
  const auto k = static_cast<std::size_t>(state.range(1));
  const auto factors = random_factors(m, state.range(2) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(poly::linear_product(factors, k + 1));
}

// The knapsack of tree_count_bounded over the same factors: f[j] for j up to min(m, k).
void BM_Knapsack(benchmark::State& state) {
  const auto m = static_cast<std::size_t>(state.range(0));
  const auto top = std::min(m, static_cast<std::size_t>(state.range(1)));
  const auto factors = random_factors(m, state.range(2) != 0);
  for (auto _ : state) {
    std::vector<long long> f(top + 1, 0);
    f[0] = 1;
    for (std::size_t i = 1; i <= m; ++i) {
      const long long d = factors[i - 1].first, first = factors[i - 1].second;
      for (std::size_t j = std::min(i, top); j >= 1; --j)
        f[j] = (f[j] * d + f[j - 1] * first) % mod;
      f[0] = f[0] * d % mod;
    }
    benchmark::DoNotOptimize(f.data());
  }
}

void shapes(benchmark::internal::Benchmark* b) {
  for (int equal : {0, 1}) {
    for (auto [m, k] : {std::pair{4096, 64},
                        {4096, 257},
                        {4096, 2048},
                        {65536, 257},
                        {65536, 2048},
                        {65536, 32768}}) {
      b->Args({m, k, equal});
    }
  }
  b->ArgNames({"m", "k", "equal"})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Knapsack)->Apply(shapes);
BENCHMARK(BM_LinearProduct)->Apply(shapes);
// The product alone where the knapsack would take minutes.
BENCHMARK(BM_LinearProduct)
    ->Args({500000, 250000, 0})
    ->Args({500000, 250000, 1})
    ->ArgNames({"m", "k", "equal"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
