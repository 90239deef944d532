// Every unlabelled rooted tree (crosscheck --all --unlabelled): the counts, the generator and the
// enumeration in-process, then crosscheck finding a planted fault that needs 13 vertices, and
// the search of the shapes below a shrunk tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/crosscheck_support.h"
#include "tools/checking/enumeration.h"
#include "tools/checking/shapes.h"

namespace {

using testing_support::program_path;
using testing_support::run_tool;
using testing_support::scoped_environment;
using testing_support::script;
using testing_support::temp_file;

const unsigned long long shapes_of[] = {1,   1,   2,    4,    9,     20,    48,    115,
                                        286, 719, 1842, 4766, 12486, 32973, 87811, 235381};

TEST(ShapeCount, FollowsTheCountsOfRootedTrees) {
  for (int n = 1; n <= 16; ++n) {
    EXPECT_EQ(static_cast<unsigned long long>(checking::shape_count(n)), shapes_of[n - 1]) << n;
  }
  EXPECT_EQ(checking::shape_count(0), 0u);
  EXPECT_EQ(static_cast<unsigned long long>(checking::shape_count(24)), 743724984ULL);
  // Beyond 64 bits from n = 48 on; beyond 128 bits it is held as the largest value.
  EXPECT_EQ(static_cast<unsigned long long>(checking::shape_count(40)), 11703780079612453ULL);
  EXPECT_EQ(static_cast<unsigned long long>(checking::shape_count(47)), 18103111141539779470ULL);
  EXPECT_TRUE(checking::shape_count(48) > checking::instance_count{~0ULL});
  EXPECT_TRUE(checking::shape_count(48) < checking::count_overflow);
  EXPECT_EQ(checking::shape_count(200), checking::count_overflow);
  EXPECT_EQ(checking::shape_count(2147483647), checking::count_overflow);
}

// The canonical form of the subtree of v, computed without the generator: the forms of the
// children sorted, in brackets.
std::string form_of(const std::vector<std::vector<int>>& children, int v) {
  std::vector<std::string> forms;
  for (const int c : children[static_cast<std::size_t>(v)]) forms.push_back(form_of(children, c));
  std::sort(forms.begin(), forms.end());
  std::string form = "(";
  for (const std::string& f : forms) form += f;
  return form + ")";
}

// Each n yields every shape exactly once, each a valid tree with its parents before their
// children and the children in preorder, from the path to the star.
TEST(ShapeGenerator, MakesEveryShapeOnceInPreorder) {
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    checking::shape_generator shapes(n);
    std::set<std::string> forms;
    std::vector<int> first;
    instances::parent_list last;
    do {
      const instances::parent_list parents = shapes.parents();
      ASSERT_EQ(parents.size(), static_cast<std::size_t>(n - 1));
      std::vector<std::vector<int>> children(static_cast<std::size_t>(n) + 1);
      std::vector<int> path{1};  // from the root to the latest vertex
      for (int v = 2; v <= n; ++v) {
        const int p = parents[static_cast<std::size_t>(v) - 2];
        // Preorder: the parent is on the path from the root to the vertex before.
        while (!path.empty() && path.back() != p) path.pop_back();
        ASSERT_FALSE(path.empty()) << "vertex " << v;
        path.push_back(v);
        children[static_cast<std::size_t>(p)].push_back(v);
        EXPECT_EQ(shapes.levels()[static_cast<std::size_t>(v) - 1],
                  static_cast<int>(path.size()) - 1);
      }
      EXPECT_TRUE(forms.insert(form_of(children, 1)).second);
      if (first.empty()) first = shapes.levels();
      last = parents;
    } while (shapes.next());
    EXPECT_EQ(forms.size(), shapes_of[n - 1]);
    for (int v = 0; v < n; ++v) EXPECT_EQ(first[static_cast<std::size_t>(v)], v);  // the path
    EXPECT_EQ(last, instances::parent_list(static_cast<std::size_t>(n) - 1, 1));   // the star
    EXPECT_FALSE(shapes.next());
  }
}

