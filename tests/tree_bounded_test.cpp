// tree_count_bounded as a process: stars of 2 to K - 1 children against closed counts and an
// exhaustive count, for K from far below to far above the largest number of children; the three
// cherry counters against each other on larger trees; and tree_count_brute built with its switch
// for several instances on.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/process.h"
#include "tests/tree_model.h"
#include "tools/instances/instances.h"
#include "tools/sampling/sampling.h"

namespace {

using instances::tree_shape;
using testing_support::run_program;

constexpr long long mod = 1000000007;

// The answer line of `program` on `input`, checking that it ran to a normal end.
std::string answer_of(const std::string& program, const std::string& input) {
  const auto result = run_program(program, input);
  EXPECT_EQ(result.err, "") << program << " on " << input;
  EXPECT_EQ(result.exit_code, 0) << program << " on " << input;
  return result.out;
}

std::string line(long long value) {
  return std::to_string(value) + "\n";
}

long long power(long long base, long long exponent) {
  long long result = 1;
  for (; exponent > 0; exponent >>= 1, base = base * base % mod) {
    if (exponent & 1) result = result * base % mod;
  }
  return result;
}

// The configurations of a vertex whose m children are leaves, with stars of at most
// `max_children` children: the sets of its children of size 0 or 2..max_children, modulo mod.
long long leaf_star_sets(int m, long long max_children) {
  std::vector<long long> binomial(m + 1, 0);  // row m of Pascal's triangle
  binomial[0] = 1;
  for (int i = 1; i <= m; ++i) {
    for (int j = i; j >= 1; --j) binomial[j] = (binomial[j] + binomial[j - 1]) % mod;
  }
  long long total = 1;
  for (long long j = 2; j <= std::min<long long>(m, max_children); ++j) {
    total = (total + binomial[j]) % mod;
  }
  return total;
}

// A shape of test tree: a tree_shape, or none for random parent entries, cycles included.
using test_shape = std::optional<tree_shape>;

const test_shape test_shapes[] = {tree_shape::random,      tree_shape::path,  tree_shape::star,
                                  tree_shape::caterpillar, tree_shape::broom, tree_shape::binary,
                                  tree_shape::hubs,        std::nullopt};

std::string name_of(test_shape shape) {
  return shape ? std::string(instances::tree_shape_names[static_cast<int>(*shape)])
               : "arbitrary parent entries";
}

instances::parent_list make_parents(test_shape shape, int n, std::mt19937_64& rng,
                                    bool relabelled) {
  instances::parent_list parents;
  if (!shape) {
    for (int v = 2; v <= n; ++v) parents.push_back(static_cast<int>(instances::uniform(rng, 1, n)));
    return parents;
  }
  parents = instances::make_tree(*shape, n, rng);
  return relabelled ? instances::relabel(parents, rng) : parents;
}

std::string star_text(int leaves, long long k) {
  std::mt19937_64 rng(1);
  return instances::tree_text(instances::make_tree(tree_shape::star, leaves + 1, rng), k);
}

struct bounded_example {
  const char* tree;  // the instance after K: n, then the parents
  long long k;
  long long answer;
};

const bounded_example bounded_examples[] = {
    {"6 | 1 1 1 1 1", 1, 1},       {"6 | 1 1 1 1 1", 2, 1},
    {"6 | 1 1 1 1 1", 3, 11},      {"6 | 1 1 1 1 1", 4, 21},
    {"6 | 1 1 1 1 1", 5, 26},      {"6 | 1 1 1 1 1", 6, 27},
    {"6 | 1 1 1 1 1", 7, 27},      {"6 | 1 1 1 1 1", INT_MAX, 27},
    {"6 | 1 1 1 1 1", 0, 1},       {"6 | 1 1 1 1 1", -1, 1},
    {"6 | 1 1 1 1 1", INT_MIN, 1}, {"1 |", INT_MIN, 1},
    {"1 |", INT_MAX, 1},           {"2 | 1", INT_MAX, 1},
    {"6 | 1 2 3 4 5", INT_MAX, 1}, {"6 | 1 2 3 4 5", INT_MIN, 1},
    {"4 | 4 4 1", 3, 2},           {"4 | 4 4 1", INT_MAX, 2},
    {"7 | 1 1 2 2 3 3", 4, 5},     {"5 | 1 1 1 1", 4, 11},
    {"7 | 1 1 1 2 2 2", 4, 13},
};

// K is written between n and the parents; "|" marks the place.
std::string bounded_text(const bounded_example& e) {
  std::string text = e.tree;
  text.replace(text.find('|'), 1, std::to_string(e.k));
  return text;
}

TEST(BoundedCounter, WorkedExamples) {
  for (const bounded_example& e : bounded_examples) {
    const std::string input = bounded_text(e);
    EXPECT_EQ(answer_of("tree_count_bounded", input), line(e.answer)) << input;
  }
}

// Ks far below, around and far above the numbers of children of a tree.
std::vector<long long> ks_around(int largest) {
  const std::set<long long> ks = {INT_MIN, -1,          0,       1,           2,           3,
                                  4,       largest - 1, largest, largest + 1, largest + 2, INT_MAX};
  return {ks.begin(), ks.end()};
}

// The root has two children, with 29 and 48 leaf children.
TEST(BoundedCounter, TwoVerticesOfManyLeaves) {
  std::string tree = "1 1";
  for (int i = 0; i < 29; ++i) tree += " 2";
  for (int i = 0; i < 48; ++i) tree += " 3";
  const auto text = [&](long long k) { return "80 " + std::to_string(k) + "\n" + tree + "\n"; };
  EXPECT_EQ(answer_of("tree_count_bounded", text(49)),
            line((1 + (power(2, 29) - 29) * (power(2, 48) - 48)) % mod));
  EXPECT_EQ(answer_of("tree_count_bounded", text(3)),
            line(1 + (1 + 29 * 28 / 2) * (1 + 48 * 47 / 2)));
  for (long long k : ks_around(48)) {
    // The root may be the centre of the star with both its children, neither a centre.
    const long long root_star = k >= 3 ? 1 : 0;
    const long long expected =
        (leaf_star_sets(29, k - 1) * leaf_star_sets(48, k - 1) + root_star) % mod;
    EXPECT_EQ(answer_of("tree_count_bounded", text(k)), line(expected)) << "K = " << k;
  }
}

// A root with m leaves: the sets of 0 or 2..K - 1 of them, 2^m - m once K exceeds m.
TEST(BoundedCounter, RootWithManyLeaves) {
  const int m = 2000;
  for (long long k : {3ll, 100ll, 1999ll, 2000ll, 2001ll, 2002ll, 1000000ll}) {
    EXPECT_EQ(answer_of("tree_count_bounded", star_text(m, k)), line(leaf_star_sets(m, k - 1)))
        << "K = " << k;
  }
  EXPECT_EQ(answer_of("tree_count_bounded", star_text(m, INT_MAX)),
            line((power(2, m) - m + mod) % mod));
}

// Random trees of every shape and random parent entries (cycles included), small enough for the
// exhaustive count, each with every K around its largest number of children.
void check_against_exhaustive_count(const std::string& program) {
  std::mt19937_64 rng(424242);
  for (int n = 1; n <= 13; ++n) {
    for (test_shape shape : test_shapes) {
      const auto parents = make_parents(shape, n, rng, n % 2 == 0);
      std::vector<int> children(n + 1, 0);
      for (int p : parents) ++children[p];
      const int largest = *std::max_element(children.begin(), children.end());
      for (long long k : ks_around(largest)) {
        const std::string input = instances::tree_text(parents, k);
        const auto expected = testing_support::count_star_sets(parents, k - 1) % mod;
        EXPECT_EQ(answer_of(program, input), line(static_cast<long long>(expected))) << input;
      }
    }
  }
}

TEST(BoundedCounter, AgreesWithExhaustiveCount) {
  check_against_exhaustive_count("tree_count_bounded");
}

// The same with the product of the children's factors at every vertex, where the program itself
// takes the knapsack on trees this small.
TEST(BoundedCounter, ProductWayAgreesWithExhaustiveCount) {
  check_against_exhaustive_count("tree_count_bounded_product");
}

// A root with m children, each the top of a small random subtree of 0 to `most_below` vertices,
// so that the children's counts D and F differ from child to child and repeat; `leaf_share` of
// the children are leaves (D = F = 1). The vertices of each subtree are numbered together.
instances::parent_list vertex_of_many_children(int m, int most_below, double leaf_share,
                                               std::mt19937_64& rng) {
  instances::parent_list parents(m, 1);  // vertices 2..m+1 are the root's children
  int next = m + 2;
  for (int child = 2; child <= m + 1; ++child) {
    if (sampling::unit(rng) < leaf_share) continue;
    const int below = static_cast<int>(instances::uniform(rng, 0, most_below));
    const int first = next;
    for (int i = 0; i < below; ++i, ++next) {
      // The parent is the child itself or a vertex of its subtree numbered before this one.
      const int pick = static_cast<int>(instances::uniform(rng, first - 1, next - 1));
      parents.push_back(pick == first - 1 ? child : pick);
    }
  }
  return parents;
}

// Both ways of counting a vertex, and the program's own choice, on vertices of many children at
// K around 2, m / 2 and m and at K <= 0: a star, vertices whose children have subtrees of
// varied shape, and trees of many high-degree vertices.
TEST(BoundedCounter, KnapsackAndProductAgreeOnVerticesOfManyChildren) {
  std::mt19937_64 rng(2718);
  struct instance {
    std::string name;
    instances::parent_list parents;
    int m;  // the largest number of children
  };
  std::vector<instance> cases;
  for (int m : {2, 3, 50, 47, 130, 600}) {
    cases.push_back({"star", instances::make_tree(tree_shape::star, m + 1, rng), m});
  }
  // At m = 514, K = m / 2 and m / 2 + 1 lie on either side of the program's knapsack bound.
  for (int m : {40, 300, 514, 2500}) {
    cases.push_back({"varied children", vertex_of_many_children(m, 6, 0.3, rng), m});
  }
  cases.push_back({"hubs", instances::make_tree(tree_shape::hubs, 3000, rng), 0});
  cases.push_back(
      {"broom", instances::make_tree(tree_shape::broom, 1500, rng, /*leaves=*/700), 700});
  for (instance& c : cases) {
    std::vector<int> children(c.parents.size() + 2, 0);
    for (int p : c.parents) ++children[p];
    c.m = *std::max_element(children.begin(), children.end());
    const int m = c.m;
    const std::set<long long> ks = {INT_MIN, -1,        0,     1, 2,     3,     4,
                                    m / 2,   m / 2 + 1, m - 1, m, m + 1, m + 2, INT_MAX};
    for (long long k : ks) {
      const std::string input = instances::tree_text(c.parents, k);
      SCOPED_TRACE(c.name + ", m = " + std::to_string(m) + ", K = " + std::to_string(k));
      const std::string knapsack = answer_of("tree_count_bounded_knapsack", input);
      EXPECT_EQ(answer_of("tree_count_bounded_product", input), knapsack);
      EXPECT_EQ(answer_of("tree_count_bounded", input), knapsack);
    }
  }
}

// A vertex of 20000 children with varied subtrees, as big as the knapsack allows in a test:
// the product takes the transforms, and many factors repeat.
TEST(BoundedCounter, KnapsackAndProductAgreeOnABigVertex) {
  std::mt19937_64 rng(16180);
  const int m = 20000;
  const auto parents = vertex_of_many_children(m, 5, 0.5, rng);
  for (long long k : {3ll, 1001ll, m / 2 + 1ll, m - 30ll}) {
    const std::string input = instances::tree_text(parents, k);
    SCOPED_TRACE("K = " + std::to_string(k));
    EXPECT_EQ(answer_of("tree_count_bounded", input),
              answer_of("tree_count_bounded_knapsack", input));
  }
}

// The three cherry counters on trees too large for the exhaustive count. tree_count_brute's work
// at a vertex grows with the cube of its number of children, so the shapes with vertices of many
// children stay smaller.
TEST(CherryCounters, AgreeOnLargerTrees) {
  std::mt19937_64 rng(31337);
  for (test_shape shape : test_shapes) {
    const bool many_children =
        shape == tree_shape::star || shape == tree_shape::broom || shape == tree_shape::hubs;
    for (int round = 0; round < 3; ++round) {
      const int n = static_cast<int>(instances::uniform(rng, 1, many_children ? 400 : 5000));
      const auto parents = make_parents(shape, n, rng, round > 0);
      const long long ignored_k = instances::uniform(rng, INT_MIN, INT_MAX);
      const std::string pairs =
          answer_of("tree_count_pairs", instances::tree_text(parents, ignored_k));
      SCOPED_TRACE(name_of(shape) + ", n = " + std::to_string(n));
      EXPECT_EQ(answer_of("tree_count_brute", instances::tree_text(parents, ignored_k)), pairs);
      EXPECT_EQ(answer_of("tree_count_bounded", instances::tree_text(parents, 3)), pairs);
    }
  }
}

// No table grows with K: in a binary tree every K from 3 up counts the cherries, and a root with
// 2000 leaves and the largest K is counted under an address-space limit that a table of K
// entries would exceed many times over.
TEST(BoundedCounter, HugeKNeedsNoTableOfKEntries) {
  std::mt19937_64 rng(5);
  const auto binary = instances::make_tree(tree_shape::binary, 100000, rng);
  testing_support::process_options limited;
#ifndef SANITIZE_BUILD  // (the address sanitizer's shadow memory does not fit under a limit)
  limited.address_space_limit = 1ull << 30;
#endif
  const auto run = [&](const std::string& program, const std::string& input) {
    const auto result = run_program(program, input, limited);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 0);
    return result.out;
  };
  EXPECT_EQ(run("tree_count_bounded", instances::tree_text(binary, INT_MAX)),
            run("tree_count_pairs", instances::tree_text(binary, 3)));
  EXPECT_EQ(run("tree_count_bounded", star_text(2000, INT_MAX)),
            line((power(2, 2000) - 2000 + mod) % mod));
}

