// crosscheck's own parts on every small instance: every parent list of up to 6 vertices with
// every parent in 1..n (cycles and self-loops included), every word of up to 6 bytes over abc,
// each walked by one test per property, in-process. Then crosscheck itself: its report does not
// depend on --jobs.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/crosscheck_support.h"
#include "tests/tool_properties.h"
#include "tools/checking/enumeration.h"
#include "tools/generator/instance_check.h"

namespace {

using testing_support::tree_failure;

// Beside the enumeration: instances on which a part went wrong once.
const char* const fixture_trees[] = {
    // A cycle 5 -> 7 -> 5 with vertex 6 below it: removing the subtree of 7 removes its own
    // parent, and the walk over the vertices went past their end.
    "8 4\n1 1 1 6 7 5 5\n",
    // Several cycles, some with vertices hanging below them, from a random campaign.
    "26 4\n15 15 25 21 1 10 25 21 5 15 10 1 10 24 20 2 1 24 20 24 21 23 23 2 18\n",
    // Two vertices of three children each, from which no single vertex can go: removing vertex 3
    // together with one of its children leaves the root with three.
    "9 4\n1 1 2 2 2 3 3 3\n",
};

// Every parent list of 1..6 vertices (each parent in 1..n), with K = `k`, then the fixtures.
std::vector<instances::tree_instance> every_small_parent_list(long long k) {
  const checking::tree_enumeration all({1, 6}, {k, k}, true);
  std::vector<instances::tree_instance> lists;
  for (unsigned long long i = 0; i < all.count(); ++i) lists.push_back(all.at(i));
  for (const char* text : fixture_trees) {
    instances::tree_instance tree = testing_support::tree_of_text(text);
    tree.k = k;
    lists.push_back(tree);
  }
  return lists;
}

constexpr std::size_t small_parent_lists = 1 + 2 + 9 + 64 + 625 + 7776 + std::size(fixture_trees);

int vertices(const instances::tree_instance& t) {
  return static_cast<int>(t.parents.size()) + 1;
}

// The vertices of exactly three children (self-loops counted as children).
int vertices_of_three_children(const instances::tree_instance& t) {
  std::vector<int> children(t.parents.size() + 2, 0);
  for (const int p : t.parents) ++children[static_cast<std::size_t>(p)];
  return static_cast<int>(std::count(children.begin(), children.end(), 3));
}

// Each failure, on every parent list that shows it: the result is a tree instance of the range,
// still fails, is no larger and cannot lose a vertex; with batches of 1 and of 3 the result and
// the candidates tested are the same. Each failure that does not depend on the numbers has one
// smallest size, which the shrinking reaches from every start.
TEST(Properties, ShrinkingATree) {
  struct failure_case {
    const char* name;
    tree_failure failure;
    int smallest;  // vertices; 0 when removals alone may not reach it
  };
  const failure_case cases[] = {
      {"four vertices or more", {[](const auto& t) { return vertices(t) >= 4; }}, 4},
      {"a vertex of three children",
       {[](const auto& t) { return testing_support::most_children(t.parents) >= 3; }},
       4},
      {"a vertex that vertex 1 does not reach",
       {[](const auto& t) { return !testing_support::all_reached(t.parents); }},
       2},
      {"a cycle of two vertices or more",
       {[](const auto& t) { return testing_support::longest_cycle(t.parents) >= 2; }},
       3},
      {"K of 3 or more, and an edge",
       {[](const auto& t) { return t.k >= 3 && vertices(t) >= 2; }},
       2},
      {"vertex n is the parent of vertex 2 (which depends on the numbers)",
       {[](const auto& t) { return vertices(t) >= 2 && t.parents[0] == vertices(t); }, false},
       0},
      // Removing any one vertex makes n odd.
      {"K of 3 or more, and n even",
       {[](const auto& t) { return t.k >= 3 && vertices(t) % 2 == 0; }},
       2},
      {"two vertices of exactly three children",
       {[](const auto& t) { return vertices_of_three_children(t) >= 2; }},
       7},
  };
  const std::vector<instances::tree_instance> lists = every_small_parent_list(4);
  ASSERT_EQ(lists.size(), small_parent_lists);
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t shrunk = 0;
    for (const instances::tree_instance& input : lists) {
      if (!c.failure.fails(input)) continue;
      ++shrunk;
      instances::tree_instance one;
      instances::tree_instance three;
      std::size_t tried_one = 0;
      std::size_t tried_three = 0;
      ASSERT_EQ(testing_support::shrunk_tree_problem(input, {1, 6}, c.failure, 1, &one, &tried_one),
                "");
      ASSERT_EQ(
          testing_support::shrunk_tree_problem(input, {1, 6}, c.failure, 3, &three, &tried_three),
          "");
      ASSERT_EQ(three.parents, one.parents) << instances::tree_text(input.parents, input.k);
      ASSERT_EQ(three.k, one.k);
      ASSERT_EQ(tried_three, tried_one);
      if (c.smallest > 0) {
        ASSERT_EQ(vertices(one), c.smallest) << instances::tree_text(input.parents, input.k);
      }
    }
    EXPECT_GT(shrunk, 0u);
  }
}

