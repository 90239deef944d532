// Shrinking in-process, on a check that stands for a failing program: whole subtrees go first,
// the result and the candidates counted do not depend on the size of the batches, and K comes
// to the simplest value of its range in few candidates.

#include "tools/shrinking/shrink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The header of an instance text and the number of children of its busiest vertex.
struct tree_summary {
  int n = 0;
  long long k = 0;
  int most_children = 0;
  int of_three = 0;  // vertices of exactly three children
  // Depths from the root at 0, of the vertices the root reaches.
  int at_depth_1 = 0;
  int at_depth_2 = 0;
  int twin_cherries = 0;  // the most cherries (two children, both leaves) at one depth
};

tree_summary summary(const std::string& text) {
  std::istringstream in(text);
  tree_summary s;
  in >> s.n >> s.k;
  std::vector<int> children(static_cast<std::size_t>(std::max(s.n, 0)) + 1, 0);
  std::vector<int> parent(children.size(), 0);
  for (int v = 2; v <= s.n && in >> parent[v]; ++v) ++children[parent[v]];
  s.most_children = *std::max_element(children.begin(), children.end());
  s.of_three = static_cast<int>(std::count(children.begin(), children.end(), 3));
  std::vector<int> leaf_children(children.size(), 0);
  for (int v = 2; v <= s.n; ++v) leaf_children[parent[v]] += children[v] == 0;
  std::vector<int> cherries(children.size(), 0);
  for (int v = 1; v <= s.n; ++v) {
    int depth = 0;
    int u = v;
    for (; u != 1 && depth <= s.n; u = parent[u]) ++depth;
    if (u != 1) continue;  // on or below a cycle
    s.at_depth_1 += depth == 1;
    s.at_depth_2 += depth == 2;
    if (children[v] == 2 && leaf_children[v] == 2)
      s.twin_cherries = std::max(s.twin_cherries, ++cherries[depth]);
  }
  return s;
}

// A check that fails (returns the index of the first failing text) when `fails` holds, and
// keeps every text it was given; past `limit` texts it throws, which ends shrinking.
struct recording_check {
  std::vector<std::string> tried;
  std::size_t limit = 100000;
  shrinking::first_failing check(bool (*fails)(const tree_summary&)) {
    return [this, fails](const std::vector<std::string>& texts) -> std::optional<std::size_t> {
      for (std::size_t i = 0; i < texts.size(); ++i) {
        if (tried.size() == limit) throw std::runtime_error("too many candidates");
        tried.push_back(texts[i]);
        if (fails(summary(texts[i]))) return i;
      }
      return std::nullopt;
    };
  }
};

bool has_three_children(const tree_summary& s) {
  return s.most_children >= 3;
}

// On a failure that needs a vertex of three children, the result and the candidates counted do
// not depend on the size of the batches.
TEST(Shrink, RemovesSubtreesAndDoesNotDependOnTheBatch) {
  std::mt19937_64 rng(4);
  instances::tree_instance tree;
  tree.parents = instances::make_tree(instances::tree_shape::random, 3000, rng);
  std::vector<std::string> results;
  std::vector<std::size_t> counted;
  for (const std::size_t batch : {1, 3, 16}) {
    SCOPED_TRACE(batch);
    recording_check recorder;
    const auto shrunk =
        shrinking::shrink_tree(tree, {3, 3}, recorder.check(has_three_children), batch);
    results.push_back(instances::tree_text(shrunk.parents, shrunk.k));
    counted.push_back(recorder.tried.size());
  }
  EXPECT_EQ(results[0], "4 3\n1 1 1\n");
  EXPECT_EQ(results[1], results[0]);
  EXPECT_EQ(results[2], results[0]);
  EXPECT_EQ(counted[1], counted[0]);
  EXPECT_EQ(counted[2], counted[0]);
  // Halves of children and whole subtrees first: far fewer tries than there are vertices.
  EXPECT_LT(counted[0], 100u) << counted[0];
}

