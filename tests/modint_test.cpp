// The residue arithmetic against plain 64-bit remainder arithmetic, the factorial tables and the
// power vectors, and tree_count_mont as a process against the other cherry counters on trees
// large enough that the counts wrap around the modulus.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "modint/binomial.h"
#include "modint/lazy_montgomery_modint.h"
#include "tests/process.h"
#include "tools/instances/instances.h"

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;
using mint = LazyMontgomeryModInt<1000000007>;
constexpr u64 p = 1000000007;

// ---- Plain arithmetic, the reference ------------------------------------------------------

// x^-1 mod m for x coprime to m, by the extended Euclidean algorithm.
u64 plain_inverse(u64 x, u64 m) {
  long long r0 = static_cast<long long>(m), r1 = static_cast<long long>(x % m);
  long long t0 = 0, t1 = 1;
  while (r1 != 0) {
    const long long q = r0 / r1;
    r0 -= q * r1;
    std::swap(r0, r1);
    t0 -= q * t1;
    std::swap(t0, t1);
  }
  return static_cast<u64>((t0 % static_cast<long long>(m) + static_cast<long long>(m)) %
                          static_cast<long long>(m));
}

u64 plain_pow(u64 base, u64 e, u64 m) {
  u64 result = 1 % m;
  base %= m;
  for (; e > 0; e >>= 1) {
    if (e & 1) result = result * base % m;
    base = base * base % m;
  }
  return result;
}

// The value that the Montgomery word w stands for: w * 2^-32 mod m.
u64 plain_value_of_word(u64 w, u64 m) {
  return w % m * plain_inverse((u64{1} << 32) % m, m) % m;
}

// The residue of x modulo m, in [0, m).
u64 plain_residue(std::int64_t x, u64 m) {
  const auto r = x % static_cast<std::int64_t>(m);
  return static_cast<u64>(r < 0 ? r + static_cast<std::int64_t>(m) : r);
}

template <class T>
T with_word(u32 word) {
  T r;
  r.word = word;
  return r;
}

// A residue is sound when its word lies in [0, 2m) and stands for its value.
template <u32 m>
::testing::AssertionResult sound(LazyMontgomeryModInt<m> r, u64 expected) {
  if (r.word >= 2 * u64{m}) {
    return ::testing::AssertionFailure() << "word " << r.word << " is not below 2m";
  }
  if (r.val() != expected) {
    return ::testing::AssertionFailure() << "val " << r.val() << ", expected " << expected;
  }
  if (plain_value_of_word(r.word, m) != expected) {
    return ::testing::AssertionFailure() << "word " << r.word << " does not stand for the value";
  }
  return ::testing::AssertionSuccess();
}

// ---- Constants and compile-time use ------------------------------------------------------

static_assert(mint::neg_inv == 2226617417u);
static_assert(u32{1000000007} * mint::neg_inv == std::numeric_limits<u32>::max());
static_assert(mint::r2 == 582344008u);
static_assert(mint::one_word == 294967268u);
static_assert(mint::two_p == 2000000014u);

static_assert(std::is_trivially_copyable_v<mint> && sizeof(mint) == sizeof(u32));
static_assert(mint(1).word == 294967268u);
static_assert((mint(123456) * mint(654321) + mint(-1)).val() == 123456ull * 654321 % p - 1);
static_assert(mint(2).pow(10).val() == 1024);
static_assert(mint(2).inverse().val() == 500000004);

template <u32 m>
concept usable_modulus = requires {
  typename LazyMontgomeryModInt<m>;
};

static_assert(usable_modulus<3>);
static_assert(usable_modulus<998244353>);
static_assert(usable_modulus<(u32{1} << 30) - 1>);   // the largest: 4p < 2^32
static_assert(!usable_modulus<1000000006>);          // even
static_assert(!usable_modulus<(u32{1} << 30) + 1>);  // 4p would not fit in 32 bits
static_assert(!usable_modulus<4294967291u>);

// ---- Tables --------------------------------------------------------------------------------

