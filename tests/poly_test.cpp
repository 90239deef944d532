// Polynomial products modulo 1000000007 against the schoolbook product: random operands of the
// lengths where the methods change (empty, 1, 2, around the schoolbook bound and around powers
// of two), extreme coefficients, truncation, products split to fit a shorter transform, and
// products of linear factors with many equal ones against multiplying them in one at a time.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "poly/polynomial.h"

namespace {

using poly::linear_factor;
using poly::polynomial;
using poly::residue;
constexpr std::uint32_t p = poly::modulus;

std::vector<std::uint32_t> values(const polynomial& a) {
  std::vector<std::uint32_t> v;
  for (residue r : a) v.push_back(r.val());
  return v;
}

// Coefficients of one kind: uniform, all p - 1, all 0, or a mix of 0, 1 and p - 1.
enum class fill { uniform, top, zero, mixed };

polynomial random_polynomial(std::size_t length, fill kind, std::mt19937_64& rng) {
  polynomial a(length);
  for (residue& r : a) {
    switch (kind) {
      case fill::uniform:
        r = residue(static_cast<std::int64_t>(rng() % p));
        break;
      case fill::top:
        r = residue(p - 1);
        break;
      case fill::zero:
        r = residue(0);
        break;
      case fill::mixed:
        r = residue(rng() % 4 == 0 ? 0 : rng() % 2 ? p - 1 : 1);
        break;
    }
  }
  return a;
}

// Lengths at which the way of multiplying changes.
std::vector<std::size_t> interesting_lengths() {
  std::set<std::size_t> lengths = {0, 1, 2, 3};
  for (std::size_t t : {poly::schoolbook_below, std::size_t{64}, std::size_t{128}, std::size_t{256},
                        std::size_t{1024}}) {
    for (std::size_t d : {t - 1, t, t + 1}) lengths.insert(d);
  }
  return {lengths.begin(), lengths.end()};
}

TEST(Polynomial, ProductsAgreeWithTheSchoolbookProduct) {
  std::mt19937_64 rng(7);
  const std::vector<std::size_t> lengths = interesting_lengths();
  for (std::size_t la : lengths) {
    for (std::size_t lb : lengths) {
      for (fill kind : {fill::uniform, fill::top, fill::mixed}) {
        const polynomial a = random_polynomial(la, kind, rng);
        const polynomial b = random_polynomial(lb, kind == fill::mixed ? fill::top : kind, rng);
        SCOPED_TRACE(std::to_string(la) + " x " + std::to_string(lb));
        const auto expected = values(poly::multiply_schoolbook(a, b));
        ASSERT_EQ(values(poly::multiply(a, b)), expected);
        ASSERT_EQ(expected.size(), la == 0 || lb == 0 ? 0 : la + lb - 1);
      }
    }
  }
}

// p - 1 in every coefficient gives the largest integer products that the three primes must
// recover: coefficient j of the square of n such coefficients is min(j + 1, 2n - 1 - j) (p-1)^2.
TEST(Polynomial, LargestCoefficientsAreRecoveredExactly) {
  for (std::size_t n : {std::size_t{4096}, std::size_t{65536}}) {
    const polynomial a(n, residue(p - 1));
    const auto c = values(poly::multiply(a, a));
    ASSERT_EQ(c.size(), 2 * n - 1);
    for (std::size_t j = 0; j < c.size(); j += 997) {
      const std::uint64_t terms = std::min(j + 1, 2 * n - 1 - j);
      EXPECT_EQ(c[j], terms % p) << j;  // (p - 1)^2 = 1 (mod p)
    }
    EXPECT_EQ(c[n - 1], n % p);
  }
}

TEST(Polynomial, TruncatedProducts) {
  std::mt19937_64 rng(11);
  const polynomial a = random_polynomial(300, fill::uniform, rng);
  const polynomial b = random_polynomial(200, fill::uniform, rng);
  const auto full = values(poly::multiply_schoolbook(a, b));
  for (std::size_t limit :
       {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{47}, std::size_t{150},
        std::size_t{250}, std::size_t{499}, std::size_t{500}, SIZE_MAX}) {
    SCOPED_TRACE(limit);
    const auto expected = std::vector<std::uint32_t>(
        full.begin(), full.begin() + static_cast<std::ptrdiff_t>(std::min(limit, full.size())));
    EXPECT_EQ(values(poly::multiply(a, b, limit)), expected);
    EXPECT_EQ(values(poly::multiply_schoolbook(a, b, limit)), expected);
  }
}

// A product longer than the longest transform is split into products that fit; here the
// longest transform is made short so that the split runs on small operands, once or repeatedly.
TEST(Polynomial, ProductsSplitToFitTheTransform) {
  std::mt19937_64 rng(13);
  static_assert(poly::schoolbook_below <= 256);
  for (std::size_t transform : {std::size_t{512}, std::size_t{1024}}) {
    for (auto [la, lb] :
         {std::pair<std::size_t, std::size_t>{300, 300}, {3000, 200}, {1500, 1700}}) {
      const polynomial a = random_polynomial(la, fill::uniform, rng);
      const polynomial b = random_polynomial(lb, fill::uniform, rng);
      SCOPED_TRACE(std::to_string(la) + " x " + std::to_string(lb) + " in " +
                   std::to_string(transform));
      for (std::size_t limit : {std::size_t{290}, std::size_t{1333}, SIZE_MAX}) {
        poly::detail::transforms tables;
        EXPECT_EQ(values(poly::detail::multiply(a, b, limit, transform, tables)),
                  values(poly::multiply_schoolbook(a, b, limit)));
      }
    }
  }
}

// The product of linear factors, one at a time, truncated to `limit` coefficients.
polynomial one_at_a_time(const std::vector<linear_factor>& factors, std::size_t limit) {
  polynomial c(1, residue(1));
  for (const auto& [a, b] : factors) {
    c = poly::multiply_schoolbook(c, {residue(a), residue(b)}, limit);
  }
  c.resize(std::min(c.size(), limit));
  return c;
}

TEST(Polynomial, LinearProducts) {
  std::mt19937_64 rng(17);
  struct shape {
    std::size_t factors;
    std::uint32_t distinct;  // factors are drawn from this many, or all different when 0
  };
  const shape shapes[] = {{0, 0},  {1, 0},   {2, 1},    {5, 0},   {50, 1},
                          {60, 3}, {200, 0}, {700, 12}, {1500, 0}};
  for (const shape& s : shapes) {
    std::vector<linear_factor> pool;
    for (std::uint32_t i = 0; i < s.distinct; ++i) {
      const std::uint32_t extremes[] = {0, 1, p - 1};
      pool.push_back({i < 3 ? extremes[i] : static_cast<std::uint32_t>(rng() % p),
                      i < 3 ? extremes[2 - i] : static_cast<std::uint32_t>(rng() % p)});
    }
    std::vector<linear_factor> factors;
    for (std::size_t i = 0; i < s.factors; ++i) {
      factors.push_back(s.distinct > 0 ? pool[rng() % s.distinct]
                                       : linear_factor{static_cast<std::uint32_t>(rng() % p),
                                                       static_cast<std::uint32_t>(rng() % p)});
    }
    const std::size_t around = poly::one_at_a_time_below;  // where the two ways of multiplying meet
    for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{2}, s.factors / 2,
                              s.factors, s.factors + 1, s.factors + 5, around - 1, around}) {
      SCOPED_TRACE(std::to_string(s.factors) + " factors of " + std::to_string(s.distinct) +
                   ", limit " + std::to_string(limit));
      EXPECT_EQ(values(poly::linear_product(factors, limit)),
                values(one_at_a_time(factors, limit)));
    }
  }
  // A star's factors: (1 + x)^n, row n of Pascal's triangle.
  const auto row = values(poly::linear_product(std::vector<linear_factor>(10, {1, 1}), 20));
  EXPECT_EQ(row, (std::vector<std::uint32_t>{1, 10, 45, 120, 210, 252, 210, 120, 45, 10, 1}));
}

}  // namespace