// The first candidate drops the first half of the root's children with all below them: here the
// subtree of vertex 2, seven of the nine vertices, where a run of vertex numbers would take four.
TEST(Shrink, FirstCandidateIsAWholeSubtree) {
  instances::tree_instance tree;
  tree.k = 3;
  tree.parents = {1, 1, 2, 2, 2, 2, 2, 2};  // vertex 2 has six children, vertex 3 none
  recording_check recorder;
  shrinking::shrink_tree(tree, {3, 3}, recorder.check(has_three_children), 1);
  ASSERT_FALSE(recorder.tried.empty());
  EXPECT_EQ(recorder.tried[0], "2 3\n1\n");
}

// After both halves of a vertex's children, all of them go at once: here the root is left alone.
TEST(Shrink, AllChildrenGoAfterTheHalves) {
  instances::tree_instance tree;
  tree.k = 3;
  tree.parents = {1, 1, 2, 2, 2, 2, 2, 2};
  recording_check recorder;
  shrinking::shrink_tree(tree, {3, 3},
                         recorder.check([](const tree_summary& s) { return s.n <= 1; }), 1);
  ASSERT_EQ(recorder.tried.size(), 3u);
  EXPECT_EQ(recorder.tried[1], "8 3\n1 2 2 2 2 2 2\n");
  EXPECT_EQ(recorder.tried[2], "1 3\n\n");
}

// Shrinks `tree` (which must fail) with batches of 1 and 4: both reach `smallest` vertices, and
// the same tree.
void expect_shrinks_to(const instances::tree_instance& tree, bool (*fails)(const tree_summary&),
                       int smallest) {
  ASSERT_TRUE(fails(summary(instances::tree_text(tree.parents, tree.k))));
  std::vector<std::string> results;
  for (const std::size_t batch : {1, 4}) {
    recording_check recorder;
    const auto shrunk = shrinking::shrink_tree(tree, {3, 3}, recorder.check(fails), batch);
    results.push_back(instances::tree_text(shrunk.parents, shrunk.k));
    EXPECT_EQ(static_cast<int>(shrunk.parents.size()) + 1, smallest) << results.back();
  }
  EXPECT_EQ(results[1], results[0]);
}

// Failures that no single removal keeps from some of their instances, shrunk from large random
// trees to their smallest size with every batch.
TEST(Shrink, ReachesTheSmallestWherePairsMustGo) {
  struct smallest_case {
    const char* name;
    instances::tree_shape shape;
    bool (*fails)(const tree_summary&);
    int smallest;
  };
  const smallest_case cases[] = {
      {"two vertices of exactly three children", instances::tree_shape::random,
       [](const tree_summary& s) { return s.of_three >= 2; }, 7},
      {"n even", instances::tree_shape::arbitrary,
       [](const tree_summary& s) { return s.n % 2 == 0; }, 2},
  };
  for (const smallest_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int seed = 1; seed <= 6; ++seed) {
      std::mt19937_64 rng(static_cast<unsigned long long>(seed));
      instances::tree_instance tree;
      tree.k = 3;
      tree.parents = instances::make_tree(c.shape, 600, rng);
      if (c.fails(summary(instances::tree_text(tree.parents, tree.k))))
        expect_shrinks_to(tree, c.fails, c.smallest);
    }
  }
}

// Trees above eight vertices from which no single vertex, no vertex with its child and no run
// of numbers goes, only two vertices apart: one on each of two paths down to cherries at one
// depth, or a leaf of the root's with a leaf below its sibling.
TEST(Shrink, RemovesRelatedPairsFromLargerTrees) {
  struct pair_case {
    const char* name;
    instances::parent_list parents;
    bool (*fails)(const tree_summary&);
  };
  auto twin_cherries = [](const tree_summary& s) { return s.twin_cherries >= 2; };
  auto balanced_levels = [](const tree_summary& s) {
    return s.at_depth_1 >= 3 && s.at_depth_1 == s.at_depth_2;
  };
  const pair_case cases[] = {
      {"cherries at the ends of two paths",
       {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 11, 11},
       twin_cherries},
      // Six leaves below vertex 8, numbered before it, and six leaves of the root after it.
      {"as many vertices at depth 2 as at depth 1",
       {8, 8, 8, 8, 8, 8, 1, 1, 1, 1, 1, 1},
       balanced_levels},
  };
  for (const pair_case& c : cases) {
    SCOPED_TRACE(c.name);
    instances::tree_instance tree;
    tree.k = 3;
    tree.parents = c.parents;
    expect_shrinks_to(tree, c.fails, 7);
  }
}

