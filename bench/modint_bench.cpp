// Chains of multiply-adds x = x * a + b modulo 1000000007: in lazily reduced Montgomery residues,
// and in signed 64-bit integers reduced by the remainder after every product and every sum, the
// way the other tree counters reduce, once with the modulus known to the compiler and once with
// a modulus it cannot see. One chain measures the latency of a step; four independent chains
// interleaved show the throughput.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "modint/lazy_montgomery_modint.h"

namespace {

using mint = LazyMontgomeryModInt<1000000007>;
constexpr long long mod = 1000000007;
constexpr int steps = 4096;  // per chain and iteration

// The factors and summands of the chains, residues in [0, mod).
struct operands {
  std::vector<long long> a, b;
  operands() {
    std::mt19937_64 rng(1);
    for (int i = 0; i < steps; ++i) {
      a.push_back(static_cast<long long>(rng() % mod));
      b.push_back(static_cast<long long>(rng() % mod));
    }
  }
};

const operands& plain_operands() {
  static const operands o;
  return o;
}

template <int chains>
void BM_MontgomeryChain(benchmark::State& state) {
  std::vector<mint> a, b;
  for (long long x : plain_operands().a) a.push_back(x);
  for (long long x : plain_operands().b) b.push_back(x);
  std::array<mint, chains> x;
  for (int c = 0; c < chains; ++c) x[c] = mint(c + 1);
  for (auto _ : state) {
    for (int i = 0; i < steps; ++i) {
      for (int c = 0; c < chains; ++c) x[c] = x[c] * a[i] + b[(i + c) % steps];
    }
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations() * steps * chains);
}

// hidden_modulus: the divisor is a value the compiler cannot see, so every remainder divides.
template <int chains, bool hidden_modulus>
void BM_RemainderChain(benchmark::State& state) {
  const std::vector<long long>& a = plain_operands().a;
  const std::vector<long long>& b = plain_operands().b;
  long long divisor = mod;
  if constexpr (hidden_modulus) benchmark::DoNotOptimize(divisor);
  std::array<long long, chains> x;
  for (int c = 0; c < chains; ++c) x[c] = c + 1;
  for (auto _ : state) {
    for (int i = 0; i < steps; ++i) {
      for (int c = 0; c < chains; ++c) {
        x[c] = (x[c] * a[i] % divisor + b[(i + c) % steps]) % divisor;
      }
    }
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations() * steps * chains);
}

BENCHMARK(BM_MontgomeryChain<1>);
BENCHMARK(BM_RemainderChain<1, false>);
BENCHMARK(BM_RemainderChain<1, true>);
BENCHMARK(BM_MontgomeryChain<4>);
BENCHMARK(BM_RemainderChain<4, false>);
BENCHMARK(BM_RemainderChain<4, true>);

}  // namespace