TEST(LazyMontgomeryModInt, ConstructionFromIntegers) {
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
  struct construction {
    std::int64_t x;
    u64 value;
    long long word;  // -1: either admissible word
  };
  const construction cases[] = {
      {1, 1, 294967268},
      {0, 0, 1000000007},
      {-1, p - 1, 1000000007 - 294967268},
      {2, 2, -1},
      {1000000006, p - 1, -1},
      {-1000000008, p - 1, -1},
      {1000000007, 0, -1},
      {-1000000007, 0, -1},
      {2000000014, 0, -1},
      {max, 291172003, -1},  // (2^63 - 1) mod p
      {min, 708828003, -1},  // p - (2^63 mod p)
      {max - 1, 291172002, -1},
      {min + 1, 708828004, -1},
  };
  for (const construction& c : cases) {
    SCOPED_TRACE(c.x);
    const mint r(c.x);
    EXPECT_TRUE(sound(r, c.value));
    if (c.word >= 0) {
      EXPECT_EQ(r.word, c.word);
    }
  }
  EXPECT_EQ(mint().word, 0u);
  EXPECT_EQ(mint().val(), 0u);
  EXPECT_EQ(std::vector<mint>(4)[3].word, 0u);
  // Narrower and unsigned integers come in through the signed 64-bit constructor.
  EXPECT_EQ(mint(-5).val(), p - 5);
  EXPECT_EQ(mint(4000000000u).val(), 4000000000ull % p);
}

// Every pair of words at the edges of the lazy range, under +, - and *.
TEST(LazyMontgomeryModInt, EdgeWordsStayInTheLazyRange) {
  const u32 edges[] = {0,          1,          2,          294967268, 1000000006,
                       1000000007, 1000000008, 2000000012, 2000000013};
  for (u32 a : edges) {
    for (u32 b : edges) {
      SCOPED_TRACE(std::to_string(a) + ", " + std::to_string(b));
      const mint x = with_word<mint>(a), y = with_word<mint>(b);
      const u64 vx = plain_value_of_word(a, p), vy = plain_value_of_word(b, p);
      EXPECT_TRUE(sound(x + y, (vx + vy) % p));
      EXPECT_TRUE(sound(x * y, vx * vy % p));
      EXPECT_TRUE(sound(x - y, (vx + p - vy) % p));
    }
  }
  const mint top = with_word<mint>(2000000013);
  EXPECT_EQ((top + top).word, 2000000012u);
  EXPECT_LT((top * top).word, 2000000014u);
  // The two words of zero.
  EXPECT_EQ(with_word<mint>(1000000007).val(), 0u);
  EXPECT_EQ(with_word<mint>(0).val(), 0u);
}

TEST(LazyMontgomeryModInt, PowAndInverse) {
  constexpr u64 all_bits = std::numeric_limits<u64>::max();
  struct power {
    mint base;
    u64 e;
    u64 value;
  };
  const power cases[] = {
      {mint(), 0, 1},
      {mint(0), 0, 1},
      {mint(5), 0, 1},
      {mint(5), 1, 5},
      {mint(2), 30, (u64{1} << 30) % p},
      {mint(-1), all_bits, p - 1},
      {mint(2), all_bits, 981530768},  // by an independent big-integer computation
      {mint(3), all_bits, 35072593},
      {mint(0), all_bits, 0},
      {mint(7), p - 1, 1},  // Fermat
  };
  for (const power& c : cases) {
    SCOPED_TRACE(std::to_string(c.base.val()) + "^" + std::to_string(c.e));
    EXPECT_TRUE(sound(c.base.pow(c.e), c.value));
  }
  EXPECT_TRUE(sound(mint().inverse(), 0));
  EXPECT_TRUE(sound(mint(0).inverse(), 0));
  EXPECT_TRUE(sound(mint(p).inverse(), 0));
  EXPECT_TRUE(sound(mint(1).inverse(), 1));
  EXPECT_TRUE(sound(mint(-1).inverse(), p - 1));
  EXPECT_TRUE(sound(mint(2).inverse(), 500000004));
}

// ---- Random comparison with plain arithmetic -----------------------------------------------

std::int64_t random_integer(std::mt19937_64& rng) {
  switch (rng() % 4) {
    case 0:
      return static_cast<std::int64_t>(rng());  // anywhere in the signed 64-bit range
    case 1:
      return instances::uniform(rng, -3'000'000'000, 3'000'000'000);
    case 2:
      return instances::uniform(rng, -3, 3);
    default:
      return rng() % 2
                 ? std::numeric_limits<std::int64_t>::max() - static_cast<long long>(rng() % 4)
                 : std::numeric_limits<std::int64_t>::min() + static_cast<long long>(rng() % 4);
  }
}