// Index i is the same instance in any order of asking, from any number of threads.
TEST(ShapeEnumeration, GivesEachIndexTheSameInstanceInAnyOrder) {
  const checking::shape_enumeration all({1, 9}, {2, 3});
  ASSERT_EQ(static_cast<unsigned long long>(all.count()),
            2u * (1 + 1 + 2 + 4 + 9 + 20 + 48 + 115 + 286));
  std::vector<instances::tree_instance> expected;
  for (int n = 1; n <= 9; ++n) {
    checking::shape_generator shapes(n);
    do {
      for (long long k = 2; k <= 3; ++k) expected.push_back({shapes.parents(), k});
    } while (shapes.next());
  }
  auto same = [&](unsigned long long i) {
    const instances::tree_instance got = all.at(i);
    return got.parents == expected[i].parents && got.k == expected[i].k;
  };
  for (unsigned long long i = 0; i < expected.size(); ++i) EXPECT_TRUE(same(i)) << i;
  std::mt19937_64 rng(5);
  for (int j = 0; j < 300; ++j) {
    const auto i = static_cast<unsigned long long>(instances::uniform(rng, 0, 971));
    EXPECT_TRUE(same(i)) << i;
  }
  const checking::shape_enumeration fresh({1, 9}, {2, 3});
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (unsigned long long i = static_cast<unsigned long long>(t); i < expected.size(); i += 4) {
        const instances::tree_instance got = fresh.at(i);
        if (got.parents != expected[i].parents || got.k != expected[i].k) ++wrong[t];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

struct usage_case {
  std::vector<std::string> args;
  std::string err;
};

TEST(CrosscheckShapes, RefusesWhatDoesNotGoTogetherOrIsTooMany) {
  const usage_case cases[] = {
      {{"--family", "tree", "--unlabelled"}, "crosscheck: --unlabelled applies to --all\n"},
      {{"--family", "word", "--all", "--unlabelled"},
       "crosscheck: --unlabelled applies to --family tree\n"},
      {{"--family", "tree", "--all", "--unlabelled", "--shape", "arbitrary"},
       "crosscheck: --unlabelled takes every shape; no --shape\n"},
      {{"--family", "tree", "--all", "--unlabelled", "--n", "1..24"},
       "crosscheck: --all --unlabelled: the ranges hold 1164532226 instances, more than 10^9; "
       "bound them with --runs or --shard\n"},
      {{"--family", "tree", "--all", "--unlabelled", "--n", "1..25", "--shard", "2/3"},
       "crosscheck: --all --unlabelled: the ranges hold 3231706871 instances, more than 10^9; "
       "bound them with --runs or --shard\n"},
      {{"--family", "tree", "--all", "--unlabelled", "--n", "30..60"},
       "crosscheck: --all --unlabelled: the ranges hold 25249943694880159555214959 instances, "
       "more than 2^64 - 1; bound them with --runs\n"},
      {{"--family", "tree", "--all", "--unlabelled", "--n", "1..100", "--shard", "1/2"},
       "crosscheck: --all --unlabelled: the ranges hold more than "
       "340282366920938463463374607431768211454 instances, more than 2^64 - 1; bound them with "
       "--runs\n"},
  };
  for (const usage_case& c : cases) {
    std::vector<std::string> args = c.args;
    for (const char* more : {"--programs", "wrong_answer,wrong_answer", "--quiet"})
      args.push_back(more);
    SCOPED_TRACE(args[2]);
    const auto result = run_tool("crosscheck", args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
}

// The count comes first; --runs takes the first shapes and --shard a part of them.
TEST(CrosscheckShapes, PrintsTheCountAndKeepsToRunsAndShards) {
  const auto capped =
      run_tool("crosscheck", {"--family", "tree", "--all", "--unlabelled", "--n", "1..40", "--runs",
                              "30", "--programs", "wrong_answer,wrong_answer", "--quiet"});
  EXPECT_EQ(capped.exit_code, 0) << capped.err;
  EXPECT_EQ(capped.out,
            "crosscheck: 18051410449495274 shapes of 1..40 vertices, K 3: 18051410449495274 "
            "instances, the first 30 of them run\ncrosscheck: no difference in 30 runs (every "
            "shape)\n");
  const auto shard = run_tool(
      "crosscheck", {"--family", "tree", "--all", "--unlabelled", "--n", "1..9", "--k", "2..3",
                     "--shard", "2/5", "--programs", "wrong_answer,wrong_answer", "--quiet"});
  EXPECT_EQ(shard.exit_code, 0) << shard.err;
  EXPECT_EQ(shard.out,
            "crosscheck: 486 shapes of 1..9 vertices, K 2..3: 972 instances\n"
            "crosscheck: no difference in 195 runs (every shape, shard 2/5 of 972 runs)\n");
}

// Each shape once, as given, or once relabelled by the seed: the same shapes, other labels, and
// the same labels again for the same seed.
TEST(CrosscheckShapes, RelabelsEachShapeBySeed) {
  auto instances_of = [](const std::vector<std::string>& more) {
    temp_file seen;
    const script keep("cat >> " + seen.path() + "\necho >> " + seen.path() + "\necho 1\n");
    std::vector<std::string> args = {"--family",
                                     "tree",
                                     "--all",
                                     "--unlabelled",
                                     "--n",
                                     "1..6",
                                     "--jobs",
                                     "1",
                                     "--quiet",
                                     "--programs",
                                     keep.path() + ",wrong_answer"};
    args.insert(args.end(), more.begin(), more.end());
    const auto result = run_tool("crosscheck", args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return seen.read();
  };
  const std::string plain = instances_of({});
  const std::string relabelled = instances_of({"--relabel", "--seed", "4"});
  EXPECT_NE(plain, relabelled);
  EXPECT_EQ(relabelled, instances_of({"--relabel", "--seed", "4"}));
  EXPECT_NE(relabelled, instances_of({"--relabel", "--seed", "5"}));
  // Line by line, the same shape: the canonical forms agree.
  std::istringstream a(plain);
  std::istringstream b(relabelled);
  int shapes = 0;
  for (int n = 0, m = 0; a >> n; ++shapes) {
    long long k = 0;
    long long l = 0;
    ASSERT_TRUE(b >> m >> l);
    a >> k;
    ASSERT_EQ(n, m);
    EXPECT_EQ(k, l);
    std::vector<std::vector<int>> x(static_cast<std::size_t>(n) + 1);
    std::vector<std::vector<int>> y(static_cast<std::size_t>(n) + 1);
    for (int v = 2; v <= n; ++v) {
      int p = 0;
      int q = 0;
      a >> p;
      b >> q;
      x[static_cast<std::size_t>(p)].push_back(v);
      y[static_cast<std::size_t>(q)].push_back(v);
    }
    EXPECT_EQ(form_of(x, 1), form_of(y, 1));
  }
  EXPECT_EQ(shapes, 1 + 1 + 2 + 4 + 9 + 20);
}

// The number of the run of the shape (from 1) among those of 1..n vertices.
unsigned long long run_of_shape(int n, const instances::parent_list& wanted) {
  unsigned long long run = 1;
  for (int m = 1; m < n; ++m) run += shapes_of[m - 1];
  checking::shape_generator shapes(n);
  while (shapes.parents() != wanted && shapes.next()) ++run;
  return run;
}

// A vertex with four children that each have two leaves: 13 vertices at the fewest, found as the
// first failing run among the shapes and reported as it is. Under the sanitizers, which start
// each process far more slowly, the shard that holds it finds it, past every shape before it.
TEST(CrosscheckShapes, FindsTheThirteenVertexFault) {
  const scoped_environment fault("PLANTED_FAULT", "cherries");
  const instances::parent_list cherries = {1, 2, 2, 1, 5, 5, 1, 8, 8, 1, 11, 11};
  const unsigned long long run = run_of_shape(13, cherries);
  const std::string planted = program_path("planted_fault");
  std::vector<std::string> args = {"--family",
                                   "tree",
                                   "--all",
                                   "--unlabelled",
                                   "--n",
                                   "1..13",
                                   "--jobs",
                                   "4",
                                   "--no-prove",
                                   "--no-draw",
                                   "--quiet",
                                   "--programs",
                                   "wrong_answer," + planted};
  std::string label = "every shape";
#ifdef SANITIZE_BUILD
  const std::string part = std::to_string((run - 1) % 1000 + 1) + "/1000";
  args.insert(args.end(), {"--shard", part});
  label += ", shard " + part;
#endif
  const auto result = run_tool("crosscheck", args);
  EXPECT_EQ(result.exit_code, 1) << result.err;
  const std::string tree = instances::tree_text(cherries, 3);
  EXPECT_EQ(result.out.rfind("crosscheck: 20299 shapes of 1..13 vertices, K 3: 20299 instances\n"
                             "crosscheck: wrong_answer and " +
                                 planted + " print different outputs on run " +
                                 std::to_string(run) + " of 20299 (" + label +
                                 ")\ninstance as generated, 13 vertices:\n" + tree,
                             0),
            0u)
      << result.out;
  EXPECT_NE(result.out.find("instance shrunk from 13 vertices to 13 vertices ("), std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("shape of fewer"), std::string::npos);
}

// The report of a campaign whose shrunk tree had the shapes below it tried.
std::string proved_report(const char* fault, const std::vector<std::string>& more) {
  const scoped_environment planted("PLANTED_FAULT", std::string(fault));
  std::vector<std::string> args = {"--family",   "tree",
                                   "--runs",     "200",
                                   "--seed",     "3",
                                   "--no-draw",  "--quiet",
                                   "--programs", "wrong_answer," + program_path("planted_fault")};
  args.insert(args.end(), more.begin(), more.end());
  const auto result = run_tool("crosscheck", args);
  EXPECT_EQ(result.exit_code, 1) << result.err;
  return result.out;
}

std::string last_lines(const std::string& report, const std::string& from) {
  const std::size_t at = report.rfind(from);
  return at == std::string::npos ? report : report.substr(at);
}

// Shrinking alone may stop above the smallest failing tree; the trees below it find one, which
// is shrunk again, and the report says what was tried below it: every labelled tree below a few
// vertices, else every shape in its canonical labelling, in order whatever their number. The
// same for any --jobs.
TEST(CrosscheckShapes, ProvesTheShrunkTreeSmallest) {
  const std::string smallest = "instance shrunk from ";
  const std::string shapes_below = "no shape of fewer vertices fails in its canonical labelling ";
  struct proof_case {
    const char* fault;
    std::vector<std::string> options;
    std::string shrunk;  // the size reached
    std::string then;    // the search's part of the count of candidates, when it found one
    std::string proof;   // the line after the report of the shrunk tree
  };
  const proof_case cases[] = {
      {"even",
       {"--shape", "random", "--n", "10..30"},
       "to 2 vertices",
       "",
       "no tree of fewer vertices fails (every labelled tree of 1..1 vertices tried)"},
      {"two_threes",
       {"--shape", "hubs", "--n", "20..40"},
       "to 7 vertices",
       "",
       "no tree of fewer vertices fails (every labelled tree of 1..6 vertices tried)"},
      // Vertex n deep below vertex n-1, a child of the root: shrinking stops at five vertices,
      // and only a labelling of four that is not canonical fails.
      {"labels",
       {"--n", "5..40"},
       "to 4 vertices",
       ", then 15 labelled trees of fewer than 5 vertices, the last failing, and ",
       "no tree of fewer vertices fails (every labelled tree of 1..3 vertices tried)"},
      // Three vertices, or twelve (twenty) and more, from stars: shrinking stops at a star of
      // twelve (twenty), since no step of it removes nine leaves at once; the first shape of
      // three fails, however many shapes lie below.
      {"three_or_twelve",
       {"--shape", "star", "--n", "12..20"},
       "to 3 vertices",
       ", then 3 shapes of fewer than 12 vertices, the last failing, and ",
       shapes_below + "(every shape of 1..2 vertices tried; other labellings not tried)"},
      {"three_or_twenty",
       {"--shape", "star", "--n", "20..30"},
       "to 3 vertices",
       ", then 3 shapes of fewer than 20 vertices, the last failing, and ",
       shapes_below + "(every shape of 1..2 vertices tried; other labellings not tried)"},
  };
  for (const proof_case& c : cases) {
    SCOPED_TRACE(c.fault);
    std::vector<std::string> one = c.options;
    one.insert(one.end(), {"--jobs", "1"});
    const std::string report = proved_report(c.fault, one);
    const std::string tail = last_lines(report, smallest);
    EXPECT_NE(tail.find(c.shrunk + " ("), std::string::npos) << report;
    EXPECT_NE(tail.find("\n" + c.proof + "\n"), std::string::npos) << report;
    if (!c.then.empty()) {
      EXPECT_NE(tail.find(c.then), std::string::npos) << report;
    }
    std::vector<std::string> three = c.options;
    three.insert(three.end(), {"--jobs", "3"});
    EXPECT_EQ(proved_report(c.fault, three), report);
    std::vector<std::string> unproved = c.options;
    unproved.push_back("--no-prove");
    EXPECT_EQ(proved_report(c.fault, unproved).find(" of fewer vertices"), std::string::npos);
  }
}

// Above twelve vertices the shapes below are tried in order until --shrink-time runs out, and the
// line says how far the search got: the first shapes, and the sizes they hold whole.
TEST(CrosscheckShapes, SaysHowFarTheShapesBelowWereTried) {
  const std::string report = proved_report(
      "twenty_or_more", {"--shape", "star", "--n", "20..30", "--shrink-time", "8", "--jobs", "2"});
  const std::string tail = last_lines(report, "instance shrunk from ");
  EXPECT_NE(tail.find(" to 20 vertices ("), std::string::npos) << report;
  const std::regex line(
      "\nshapes of fewer vertices not all tried: the first [1-9][0-9]* of 7421146, in their "
      "canonical labelling \\(every one of 1\\.\\.[1-9][0-9]* vertices\\), stopped by "
      "--shrink-time 8 s\n$");
  EXPECT_TRUE(std::regex_search(tail, line)) << report;
}

}  // namespace