// With its switch on, tree_count_brute reads the number of instances first and answers each.
TEST(BruteCounter, SeveralInstancesWithTheSwitchOn) {
  struct case_ {
    const char* input;
    const char* out;
  };
  const case_ cases[] = {
      {"2\n4 3\n1 1 1\n7 3\n1 1 2 2 3 3\n", "4\n5\n"},
      {"3  1 5  3 -1 1 1  4 3 4 4 1", "1\n2\n2\n"},
      {"1 5 3 1 1 1 1 9 9", "7\n"},
      {"0 5 3 1 1 1 1", ""},
      {"-2", ""},
  };
  for (const case_& c : cases) {
    const auto result = run_program("tree_count_brute_multitest", c.input);
    EXPECT_EQ(result.out, c.out) << c.input;
    EXPECT_EQ(result.err, "") << c.input;
    EXPECT_EQ(result.exit_code, 0) << c.input;
  }
  const auto bad = run_program("tree_count_brute_multitest", "x");
  EXPECT_EQ(bad.err, "tree_count_brute: number of instances is not an integer: \"x\"\n");
  EXPECT_EQ(bad.exit_code, 1);
  const auto short_input = run_program("tree_count_brute_multitest", "2 1 3");
  EXPECT_EQ(short_input.out, "1\n");
  EXPECT_EQ(short_input.err, "tree_count_brute: input ends before n\n");
  EXPECT_EQ(short_input.exit_code, 1);
}

}  // namespace
