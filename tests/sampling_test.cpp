// The project's mappings of the engine's words, and the instances they give: a seed's instances
// are pinned byte for byte, so that any change of a mapping is seen.

#include "tools/sampling/sampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/instances/instances.h"

namespace {

// The number of words that `used` took from `before`: steps a copy of `before` until it matches.
long long words_taken(std::mt19937_64 before, const std::mt19937_64& used) {
  long long words = 0;
  while (before != used) {
    before();
    ++words;
  }
  return words;
}

TEST(Sampling, EveryValueOfASmallRangeAndNothingOutside) {
  struct range_case {
    long long low, high;
  };
  const range_case cases[] = {
      {0, 0}, {-2, 2}, {5, 6}, {0, 9}, {LLONG_MAX - 2, LLONG_MAX}, {LLONG_MIN, LLONG_MIN + 3},
      {-1, 1}};
  std::mt19937_64 rng(11);
  for (const range_case& c : cases) {
    std::set<long long> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(sampling::uniform(rng, c.low, c.high));
    std::set<long long> all;
    for (long long v = c.low;; ++v) {
      all.insert(v);
      if (v == c.high) break;
    }
    EXPECT_EQ(seen, all) << c.low << ".." << c.high;
  }
}

// Every 64-bit value, as every other range, is the low end plus an offset: here one whole word.
TEST(Sampling, TheWholeRangeIsOneWord) {
  std::mt19937_64 rng(5);
  std::mt19937_64 copy = rng;
  const auto low = static_cast<std::uint64_t>(LLONG_MIN);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(sampling::uniform(rng, LLONG_MIN, LLONG_MAX), static_cast<long long>(low + copy()));
  }
  EXPECT_EQ(rng, copy);
}

TEST(Sampling, SmallRangesAreEven) {
  std::mt19937_64 rng(3);
  std::array<int, 6> counts{};
  for (int i = 0; i < 60000; ++i) ++counts[sampling::uniform(rng, 0, 5)];
  // 10000 expected, a standard deviation of about 91.
  for (const int c : counts) EXPECT_NEAR(c, 10000, 500);
}

// For a bound of 3 * 2^62, a word taken modulo the bound lands in the lowest third twice as often
// (3/4 of draws below 2^63 instead of 2/3), and one taken without rejection lands on some values
// twice; the rejected words, 2^62 of 2^64, are drawn again.
TEST(Sampling, LargeBoundsAreUnbiasedAndRejectWhatWouldBias) {
  const std::uint64_t bound = std::uint64_t{3} << 62;
  std::mt19937_64 rng(7);
  const std::mt19937_64 start = rng;
  const int draws = 60000;
  int low = 0;
  for (int i = 0; i < draws; ++i) {
    const std::uint64_t v = sampling::below(rng, bound);
    ASSERT_LT(v, bound);
    low += v < (std::uint64_t{1} << 63);
  }
  EXPECT_NEAR(static_cast<double>(low) / draws, 2.0 / 3, 0.01);
  // A word is rejected with probability 1/4: 4/3 words a draw.
  EXPECT_NEAR(static_cast<double>(words_taken(start, rng)) / draws, 4.0 / 3, 0.02);
  // Just above 2^63 half the words are rejected.
  std::mt19937_64 other(8);
  const std::mt19937_64 other_start = other;
  for (int i = 0; i < 20000; ++i) {
    ASSERT_LE(sampling::below(other, (std::uint64_t{1} << 63) + 1), std::uint64_t{1} << 63);
  }
  EXPECT_NEAR(static_cast<double>(words_taken(other_start, other)) / 20000, 2.0, 0.05);
}

TEST(Sampling, ShuffleGivesEveryOrderEvenly) {
  std::mt19937_64 rng(9);
  std::map<std::vector<int>, int> orders;
  for (int i = 0; i < 24000; ++i) {
    std::vector<int> v{0, 1, 2, 3};
    sampling::shuffle(v.begin(), v.end(), rng);
    ++orders[v];
  }
  ASSERT_EQ(orders.size(), 24u);
  for (const auto& [order, count] : orders) EXPECT_NEAR(count, 1000, 150);
}

TEST(Sampling, RealsAndGeometricDraws) {
  std::mt19937_64 rng(13);
  double sum = 0;
  for (int i = 0; i < 20000; ++i) {
    const double u = sampling::unit(rng);
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    const double scaled = u * 0x1.0p53;
    ASSERT_EQ(scaled, static_cast<double>(static_cast<std::uint64_t>(scaled)));  // 53 bits
    sum += u;
  }
  EXPECT_NEAR(sum / 20000, 0.5, 0.01);
  // Failures before a success of probability 1/4: 0 with probability 1/4, 3 on average.
  int zeros = 0;
  long long failures = 0;
  for (int i = 0; i < 20000; ++i) {
    const long long g = sampling::geometric(rng, 0.25);
    zeros += g == 0;
    failures += g;
  }
  EXPECT_NEAR(zeros / 20000.0, 0.25, 0.015);
  EXPECT_NEAR(static_cast<double>(failures) / 20000, 3.0, 0.1);
  EXPECT_EQ(sampling::geometric(rng, 1.0), 0);
}

