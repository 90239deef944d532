#pragma once
// Polynomials over the residues modulo 1000000007: the product of two polynomials, by the
// schoolbook rule when one of them is short and otherwise by number-theoretic transforms modulo
// three primes whose results are recombined, and the product of many linear factors a + b x, in
// which equal factors become one power with binomial coefficients and the powers are taken in
// one at a time (short products) or multiplied pairwise, the two shortest first (long ones).
// Every product may be truncated to its first `limit` coefficients.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <span>
#include <utility>
#include <vector>

#include "modint/binomial.h"
#include "modint/lazy_montgomery_modint.h"

namespace poly {

constexpr std::uint32_t modulus = 1000000007;
using residue = LazyMontgomeryModInt<modulus>;
// Coefficient i belongs to x^i; the empty vector is the zero polynomial.
using polynomial = std::vector<residue>;
// The factor a + b x, as the values a and b in [0, modulus).
using linear_factor = std::pair<std::uint32_t, std::uint32_t>;

// A product whose shorter operand has fewer coefficients than this is formed by the schoolbook
// rule: below it, three transforms per prime cost more than the direct sums (measured: equal
// at 128 by 128 coefficients, the schoolbook rule 1.7 times faster at 96 by 96).
constexpr std::size_t schoolbook_below = 128;

// A product of linear factors truncated to fewer coefficients than this takes its powers in one
// at a time by the schoolbook rule, a single factor in place; a longer one multiplies them
// pairwise, the two shortest first, so that the transforms carry the long products. Where all
// factors differ the two ways cost the same at about this length.
constexpr std::size_t one_at_a_time_below = 1024;

// The longest transform. 2^23 divides q - 1 for each of the three primes below; a longer product
// is split into products that fit.
constexpr std::size_t longest_transform = std::size_t{1} << 23;

namespace detail {

using std::size_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

// The number of coefficients of a times b that are kept.
inline size_t product_length(size_t a, size_t b, size_t limit) {
  return a == 0 || b == 0 ? 0 : std::min(limit, a + b - 1);
}

// The product of a and b truncated to `limit` coefficients, term by term.
inline polynomial schoolbook(std::span<const residue> a, std::span<const residue> b, size_t limit) {
  const size_t length = product_length(a.size(), b.size(), limit);
  polynomial c(length);
  for (size_t i = 0; i < a.size() && i < length; ++i) {
    const size_t last = std::min(b.size(), length - i);
    for (size_t j = 0; j < last; ++j) c[i + j] += a[i] * b[j];
  }
  return c;
}

// Transforms of length n (a power of two, n | q - 1) modulo the prime q, of which `generator`
// is a primitive root. The tables of roots grow to the longest transform asked for and are
// shared by all shorter ones.
template <u32 q, u32 generator>
struct transform_prime {
  using T = LazyMontgomeryModInt<q>;

  // roots[h + j] = w^j for j < h, where w is a primitive 2h-th root of unity, for every power of
  // two h below the table's length; inverse_roots the same with the inverse of w.
  std::vector<T> roots, inverse_roots;

  void cover(size_t n) {
    const size_t have = roots.size();
    if (n <= have) return;
    roots.resize(n);
    inverse_roots.resize(n);
    for (size_t h = std::max<size_t>(have, 1); h < n; h *= 2) {
      const T w = T(generator).pow((q - 1) / (2 * h)), w_inverse = w.inverse();
      roots[h] = inverse_roots[h] = T(1);
      for (size_t j = 1; j < h; ++j) {
        roots[h + j] = roots[h + j - 1] * w;
        inverse_roots[h + j] = inverse_roots[h + j - 1] * w_inverse;
      }
    }
  }

  // Decimation in frequency: coefficients in natural order in, values in bit-reversed order out.
  void forward(std::vector<T>& a) const {
    const size_t n = a.size();
    for (size_t h = n / 2; h >= 1; h /= 2) {
      for (size_t s = 0; s < n; s += 2 * h) {
        for (size_t j = 0; j < h; ++j) {
          const T u = a[s + j], v = a[s + j + h];
          a[s + j] = u + v;
          a[s + j + h] = (u - v) * roots[h + j];
        }
      }
    }
  }

  // Decimation in time with the inverse roots: undoes `forward` up to the factor n.
  void backward(std::vector<T>& a) const {
    const size_t n = a.size();
    for (size_t h = 1; h < n; h *= 2) {
      for (size_t s = 0; s < n; s += 2 * h) {
        for (size_t j = 0; j < h; ++j) {
          const T u = a[s + j], v = a[s + j + h] * inverse_roots[h + j];
          a[s + j] = u + v;
          a[s + j + h] = u - v;
        }
      }
    }
  }