// Each failure, on every word of up to 6 bytes over abc that shows it.
TEST(Properties, ShrinkingAWord) {
  struct failure_case {
    const char* name;
    bool (*fails)(const std::string&);
  };
  const failure_case cases[] = {
      {"every word", [](const std::string&) { return true; }},
      {"three bytes or more", [](const std::string& w) { return w.size() >= 3; }},
      {"a c, which must stay", [](const std::string& w) { return w.find('c') != w.npos; }},
      {"the pair ba", [](const std::string& w) { return w.find("ba") != w.npos; }},
      {"a byte twice in a row",
       [](const std::string& w) { return std::adjacent_find(w.begin(), w.end()) != w.end(); }},
      {"an odd count of b",
       [](const std::string& w) { return std::count(w.begin(), w.end(), 'b') % 2 == 1; }},
  };
  const checking::word_enumeration all({0, 6}, "abc");
  ASSERT_EQ(all.count(), 1 + 3 + 9 + 27 + 81 + 243 + 729);
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (unsigned long long i = 0; i < all.count(); ++i) {
      const std::string input = all.at(i);
      if (!c.fails(input)) continue;
      std::string one;
      std::string three;
      ASSERT_EQ(testing_support::shrunk_word_problem(input, "abc", c.fails, 1, &one), "");
      ASSERT_EQ(testing_support::shrunk_word_problem(input, "abc", c.fails, 3, &three), "");
      ASSERT_EQ(three, one) << input;
    }
  }
}

// The text drawing, in both kinds of lines, and the Graphviz graph of every parent list name each
// vertex once, where it belongs.
TEST(Properties, DrawingATree) {
  const std::vector<instances::tree_instance> lists = every_small_parent_list(3);
  ASSERT_EQ(lists.size(), small_parent_lists);
  for (const instances::tree_instance& t : lists) {
    SCOPED_TRACE(instances::tree_text(t.parents, t.k));
    ASSERT_EQ(testing_support::drawing_problem(t.parents, drawing::tree_lines::ascii), "");
    ASSERT_EQ(testing_support::drawing_problem(t.parents, drawing::tree_lines::utf8), "");
    ASSERT_EQ(testing_support::dot_problem(t.parents), "");
  }
}

// The check of a generator's output accepts what the tree programs' reader accepts and names the
// same fault, and the drawings read a parent list from just those texts: on every parent list,
// written with several separators, and on each of them spoilt token by token (a bad token, a value
// out of range, a missing parent, text after the last one).
TEST(Properties, CheckingAGeneratorsOutput) {
  const std::vector<instances::tree_instance> lists = every_small_parent_list(3);
  const char* const separators[] = {" ", "\n", "\t", "\r\n", " \v\f "};
  auto compare = [](const std::string& text) {
    SCOPED_TRACE(text);
    const std::optional<std::string> problem = generators::tree_instance_problem(text);
    EXPECT_EQ(problem, testing_support::reader_problem(text));
    EXPECT_EQ(testing_support::parents_of_text_problem(text, 100), "");
    return problem.has_value();
  };
  std::size_t spoilt_texts = 0;
  std::size_t rejected = 0;
  for (const instances::tree_instance& t : lists) {
    std::vector<std::string> tokens = {std::to_string(vertices(t)), std::to_string(t.k)};
    for (const int p : t.parents) tokens.push_back(std::to_string(p));
    auto joined = [&](const std::vector<std::string>& words, const char* separator) {
      std::string text;
      for (const std::string& w : words) text += (text.empty() ? "" : separator) + w;
      return text;
    };
    for (const char* separator : separators) {
      ASSERT_FALSE(compare(joined(tokens, separator) + separator));
    }
    ASSERT_FALSE(compare(joined(tokens, " ") + " 7 and more"));
    if (vertices(t) > 4) continue;
    const std::string n_plus_1 = std::to_string(vertices(t) + 1);
    const std::vector<std::string> spoilt = {"x",
                                             "1x",
                                             "+",
                                             "-",
                                             "0",
                                             "-1",
                                             n_plus_1,
                                             "2147483648",
                                             "-2147483649",
                                             "1.0",
                                             "0x1",
                                             "99999999999",
                                             "99999999999x",
                                             "\x01",
                                             "\xC2\xA0",
                                             "123456789012345678901234567890",
                                             "+1",
                                             "-0",
                                             "01"};
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      std::vector<std::string> missing(tokens.begin(), tokens.begin() + static_cast<long>(i));
      ++spoilt_texts;
      rejected += compare(joined(missing, "\n"));
      for (const std::string& token : spoilt) {
        std::vector<std::string> other = tokens;
        other[i] = token;
        ++spoilt_texts;
        rejected += compare(joined(other, " ") + "\n");
        ++spoilt_texts;
        rejected += compare(joined(other, " "));
      }
    }
  }
  // Hand-made texts around the edges of the format.
  for (const char* text : {"", "   ", "\n\n", "1", "1 ", "1 3", "1\t-2147483648", "0 3", "-5 3",
                           "2147483647 3", "3 2147483647 1", "2 3 1\x01", "2 3 \x7F", "3 3 1 1x y",
                           "2 3 1\"\\", "2 3 \xFF\xFE", "2 99999999999 1", "2 -2147483649 1"}) {
    ++spoilt_texts;
    rejected += compare(text);
  }
  EXPECT_GT(rejected, spoilt_texts * 3 / 4);
}