// FNV-1a, 64 bits.
std::uint64_t fnv1a(const std::string& bytes, std::uint64_t hash = 14695981039346656037ull) {
  for (const unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// What instance_gen writes for the settings of one row, over several seeds and sizes (the word
// rows take the sizes as lengths).
struct made_by {
  bool tree;
  instances::tree_settings tree_settings;
  instances::word_settings word_settings;
};

made_by trees(std::vector<instances::tree_shape> shapes, long long leaves = 0,
              bool relabel = false) {
  made_by made{true, {}, {}};
  made.tree_settings.shapes = std::move(shapes);
  made.tree_settings.leaves = leaves;
  made.tree_settings.relabel = relabel;
  return made;
}

made_by words(instances::alphabet kind, instances::word_order order) {
  made_by made{false, {}, {}};
  made.word_settings.kind = kind;
  made.word_settings.order = order;
  return made;
}

std::uint64_t hash_of(made_by made) {
  const unsigned long long seeds[] = {0, 1, 2, 3, 1000003, ULLONG_MAX};
  const instances::int_range sizes[] = {{1, 1}, {2, 2}, {7, 7}, {64, 64}, {1000, 1000}, {1, 300}};
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned long long seed : seeds) {
    for (const instances::int_range size : sizes) {
      std::mt19937_64 rng = instances::generator_of_seed(seed);
      if (made.tree) {
        made.tree_settings.n = size;
        // A range of sizes draws K from a range too.
        made.tree_settings.k =
            size.low == size.high ? instances::int_range{3, 3} : instances::int_range{-2, 9};
        std::ostringstream text;
        instances::write_tree_instance(text, made.tree_settings, rng);
        hash = fnv1a(text.str(), hash);
      } else {
        made.word_settings.length = size;
        hash = fnv1a(instances::make_word(made.word_settings, rng) + "\n", hash);
      }
    }
  }
  return hash;
}

TEST(Sampling, TheInstancesOfASeedArePinned) {
  using instances::alphabet;
  using instances::tree_shape;
  using instances::word_order;
  struct row {
    const char* what;
    made_by made;
    std::uint64_t hash;
  };
  const std::vector<row> rows = {
      {"random", trees({tree_shape::random}), 0x4c1b99c71011468d},
      {"path", trees({tree_shape::path}), 0xa5066e1d16b0fef3},
      {"star", trees({tree_shape::star}), 0x773b5b68209b81c3},
      {"caterpillar", trees({tree_shape::caterpillar}), 0x91eac822c27359d9},
      {"broom", trees({tree_shape::broom}), 0xa401dcf58e73a49e},
      {"broom, 3 leaves", trees({tree_shape::broom}, 3, false), 0xc784c211c5521aa2},
      {"binary", trees({tree_shape::binary}), 0xa378d2bbc89bb3e8},
      {"hubs", trees({tree_shape::hubs}), 0xdf62dcf4a8ab1f8f},
      {"relabelled", trees({tree_shape::relabelled}), 0x2aa39b43dbd677e5},
      {"arbitrary", trees({tree_shape::arbitrary}), 0x553274124bb79d9d},
      {"path, relabelled", trees({tree_shape::path}, 0, true), 0x05d55e8514e2de79},
      {"shapes drawn",
       trees({tree_shape::random, tree_shape::star, tree_shape::hubs, tree_shape::caterpillar}),
       0xfbbb96f352c43645},
      {"letters", words(alphabet::letters, word_order::random), 0xe3c1ae7cfc11fca9},
      {"abc", words(alphabet::abc, word_order::random), 0x17a296b2fd8d4384},
      {"digits", words(alphabet::digits, word_order::random), 0x6d11b86b823fe6f9},
      {"admissible", words(alphabet::admissible, word_order::random), 0x4f107ea7e9ebcd9c},
      {"bytes", words(alphabet::bytes, word_order::random), 0x8695c9101878887a},
      {"letters rising", words(alphabet::letters, word_order::rising), 0xcbaafc1adc9617c5},
      {"bytes rising", words(alphabet::bytes, word_order::rising), 0xa9543ddf832925d2},
      {"abc falling", words(alphabet::abc, word_order::falling), 0xe5a0b1583759122e},
      {"bytes falling", words(alphabet::bytes, word_order::falling), 0xe52a48370b00a720},
      {"digits constant", words(alphabet::digits, word_order::constant), 0xd2960cb7b700a8fe},
      {"admissible constant", words(alphabet::admissible, word_order::constant),
       0x66b6ce4c5a95bed1},
  };
  for (const row& r : rows) {
    char actual[32];
    std::snprintf(actual, sizeof actual, "0x%016llx",
                  static_cast<unsigned long long>(hash_of(r.made)));
    char expected[32];
    std::snprintf(expected, sizeof expected, "0x%016llx", static_cast<unsigned long long>(r.hash));
    EXPECT_STREQ(actual, expected) << r.what;
  }
}

}  // namespace