  // The first `length` coefficients of the product of a and b (values in [0, modulus)) modulo
  // q, by cyclic convolution of length n >= a.size() + b.size() - 1, so nothing wraps around.
  std::vector<u32> convolve(const std::vector<u32>& a, const std::vector<u32>& b, size_t n,
                            size_t length) {
    cover(n);
    std::vector<T> fa(n), fb(n);
    for (size_t i = 0; i < a.size(); ++i) fa[i] = T(a[i]);
    for (size_t i = 0; i < b.size(); ++i) fb[i] = T(b[i]);
    forward(fa);
    forward(fb);
    const T inverse_n = T(static_cast<std::int64_t>(n)).inverse();
    for (size_t i = 0; i < n; ++i) fa[i] = fa[i] * fb[i] * inverse_n;
    fb = {};
    backward(fa);
    std::vector<u32> c(length);
    for (size_t i = 0; i < length; ++i) c[i] = fa[i].val();
    return c;
  }
};

constexpr u64 q1 = 998244353, q2 = 754974721, q3 = 469762049;

// The root tables of the three primes, kept for the products of one computation.
struct transforms {
  transform_prime<q1, 3> prime_1;   // q1 = 119 * 2^23 + 1
  transform_prime<q2, 11> prime_2;  // q2 = 45 * 2^24 + 1
  transform_prime<q3, 3> prime_3;   // q3 = 7 * 2^26 + 1
};

constexpr u64 power_mod(u64 base, u64 e, u64 m) {
  u64 result = 1;
  for (base %= m; e > 0; e >>= 1, base = base * base % m) {
    if (e & 1) result = result * base % m;
  }
  return result;
}
constexpr u64 q1_inverse_mod_q2 = power_mod(q1, q2 - 2, q2);
constexpr u64 q1q2_inverse_mod_q3 = power_mod(q1 % q3 * (q2 % q3), q3 - 2, q3);
constexpr u64 q1q2_mod_p = q1 * q2 % modulus;

// A coefficient of the integer product of two polynomials with values below 2^30 and at most
// 2^23 terms each is below 2^23 * 2^60 = 2^83, under q1 q2 q3 (about 2^88.2): its residues modulo
// the three primes determine it.
static_assert(q1 * q2 < (u64{1} << 63));
static_assert(longest_transform <= (u64{1} << 23));

// The integer x with x = r1 (mod q1), r2 (mod q2), r3 (mod q3) and 0 <= x < q1 q2 q3, modulo
// `modulus`, by mixed-radix digits: x = r1 + q1 t1 + q1 q2 t2 with t1 < q2 and t2 < q3.
inline residue recombine(u64 r1, u64 r2, u64 r3) {
  const u64 t1 = (r2 + q2 - r1 % q2) % q2 * q1_inverse_mod_q2 % q2;  // factors below 2^30
  const u64 low = r1 + q1 * t1;                                      // below q1 q2 < 2^60
  const u64 t2 = (r3 + q3 - low % q3) % q3 * q1q2_inverse_mod_q3 % q3;
  return residue(static_cast<std::int64_t>((low % modulus + q1q2_mod_p * t2) % modulus));
}

inline polynomial by_transforms(std::span<const residue> a, std::span<const residue> b,
                                size_t limit, transforms& tables) {
  const size_t length = product_length(a.size(), b.size(), limit);
  const size_t n = std::bit_ceil(a.size() + b.size() - 1);
  std::vector<u32> va(a.size()), vb(b.size());
  for (size_t i = 0; i < a.size(); ++i) va[i] = a[i].val();
  for (size_t i = 0; i < b.size(); ++i) vb[i] = b[i].val();
  const std::vector<u32> c1 = tables.prime_1.convolve(va, vb, n, length);
  const std::vector<u32> c2 = tables.prime_2.convolve(va, vb, n, length);
  const std::vector<u32> c3 = tables.prime_3.convolve(va, vb, n, length);
  polynomial c(length);
  for (size_t i = 0; i < length; ++i) c[i] = recombine(c1[i], c2[i], c3[i]);
  return c;
}

// The product of a and b truncated to `limit` coefficients, with transforms of at most
// `transform` points: a product that needs more is split at the middle of its longer operand.
inline polynomial multiply(std::span<const residue> a, std::span<const residue> b, size_t limit,
                           size_t transform, transforms& tables) {
  a = a.first(std::min(a.size(), limit));
  b = b.first(std::min(b.size(), limit));
  if (a.size() < b.size()) std::swap(a, b);
  if (b.size() < schoolbook_below) return schoolbook(a, b, limit);
  if (a.size() + b.size() - 1 <= transform) return by_transforms(a, b, limit, tables);
  const size_t half = a.size() / 2;
  polynomial c = multiply(a.first(half), b, limit, transform, tables);
  const polynomial high = multiply(a.subspan(half), b, limit - half, transform, tables);
  c.resize(product_length(a.size(), b.size(), limit));
  for (size_t i = 0; i < high.size(); ++i) c[half + i] += high[i];
  return c;
}

// c times a + b x, in place, truncated to `limit` coefficients (c not empty, limit >= 1). The
// words of a and b are brought below p, so that each new coefficient is one reduction of a sum
// of two word products below 2 (2p p) = 4p^2 < p 2^32.
inline void multiply_by_linear(polynomial& c, linear_factor factor, size_t limit) {
  const auto below_p = [](residue r) { return u64{r.word >= modulus ? r.word - modulus : r.word}; };
  const u64 a = below_p(residue(factor.first)), b = below_p(residue(factor.second));
  if (c.size() < limit) c.push_back(residue(0));
  for (size_t j = c.size() - 1; j >= 1; --j) {
    c[j].word = residue::reduce(c[j].word * a + c[j - 1].word * b);
  }
  c[0].word = residue::reduce(c[0].word * a);
}

// (a + b x)^count truncated to `limit` coefficients: C(count, j) a^(count - j) b^j for j up to
// min(count, limit - 1). `binomial` covers count.
inline polynomial linear_power(linear_factor factor, u32 count, size_t limit,
                               const Binomial<residue>& binomial) {
  const size_t top = std::min<size_t>(count, limit - 1);
  const residue a(factor.first), b(factor.second);
  polynomial c(top + 1);
  residue b_power(1);
  for (size_t j = 0; j <= top; ++j, b_power *= b) c[j] = b_power * binomial.inv_fact[j];
  residue a_power = a.pow(count - top) * binomial.fact[count];
  for (size_t j = top + 1; j-- > 0; a_power *= a) c[j] *= a_power * binomial.inv_fact[count - j];
  return c;
}

}  // namespace detail

// The product of a and b, truncated to its first `limit` coefficients.
inline polynomial multiply(const polynomial& a, const polynomial& b, std::size_t limit = SIZE_MAX) {
  detail::transforms tables;
  return detail::multiply(a, b, limit, longest_transform, tables);
}

// The same product by the schoolbook rule alone, the reference for the faster one.
inline polynomial multiply_schoolbook(const polynomial& a, const polynomial& b,
                                      std::size_t limit = SIZE_MAX) {
  return detail::schoolbook(a, b, limit);
}

// The product of the factors a_i + b_i x, truncated to its first `limit` coefficients. Equal
// factors are grouped into powers (at most 2^29 factors to a power, so that the factorials stay
// below the modulus). Extra memory is linear in the number of factors.
inline polynomial linear_product(std::vector<linear_factor> factors, std::size_t limit) {
  if (limit == 0) return {};
  constexpr std::uint32_t largest_power = std::uint32_t{1} << 29;
  std::sort(factors.begin(), factors.end());
  std::vector<std::pair<linear_factor, std::uint32_t>> powers;
  std::uint32_t largest = 0;
  for (std::size_t i = 0; i < factors.size();) {
    std::size_t j = i + 1;
    while (j < factors.size() && factors[j] == factors[i] && j - i < largest_power) ++j;
    powers.push_back({factors[i], static_cast<std::uint32_t>(j - i)});
    largest = std::max(largest, static_cast<std::uint32_t>(j - i));
    i = j;
  }
  factors = {};

  const Binomial<residue> binomial(static_cast<int>(largest));
  if (limit < one_at_a_time_below) {
    polynomial c(1, residue(1));
    for (const auto& [factor, count] : powers) {
      if (count == 1) {
        detail::multiply_by_linear(c, factor, limit);
      } else {
        c = detail::schoolbook(c, detail::linear_power(factor, count, limit, binomial), limit);
      }
    }
    return c;
  }
  std::vector<polynomial> pool;
  for (const auto& [factor, count] : powers) {
    pool.push_back(detail::linear_power(factor, count, limit, binomial));
  }
  powers = {};
  if (pool.empty()) return polynomial(1, residue(1));

  detail::transforms tables;
  using entry = std::pair<std::size_t, std::size_t>;  // (length, index in pool)
  std::priority_queue<entry, std::vector<entry>, std::greater<>> shortest;
  for (std::size_t i = 0; i < pool.size(); ++i) shortest.push({pool[i].size(), i});
  while (shortest.size() > 1) {
    const std::size_t x = shortest.top().second;
    shortest.pop();
    const std::size_t y = shortest.top().second;
    shortest.pop();
    pool[x] = detail::multiply(pool[x], pool[y], limit, longest_transform, tables);
    pool[y] = {};
    shortest.push({pool[x].size(), x});
  }
  return std::move(pool[shortest.top().second]);
}

}  // namespace poly
