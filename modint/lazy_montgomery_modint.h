#pragma once
// Residues modulo an odd p below 2^30, held as one 32-bit word in Montgomery form (radix 2^32)
// and reduced lazily: the word w of a residue x satisfies w = x * 2^32 (mod p) and stays in
// [0, 2p), so each residue has two admissible words, r and r + p. Products need no division, and
// sums and differences one conditional correction; only val() brings a value into [0, p).
//
// 4p < 2^32 keeps the sum of two words within 32 bits, makes the sign test of the addition
// exact and keeps every reduction within 64 bits, so an even or larger modulus is rejected at
// compile time. The inverse also needs p prime.

#include <cstdint>

template <std::uint32_t p>
requires(p % 2 == 1 && p < (std::uint32_t{1} << 30)) class LazyMontgomeryModInt {
  using u32 = std::uint32_t;
  using u64 = std::uint64_t;

  // p^-1 mod 2^32 by Newton's iteration: an odd p is its own inverse modulo 8, and every step
  // doubles the number of correct low bits (3, 6, 12, 24, 48).
  static constexpr u32 inverse_mod_2_32() {
    u32 x = p;
    for (int step = 0; step < 4; ++step) x *= 2 - p * x;
    return x;
  }

 public:
  // -p^-1 mod 2^32: p * neg_inv = -1 (mod 2^32).
  static constexpr u32 neg_inv = -inverse_mod_2_32();
  // 2^64 mod p: multiplying by it and reducing once takes a value into Montgomery form.
  static constexpr u32 r2 = static_cast<u32>(-u64{p} % p);
  // The word of the residue 1: 2^32 mod p.
  static constexpr u32 one_word = static_cast<u32>((u64{1} << 32) % p);
  // The bound of the lazy range.
  static constexpr u32 two_p = 2 * p;

  // The Montgomery form, in [0, 2p).
  u32 word = 0;

  // The residue 0, with the word 0.
  constexpr LazyMontgomeryModInt() = default;

  // The residue of x modulo p. Narrower integers convert to the signed 64-bit argument.
  constexpr LazyMontgomeryModInt(std::int64_t x)
      : word(reduce(static_cast<u64>(x % static_cast<std::int64_t>(p) + p) * r2)) {}

  // t * 2^-32 mod p, as a word below t / 2^32 + p, for t below p * 2^32.
  static constexpr u32 reduce(u64 t) {
    const u32 m = static_cast<u32>(t) * neg_inv;
    // The low half of the sum is zero by the choice of m; its carry reaches the high half.
    return static_cast<u32>((t + u64{m} * p) >> 32);
  }

  constexpr LazyMontgomeryModInt& operator+=(LazyMontgomeryModInt b) {
    const u32 s = word + b.word;  // below 4p
    const u32 d = s - two_p;      // wraps to 2^31 or more exactly when s < 2p
    word = static_cast<std::int32_t>(d) < 0 ? s : d;
    return *this;
  }

  constexpr LazyMontgomeryModInt& operator-=(LazyMontgomeryModInt b) {
    const u32 d = word - b.word;  // in (-2p, 2p) read as signed
    word = static_cast<std::int32_t>(d) < 0 ? d + two_p : d;
    return *this;
  }

  constexpr LazyMontgomeryModInt& operator*=(LazyMontgomeryModInt b) {
    word = reduce(u64{word} * b.word);  // the product is below 4p^2 < p * 2^32
    return *this;
  }

  friend constexpr LazyMontgomeryModInt operator+(LazyMontgomeryModInt a, LazyMontgomeryModInt b) {
    return a += b;
  }

  friend constexpr LazyMontgomeryModInt operator-(LazyMontgomeryModInt a, LazyMontgomeryModInt b) {
    return a -= b;
  }

  friend constexpr LazyMontgomeryModInt operator*(LazyMontgomeryModInt a, LazyMontgomeryModInt b) {
    return a *= b;
  }

  // This value raised to e, by square-and-multiply from the lowest bit of e up: one pass per
  // significant bit. e = 0 gives 1, also for the residue 0.
  constexpr LazyMontgomeryModInt pow(u64 e) const {
    LazyMontgomeryModInt result(1);
    LazyMontgomeryModInt base = *this;
    while (e > 0) {
      if (e & 1) result *= base;
      base *= base;
      e >>= 1;
    }
    return result;
  }

  // The multiplicative inverse for a prime p, by Fermat's little theorem; zero for zero.
  constexpr LazyMontgomeryModInt inverse() const { return pow(p - 2); }

  // The value in [0, p). Reducing a word below 2p gives at most p, and p exactly for the word p.
  constexpr u32 val() const {
    const u32 r = reduce(word);
    return r == p ? 0 : r;
  }
};