// Every index of an enumeration gives another instance, and a tree enumeration's trees are trees.
TEST(Properties, EnumeratingInstances) {
  struct tree_case {
    instances::int_range n;
    instances::int_range k;
    bool arbitrary;
    unsigned long long count;
  };
  const tree_case cases[] = {
      {{1, 6}, {2, 3}, true, 2 * (1 + 2 + 9 + 64 + 625 + 7776)},
      {{1, 7}, {3, 3}, false, 1 + 1 + 3 + 16 + 125 + 1296 + 16807},
      {{5, 6}, {-1, 1}, false, 3 * (125 + 1296)},
  };
  for (const tree_case& c : cases) {
    SCOPED_TRACE(c.count);
    const checking::tree_enumeration all(c.n, c.k, c.arbitrary);
    ASSERT_EQ(all.count(), c.count);
    std::set<std::string> seen;
    for (unsigned long long i = 0; i < c.count; ++i) {
      const instances::tree_instance t = all.at(i);
      ASSERT_GE(vertices(t), c.n.low);
      ASSERT_LE(vertices(t), c.n.high);
      ASSERT_TRUE(t.k >= c.k.low && t.k <= c.k.high);
      ASSERT_TRUE(c.arbitrary || testing_support::all_reached(t.parents)) << i;
      ASSERT_TRUE(seen.insert(instances::tree_text(t.parents, t.k)).second) << i;
    }
  }
  const checking::word_enumeration words({0, 6}, "abc");
  std::set<std::string> seen;
  for (unsigned long long i = 0; i < words.count(); ++i) {
    ASSERT_TRUE(seen.insert(words.at(i)).second) << i;
  }
  EXPECT_EQ(seen.size(), 1093u);
}

// A failure found on a tree with cycles is reported and shrunk the same way whatever --jobs is;
// shrinking such a tree once read past the end of its vertices.
TEST(CrosscheckReport, IsTheSameForEveryJobs) {
  const testing_support::script generator("printf '8 4\\n1 1 1 6 7 5 5\\n'\n");
  const std::vector<std::string> cases[] = {
      {"--generator", generator.path(), "--seed", "1", "--runs", "3"},
      {"--k", "4", "--seed", "33", "--runs", "5"},
      {"--shape", "arbitrary", "--n", "20..60", "--k", "4", "--seed", "2", "--runs", "20"},
  };
  for (const std::vector<std::string>& c : cases) {
    std::vector<std::string> args = {"--family",   "tree",
                                     "--quiet",    "--no-draw",
                                     "--programs", "tree_count_pairs,tree_count_bounded"};
    args.insert(args.end(), c.begin(), c.end());
    SCOPED_TRACE(args[args.size() - 3]);
    std::vector<std::string> one = args;
    one.insert(one.end(), {"--jobs", "1"});
    std::vector<std::string> six = args;
    six.insert(six.end(), {"--jobs", "6"});
    const auto first = testing_support::run_tool("crosscheck", one);
    const auto second = testing_support::run_tool("crosscheck", six);
    EXPECT_EQ(first.exit_code, 1) << first.err;
    EXPECT_NE(first.out.find("instance shrunk from"), std::string::npos) << first.out;
    EXPECT_EQ(second.exit_code, first.exit_code);
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(second.err, first.err);
  }
}

}  // namespace