struct k_case {
  const char* name;
  instances::int_range range;
  long long k;  // of the failing instance
  bool (*fails)(const tree_summary&);
  long long shrunk_k;
};

// K far above half the low end of its range comes down in few candidates: to the low end at
// once when that fails, and to the lowest failing K, by halving steps, when only part of the
// range fails; towards 0 from either side when the range holds 0.
TEST(Shrink, KComesDownInFewCandidates) {
  const k_case cases[] = {
      {"every K of the range fails", {1000000, 2000000}, 1987654, has_three_children, 1000000},
      {"K of 1500000 and more fails",
       {1000000, 2000000},
       1987654,
       [](const tree_summary& s) { return has_three_children(s) && s.k >= 1500000; },
       1500000},
      {"K of 1000 and more fails",
       {1000, 2000},
       1999,
       [](const tree_summary& s) { return has_three_children(s) && s.k >= 1234; },
       1234},
      {"a negative range",
       {-2000000, -1000000},
       -1987654,
       [](const tree_summary& s) { return has_three_children(s) && s.k <= -1500001; },
       -1500001},
      {"K of 2 and more fails, 0 in the range",
       {-5, 2000000000},
       1999999999,
       [](const tree_summary& s) { return has_three_children(s) && s.k >= 2; },
       2},
      {"K of -7 and less fails, 0 in the range",
       {-2000000000, 5},
       -1999999999,
       [](const tree_summary& s) { return has_three_children(s) && s.k <= -7; },
       -7},
  };
  for (const k_case& c : cases) {
    SCOPED_TRACE(c.name);
    instances::tree_instance tree;
    tree.k = c.k;
    tree.parents = {1, 1, 1};
    recording_check recorder;
    // Rounds of halving, each with its handful of vertex removals: a few hundred candidates.
    recorder.limit = 1000;
    try {
      const auto shrunk = shrinking::shrink_tree(tree, c.range, recorder.check(c.fails), 4);
      EXPECT_EQ(shrunk.k, c.shrunk_k);
      EXPECT_EQ(shrunk.parents, (instances::parent_list{1, 1, 1}));
    } catch (const std::runtime_error&) {
      ADD_FAILURE() << "still shrinking after " << recorder.limit << " candidates, at "
                    << recorder.tried.back();
    }
  }
}

}  // namespace

namespace {

// Runs of bytes of a word that no candidate keeps failing, so that every one is tried:
// runs of four at 0 and 4, then shifted by two at 2 and 6 (cut at the end); runs of two at 0, 2
// and 4 (at 6 it would repeat a candidate), then shifted by one at 1, 3, 5 and 7; then single
// bytes.
TEST(Shrink, ShiftedRunsStartHalfARunLater) {
  std::vector<std::string> tried;
  const shrinking::first_failing passes =
      [&](const std::vector<std::string>& texts) -> std::optional<std::size_t> {
    tried.insert(tried.end(), texts.begin(), texts.end());
    return std::nullopt;
  };
  shrinking::shrink_word("abcdefgh", "abcdefgh", passes, 1);
  const std::vector<std::string> runs = {"efgh",   "abcd",   "abgh",    "abcdef",
                                         "cdefgh", "abefgh", "abcdgh",  "adefgh",
                                         "abcfgh", "abcdeh", "abcdefg", "bcdefgh"};
  ASSERT_GE(tried.size(), runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(tried[i], shrinking::word_text(runs[i])) << i;
  }
}

}  // namespace