// Each operation of LazyMontgomeryModInt<m> against the same operation on plain residues.
template <u32 m>
void compare_with_plain(bool prime, int rounds) {
  using T = LazyMontgomeryModInt<m>;
  SCOPED_TRACE("modulus " + std::to_string(m));
  std::mt19937_64 rng(m);
  for (int round = 0; round < rounds; ++round) {
    const std::int64_t x = random_integer(rng);
    ASSERT_TRUE(sound(T(x), plain_residue(x, m))) << x;

    // Both admissible words of random values.
    const u32 wa = static_cast<u32>(rng() % (2 * u64{m}));
    const u32 wb = static_cast<u32>(rng() % (2 * u64{m}));
    const T a = with_word<T>(wa), b = with_word<T>(wb);
    const u64 va = plain_value_of_word(wa, m), vb = plain_value_of_word(wb, m);
    ASSERT_TRUE(sound(a + b, (va + vb) % m)) << wa << " + " << wb;
    ASSERT_TRUE(sound(a * b, va * vb % m)) << wa << " * " << wb;
    ASSERT_TRUE(sound(a - b, (va + m - vb) % m)) << wa << " - " << wb;
    T in_place = a;
    in_place += b;
    ASSERT_EQ(in_place.word, (a + b).word);
    in_place = a;
    in_place *= b;
    ASSERT_EQ(in_place.word, (a * b).word);
    in_place = a;
    in_place -= b;
    ASSERT_EQ(in_place.word, (a - b).word);

    // Reduction of any t below m * 2^32: t * 2^-32 mod m, below t / 2^32 + m.
    const u64 t = rng() % (u64{m} << 32);
    const u32 reduced = T::reduce(t);
    ASSERT_EQ(reduced % m, plain_value_of_word(t, m)) << t;
    ASSERT_LT(u64{reduced} << 32, t + (u64{m} << 32)) << t;

    const u64 e = round % 2 ? rng() : rng() % 100;
    ASSERT_TRUE(sound(a.pow(e), plain_pow(va, e, m))) << wa << " ^ " << e;
    if (prime) {
      ASSERT_TRUE(sound(a.inverse(), va == 0 ? 0 : plain_inverse(va, m))) << wa;
      if (va != 0) {
        ASSERT_EQ((a * a.inverse()).val(), 1 % m);
      }
    }
  }

  // Long chains of multiply-adds, converted only at the end.
  for (int chain = 0; chain < 20; ++chain) {
    T lazy(1);
    u64 plain = 1 % m;
    for (int step = 0; step < 1000; ++step) {
      const std::int64_t f = random_integer(rng), s = random_integer(rng);
      lazy = lazy * T(f) + T(s);
      plain = (plain * plain_residue(f, m) + plain_residue(s, m)) % m;
      ASSERT_LT(lazy.word, 2 * u64{m});
    }
    ASSERT_TRUE(sound(lazy, plain));
  }
}

TEST(LazyMontgomeryModInt, AgreesWithPlainArithmetic) {
  compare_with_plain<1000000007>(true, 200000);
  compare_with_plain<998244353>(true, 20000);
  compare_with_plain<1073741789>(true, 20000);           // the largest prime below 2^30
  compare_with_plain<(u32{1} << 30) - 1>(false, 20000);  // the largest modulus, not prime
  compare_with_plain<3>(true, 2000);
}

// ---- Binomial and mkpow --------------------------------------------------------------------

std::vector<u64> values(const std::vector<mint>& table) {
  std::vector<u64> result;
  for (mint r : table) result.push_back(r.val());
  return result;
}

TEST(Binomial, Tables) {
  struct tables {
    int n;
    std::vector<u64> fact, inv_fact, inv;
  };
  const tables cases[] = {
      {0, {1}, {1}, {1}},
      {-5, {1}, {1}, {1}},
      {std::numeric_limits<int>::min(), {1}, {1}, {1}},
      {1, {1, 1}, {1, 1}, {1, 1}},
      {5,
       {1, 1, 2, 6, 24, 120},
       {1, 1, 500000004, 166666668, 41666667, 808333339},
       {1, 1, 500000004, 333333336, 250000002, 400000003}},
  };
  for (const tables& c : cases) {
    SCOPED_TRACE(c.n);
    const Binomial<mint> b(c.n);
    EXPECT_EQ(values(b.fact), c.fact);
    EXPECT_EQ(values(b.inv_fact), c.inv_fact);
    EXPECT_EQ(values(b.inv), c.inv);
    if (c.n <= 0) {
      for (const auto* table : {&b.fact, &b.inv_fact, &b.inv})
        EXPECT_EQ((*table)[0].word, 294967268u);
    }
  }
}

TEST(Binomial, LargeTablesAreConsistent) {
  const int n = 100000;
  const Binomial<mint> b(n);
  ASSERT_EQ(b.fact.size(), n + 1u);
  ASSERT_EQ(b.inv_fact.size(), n + 1u);
  ASSERT_EQ(b.inv.size(), n + 1u);
  u64 fact = 1;
  for (int i = 1; i <= n; ++i) {
    fact = fact * i % p;
    ASSERT_TRUE(sound(b.fact[i], fact)) << i;
    ASSERT_TRUE(sound(b.inv_fact[i], plain_inverse(fact, p))) << i;
    ASSERT_TRUE(sound(b.inv[i], plain_inverse(i, p))) << i;
  }
}

// From the modulus on, the factorials are zero, and so is every inverse that the growth
// computes: they all derive from the inverse of a zero factorial.
TEST(Binomial, TablesPastTheModulus) {
  using small = LazyMontgomeryModInt<7>;
  const Binomial<small> b(10);
  std::vector<u64> fact, inv_fact, inv;
  for (int i = 0; i <= 10; ++i) {
    fact.push_back(b.fact[i].val());
    inv_fact.push_back(b.inv_fact[i].val());
    inv.push_back(b.inv[i].val());
  }
  EXPECT_EQ(fact, (std::vector<u64>{1, 1, 2, 6, 3, 1, 6, 0, 0, 0, 0}));
  EXPECT_EQ(inv_fact, (std::vector<u64>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(inv, (std::vector<u64>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Mkpow, Powers) {
  struct powers {
    mint a;
    int n;
    std::vector<u64> values;
  };
  const powers cases[] = {
      {mint(3), 0, {1}},
      {mint(3), -1, {}},
      {mint(3), 4, {1, 3, 9, 27, 81}},
      {mint(0), 2, {1, 0, 0}},
      {mint(-1), 3, {1, p - 1, 1, p - 1}},
      {mint(), 1, {1, 0}},
  };
  for (const powers& c : cases) {
    SCOPED_TRACE(std::to_string(c.a.val()) + ", " + std::to_string(c.n));
    const auto result = mkpow(c.a, c.n);
    EXPECT_EQ(values(result), c.values);
    for (mint r : result) EXPECT_LT(r.word, 2 * p);
  }
  EXPECT_THROW(mkpow(mint(3), -2), std::length_error);
  EXPECT_THROW(mkpow(mint(3), std::numeric_limits<int>::min()), std::length_error);
}

// ---- tree_count_mont beside the other cherry counters ---------------------------------------

int most_children(const instances::parent_list& parents) {
  std::vector<int> children(parents.size() + 1, 0);
  for (int q : parents) ++children[q - 1];
  return *std::max_element(children.begin(), children.end());
}

// Trees of every shape and of sizes where the counts wrap around the modulus many times over.
// tree_count_brute's work at a vertex grows with the cube of its number of children, so it joins
// only where no vertex has many.
TEST(TreeCountMont, AgreesWithTheOtherCherryCounters) {
  using instances::tree_shape;
  std::mt19937_64 rng(31337);
  int against_brute = 0;
  for (int n : {30, 200, 1500, 20000}) {
    for (tree_shape shape :
         {tree_shape::random, tree_shape::path, tree_shape::star, tree_shape::caterpillar,
          tree_shape::broom, tree_shape::binary, tree_shape::hubs}) {
      for (int round = 0; round < 2; ++round) {
        instances::parent_list parents = instances::make_tree(shape, n, rng);
        if (round > 0) parents = instances::relabel(parents, rng);
        const std::string input = instances::tree_text(parents, instances::uniform(rng, -5, 1000));
        SCOPED_TRACE(std::string(instances::tree_shape_names[static_cast<int>(shape)]) +
                     ", n = " + std::to_string(n) + ", round " + std::to_string(round));
        const auto mont = testing_support::run_program("tree_count_mont", input);
        ASSERT_EQ(mont.exit_code, 0) << mont.err;
        EXPECT_EQ(mont.out, testing_support::run_program("tree_count_pairs", input).out);
        if (most_children(parents) <= 200) {
          EXPECT_EQ(mont.out, testing_support::run_program("tree_count_brute", input).out);
          ++against_brute;
        }
      }
    }
  }
  EXPECT_GT(against_brute, 20);
}

}  // namespace
