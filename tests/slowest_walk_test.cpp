// slowest over a range of sizes: the growers in-process (every grower of many small trees and
// words gives a valid instance of exactly the size asked for, the same for the same seed, and
// keeps the pattern it grows), and the walk as a user runs it: a variant quadratic on a structure
// that no shape has is found growing faster than every shape, one whose worst case is a shape is
// not, the walk is the same for any --jobs, an interrupted walk keeps the sizes done, and the
// options of a walk are refused without one.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/crosscheck_support.h"
#include "tests/process.h"
#include "tests/slowest_support.h"
#include "tools/meter/meter.h"
#include "tools/slowest/growers.h"
#include "tools/slowest/mutation.h"
#include "tools/slowest/starts.h"
#include "tools/slowest/walk.h"
#include "tools/slowest/walk_report.h"

namespace {

using testing_support::program_path;
using testing_support::script;
using testing_support::temp_file;
using testing_support::temp_folder;

using testing_support::run_slowest;

// The most legs (children with exactly one child) below one vertex.
long long most_legs(const instances::parent_list& parents) {
  const std::vector<long long> legs = testing_support::legs_below(parents);
  return *std::max_element(legs.begin(), legs.end());
}

// A spider: vertex 1 with `legs` legs of two vertices each.
instances::parent_list spider(int legs) {
  instances::parent_list parents;
  for (int leg = 0; leg < legs; ++leg) {
    parents.push_back(1);
    parents.push_back(static_cast<int>(parents.size()) + 1);
  }
  return parents;
}

// Every grower on trees of several shapes and every size up to 12, grown to every size up to
// three times as large: a tree rooted at 1 of exactly that size and the same K, the same tree
// again from the same seed.
TEST(SlowestGrowers, TreesGrowToExactlyTheirSize) {
  std::mt19937_64 rng(11);
  for (int m = 1; m <= 12; ++m) {
    for (const instances::tree_shape shape :
         {instances::tree_shape::random, instances::tree_shape::path, instances::tree_shape::star,
          instances::tree_shape::binary, instances::tree_shape::relabelled}) {
      checking::instance from;
      from.tree = {instances::make_tree(shape, m, rng), 4};
      if (shape == instances::tree_shape::relabelled) {
        from.tree.parents = instances::relabel(from.tree.parents, rng);
      }
      for (std::size_t kind = 0; kind < slowest::grower_count(true); ++kind) {
        for (int n = m; n <= 3 * m; ++n) {
          std::mt19937_64 seeded(static_cast<unsigned long long>(n));
          const checking::instance grown = slowest::grow(from, kind, n, seeded);
          ASSERT_EQ(grown.tree.parents.size() + 1, static_cast<std::size_t>(n))
              << slowest::tree_grower_names[kind] << " on " << from.text();
          ASSERT_TRUE(slowest::is_tree(grown.tree.parents))
              << slowest::tree_grower_names[kind] << " on " << from.text() << " gave "
              << grown.text();
          EXPECT_EQ(grown.tree.k, 4);
          std::mt19937_64 again(static_cast<unsigned long long>(n));
          EXPECT_EQ(slowest::grow(from, kind, n, again).tree.parents, grown.tree.parents);
        }
      }
    }
  }
}

// What each tree grower keeps: widening a spider gives a spider of more legs, repeating a tree
// keeps it as it was at the front, and lengthening a path gives a path.
TEST(SlowestGrowers, TreeGrowersKeepTheirPattern) {
  checking::instance legs;
  legs.tree = {spider(5), 3};
  std::mt19937_64 rng(3);
  EXPECT_EQ(most_legs(slowest::grow(legs, 2, 41, rng).tree.parents), 20);
  const instances::parent_list repeated = slowest::grow(legs, 0, 31, rng).tree.parents;
  EXPECT_TRUE(std::equal(legs.tree.parents.begin(), legs.tree.parents.end(), repeated.begin()));
  checking::instance path;
  path.tree = {{1, 2, 3}, 3};
  const instances::parent_list longer = slowest::grow(path, 1, 30, rng).tree.parents;
  std::vector<int> children(31, 0);
  for (const int p : longer) ++children[static_cast<std::size_t>(p)];
  EXPECT_EQ(*std::max_element(children.begin(), children.end()), 1);
}

// The word growers, on words of every length up to 10, grown to every length up to three times
// as long: exactly that long, of the bytes the word had; repeat is periodic, stretch keeps the
// order of the bytes.
TEST(SlowestGrowers, WordsGrowToExactlyTheirLength) {
  const struct {
    std::size_t kind;
    const char* word;
    long long n;
    const char* grown;
  } cases[] = {
      {0, "abc", 8, "abcabcab"}, {1, "abc", 8, "aabbbccc"}, {0, "z", 3, "zzz"}, {1, "ab", 2, "ab"}};
  std::mt19937_64 rng(1);
  for (const auto& c : cases) {
    checking::instance from;
    from.is_tree = false;
    from.word = c.word;
    EXPECT_EQ(slowest::grow(from, c.kind, c.n, rng).word, c.grown) << c.word;
  }
  for (std::size_t m = 1; m <= 10; ++m) {
    checking::instance from;
    from.is_tree = false;
    from.word = std::string("qwertyuiop").substr(0, m);
    for (std::size_t kind = 0; kind < slowest::grower_count(false); ++kind) {
      for (std::size_t n = m; n <= 3 * m; ++n) {
        const std::string grown = slowest::grow(from, kind, static_cast<long long>(n), rng).word;
        ASSERT_EQ(grown.size(), n) << slowest::word_grower_names[kind] << " on " << from.word;
        EXPECT_EQ(grown.find_first_not_of(from.word), std::string::npos) << grown;
      }
    }
  }
}

// Cutting carries a pattern down: every tree of up to 12 vertices cut to every smaller size is a
// tree of exactly that size, whose vertices keep the order of their numbers and are the first in
// depth-first order; a spider keeps whole legs, a relabelled path stays a path; a word keeps
// its first bytes.
TEST(SlowestGrowers, CutsKeepTheFirstVerticesInDepthFirstOrder) {
  std::mt19937_64 rng(5);
  for (int m = 1; m <= 12; ++m) {
    for (const instances::tree_shape shape :
         {instances::tree_shape::random, instances::tree_shape::binary,
          instances::tree_shape::relabelled}) {
      checking::instance from;
      from.tree = {instances::make_tree(shape, m, rng), 3};
      for (int n = 1; n <= m; ++n) {
        const checking::instance cut = slowest::cut(from, n);
        ASSERT_EQ(cut.tree.parents.size() + 1, static_cast<std::size_t>(n)) << from.text();
        ASSERT_TRUE(slowest::is_tree(cut.tree.parents)) << from.text() << " cut to " << n;
      }
    }
  }
  checking::instance legs;
  legs.tree = {spider(20), 3};
  EXPECT_EQ(most_legs(slowest::cut(legs, 21).tree.parents), 10);
  // 1 - 3 - 2 - 4: the first three in depth-first order are 1, 3 and 2, which keep their numbers.
  checking::instance path;
  path.tree = {{3, 1, 2}, 3};
  EXPECT_EQ(slowest::cut(path, 3).tree.parents, (instances::parent_list{3, 1}));
  checking::instance word;
  word.is_tree = false;
  word.word = "abcabc";
  EXPECT_EQ(slowest::cut(word, 4).word, "abca");
}

// The grown starts of a walk: one per grower, named for the size they come from, K following
// the size under --k n.
TEST(SlowestGrowers, GrownStartsAreNamedAndSized) {
  slowest::slowest_options options;
  options.k_is_n = true;
  slowest::walk_step before;
  before.n = 11;
  before.best.tree = {spider(5), 11};
  std::string problem;
  const std::vector<slowest::start> grown = slowest::grown_starts(options, before, 22, problem);
  ASSERT_TRUE(problem.empty()) << problem;
  ASSERT_EQ(grown.size(), slowest::grower_count(true));
  EXPECT_EQ(grown[2].name, "grown from n=11 (widen)");
  for (const slowest::start& s : grown) {
    EXPECT_FALSE(s.shape);
    EXPECT_EQ(s.made.tree.parents.size(), 21u);
    EXPECT_EQ(s.made.tree.k, 22);
  }
}

// The exponent of a fit in the JSON copy of a walk, or -1.
double fitted_exponent(const std::string& json, const std::string& shape) {
  const std::regex fit("\\{\"shape\": \"" + shape +
                       "\", \"kind\": \"polynomial\", \"exponent\": ([-0-9.e+]+)");
  std::smatch m;
  return std::regex_search(json, m, fit) ? std::stod(m[1]) : -1;
}

// The variant quadratic in the legs below one vertex, linear on every shape: the walk finds
// instances growing faster than every shape, like n^2, keeps the instance of every size, and
// the instance at the largest carries many more legs than any shape.
TEST(SlowestWalk, FindsTheLegsVariantGrowingFasterThanEveryShape) {
#ifdef SANITIZE_BUILD
  GTEST_SKIP() << "a sanitized program is not counted under valgrind";
#endif
  if (process::find_in_path("valgrind").empty()) GTEST_SKIP() << "no valgrind";
  temp_folder folder;
  const std::string json = folder.path() + "/walk.json";
  const process::child_result r = run_slowest(
      {"--family", "tree", "--programs",
       program_path("tree_count_pairs_square_legs") + "," + program_path("tree_count_pairs"), "--n",
       "50..400", "--cost", "instructions", "--evaluations", "120", "--jobs", "4", "--quiet",
       "--save-instances", folder.path(), "--json", json});
  ASSERT_EQ(r.exit_code, 0) << r.err.kept;
  EXPECT_NE(r.out.kept.find(", faster than every shape (the costliest, "), std::string::npos)
      << r.out.kept;
  const std::string copy = folder.read("walk.json");
  // The legs' work is quadratic; fitted over 50..400 with the start's cost in it, the exponent
  // lies between the shapes' 1 and 3 (1.8 to 2.9 over seeds 1 to 5).
  EXPECT_GT(fitted_exponent(copy, "found"), 1.5) << copy;
  EXPECT_NE(copy.find("\"faster\": true"), std::string::npos) << copy;

  slowest::slowest_options options;
  options.n = 400;
  options.shapes = {"random", "path",   "star", "caterpillar",
                    "broom",  "binary", "hubs", "relabelled"};
  long long shapes_most = 0;
  for (const slowest::start& s : slowest::make_starts(options, nullptr).points) {
    shapes_most = std::max(shapes_most, most_legs(s.made.tree.parents));
  }
  for (const int n : {50, 100, 200, 400}) {
    checking::instance found;
    ASSERT_TRUE(
        slowest::read_instance(folder.read("found-n" + std::to_string(n) + ".txt"), true, found));
    ASSERT_EQ(found.tree.parents.size() + 1, static_cast<std::size_t>(n));
    if (n == 400) {
      EXPECT_GT(most_legs(found.tree.parents), 4 * shapes_most) << r.out.kept;
    }
  }
}

// The variant quadratic in the leaves below one vertex, whose worst case is the star: over ten
// seeds, the found instances grow no faster than the shapes.
TEST(SlowestWalk, AShapesWorstCaseIsNoFasterThanTheShapes) {
#ifdef SANITIZE_BUILD
  GTEST_SKIP() << "a sanitized program is not counted under valgrind";
#endif
  if (process::find_in_path("valgrind").empty()) GTEST_SKIP() << "no valgrind";
  for (int seed = 1; seed <= 10; ++seed) {
    const process::child_result r = run_slowest(
        {"--family", "tree", "--programs", program_path("tree_count_pairs_square_leaves"), "--n",
         "50..200", "--cost", "instructions", "--evaluations", "16", "--jobs", "4", "--quiet",
         "--seed", std::to_string(seed)});
    ASSERT_EQ(r.exit_code, 0) << r.err.kept;
    EXPECT_NE(r.out.kept.find(", no faster than the shapes within the measurement (the "
                              "costliest, star, like n^"),
              std::string::npos)
        << "seed " << seed << "\n"
        << r.out.kept;
  }
}

// A program whose time cannot depend on the instance: under noisy costs and peak memory, every
// size's instance is its slowest shape's, since a seeming gain measured again is noise. The
// folder of --save-instances is made when it is missing.
TEST(SlowestWalk, NoiseIsNoInstanceBeyondTheShapes) {
  const std::string idle = process::find_in_path("true");
  ASSERT_FALSE(idle.empty());
  for (const char* cost : {"cpu", "wall", "memory"}) {
    temp_folder folder;
    const process::child_result r = run_slowest(
        {"--family", "word", "--programs", idle, "--n", "20..80", "--cost", cost, "--evaluations",
         "40", "--jobs", "4", "--quiet", "--save-instances", folder.path() + "/made"});
    ASSERT_EQ(r.exit_code, 0) << r.err.kept;
    for (const long long n : {20, 40, 80}) {
      slowest::slowest_options options;
      options.trees = false;
      options.n = n;
      options.shapes = {"random", "rising", "falling", "constant"};
      const slowest::starts from = slowest::make_starts(options, nullptr);
      const std::string kept = folder.read("made/found-n" + std::to_string(n) + ".txt");
      EXPECT_TRUE(std::any_of(from.points.begin(), from.points.end(),
                              [&](const slowest::start& s) { return s.made.text() == kept; }))
          << cost << ", n = " << n << ": " << kept << "\n"
          << r.out.kept;
    }
    std::filesystem::remove_all(folder.path() + "/made");
  }
}

// Under a count, the whole walk (every size's costs and instance, the fits) is the same for any
// --jobs.
TEST(SlowestWalk, InstructionsGiveTheSameWalkForAnyJobs) {
  if (const std::string why = testing_support::no_instruction_count(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const std::vector<std::string> reports = testing_support::reports_for_jobs(
      {"--family", "word", "--programs", "preorder_greedy", "--n", "12..24", "--alphabet", "abc",
       "--cost", "instructions", "--evaluations", "12", "--quiet"},
      "\n24 ");
#ifndef SANITIZE_BUILD  // (a sanitized program's start is most of its cost, and varies)
  EXPECT_EQ(reports[0], reports[1]);
#endif
}

// An interruption during the second of three sizes prints the first with its row, keeps its
// instance in
// --save-instances, draws no graph, and exits with 128 + the signal.
TEST(SlowestWalk, InterruptionKeepsTheSizesDone) {
  temp_folder folder;
  temp_file pids;
  temp_file out;
  // Hangs on the first instance of the second size, however many runs the first took.
  const script hang("input=$(cat)\nif [ \"${input%% *}\" -ge 20 ]; then echo $$ >> " + pids.path() +
                    "; sleep 100; fi\nprintf '%s\\n' \"$input\" | exec " +
                    program_path("tree_count_pairs") + "\n");
  const pid_t slowest = testing_support::start_with_output({program_path("slowest"),
                                                            "--family",
                                                            "tree",
                                                            "--programs",
                                                            hang.path(),
                                                            "--n",
                                                            "10..40",
                                                            "--runs",
                                                            "1",
                                                            "--evaluations",
                                                            "16",
                                                            "--jobs",
                                                            "2",
                                                            "--timeout",
                                                            "200",
                                                            "--quiet",
                                                            "--save-instances",
                                                            folder.path(),
                                                            "--dot",
                                                            folder.path() + "/tree.dot"},
                                                           out.path());
  for (int i = 0; i < 3000 && testing_support::pids_in(pids).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(testing_support::pids_in(pids).empty());
  kill(slowest, SIGTERM);
  int status = 0;
  for (int i = 0; i < 3000 && waitpid(slowest, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(WIFEXITED(status)) << "slowest did not end";
  EXPECT_EQ(WEXITSTATUS(status), 143);
  const std::string report = out.read();
  EXPECT_NE(report.find("\n10 "), std::string::npos) << report;
  EXPECT_EQ(report.find("\n20 "), std::string::npos) << report;
  EXPECT_NE(report.find("slowest: interrupted by SIGTERM at n = 20, after 1 of 3 sizes"),
            std::string::npos)
      << report;
  checking::instance kept;
  ASSERT_TRUE(slowest::read_instance(folder.read("found-n10.txt"), true, kept));
  EXPECT_EQ(kept.tree.parents.size(), 9u);
  // No graph is drawn of an interrupted walk.
  EXPECT_EQ(folder.files(), std::vector<std::string>{"found-n10.txt"});
  testing_support::expect_all_gone(pids);
}

// Under CPU time: the limit line as growth words it, the JSON copy with every size and the
// fits of the shapes and of the found instances, the instance of every size kept, and the plot
// with a line for the found instances.
TEST(SlowestWalk, WritesTheLimitTheJsonAndThePlot) {
  temp_folder folder;
  const std::string json = folder.path() + "/walk.json";
  const std::string plot = folder.path() + "/walk.svg";
  const process::child_result r = run_slowest({"--family",
                                               "tree",
                                               "--programs",
                                               "tree_count_pairs",
                                               "--n",
                                               "20..80",
                                               "--evaluations",
                                               "16",
                                               "--runs",
                                               "1",
                                               "--jobs",
                                               "4",
                                               "--quiet",
                                               "--limit",
                                               "1",
                                               "--json",
                                               json,
                                               "--plot",
                                               plot,
                                               "--save-instances",
                                               folder.path()});
  ASSERT_EQ(r.exit_code, 0) << r.err.kept;
  EXPECT_NE(r.out.kept.find("\ntree_count_pairs: within 1 s"), std::string::npos) << r.out.kept;
  const std::string copy = folder.read("walk.json");
  for (const char* part :
       {"\"sizes\": [\n  {\"n\": 20, \"shapes\": [{\"shape\": \"random\", ", "{\"n\": 80, ",
        "{\"shape\": \"found\", \"kind\": ", "{\"shape\": \"hubs\", \"kind\": ", "\"faster\": "}) {
    EXPECT_NE(copy.find(part), std::string::npos) << part << " in " << copy;
  }
  // The copy says "faster" when the report does.
  EXPECT_EQ(copy.find("\"faster\": true") != std::string::npos,
            r.out.kept.find(", faster than every shape") != std::string::npos)
      << copy;
  for (const int n : {20, 40, 80}) {
    checking::instance found;
    ASSERT_TRUE(
        slowest::read_instance(folder.read("found-n" + std::to_string(n) + ".txt"), true, found));
    EXPECT_EQ(found.tree.parents.size() + 1, static_cast<std::size_t>(n));
  }
  if (!process::find_in_path("gnuplot").empty()) {
    EXPECT_NE(folder.read("walk.svg").find("tree_count_pairs on found"), std::string::npos);
  }
}

// A failure during the walk ends it with the report of a single search, shrunk, and status 1.
TEST(SlowestWalk, AFailureEndsTheWalk) {
  const process::child_result r =
      run_slowest({"--family", "tree", "--programs", "tree_count_pairs,wrong_answer", "--n",
                   "10..40", "--evaluations", "20", "--quiet"});
  ASSERT_EQ(r.exit_code, 1) << r.err.kept;
  EXPECT_NE(r.out.kept.find("instance as found, 10 vertices:\n"), std::string::npos) << r.out.kept;
  EXPECT_NE(r.out.kept.find("instance shrunk from 10 vertices to "), std::string::npos)
      << r.out.kept;
}

// The options of a walk without one, and --limit under a cost that is not a time: one line on
// standard error and status 2.
TEST(SlowestWalk, WalkOptionsNeedAWalk) {
  const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"--n", "50", "--steps", "2"}, "slowest: --steps applies to a walk, --n LOW..HIGH"},
      {{"--n", "50", "--limit", "1"}, "slowest: --limit applies to a walk, --n LOW..HIGH"},
      {{"--n", "50", "--save-instances", "/tmp"}, "slowest: --save-instances applies to a walk"},
      {{"--n", "50..100", "--limit", "1", "--cost", "instructions"}, "slowest: --limit is a time"},
      {{"--n", "50..100", "--save-instances", "/nonexistent/folder"},
       "slowest: --save-instances /nonexistent/folder: No such file or directory"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--family", "tree", "--programs", "tree_count_pairs", "--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const process::child_result r = run_slowest(args);
    EXPECT_EQ(r.exit_code, 2) << c.expected;
    EXPECT_EQ(std::count(r.err.kept.begin(), r.err.kept.end(), '\n'), 1) << r.err.kept;
    EXPECT_NE(r.err.kept.find(c.expected), std::string::npos) << r.err.kept;
  }
}

// The trees the growers give, vertex by vertex: repeat copies the whole tree below the root in
// breadth-first order, widen copies the subtrees of the widest vertex's children in turn (the
// first of the widest on a tie), and lengthen puts vertices inside chains, not only after leaves.
TEST(SlowestGrowers, GrownTreesVertexByVertex) {
  const struct {
    const char* name;
    instances::parent_list from;
    std::size_t kind;
    long long n;
    instances::parent_list grown;
  } cases[] = {
      {"repeat, the last copy cut", {1, 1, 3}, 0, 9, {1, 1, 3, 1, 5, 5, 7, 1}},
      {"widen, each child's subtree in turn", {1, 1, 3}, 2, 7, {1, 1, 3, 1, 1, 6}},
      {"widen, the first of two widest", {1, 2, 2, 1}, 2, 6, {1, 2, 2, 1, 1}},
  };
  for (const auto& c : cases) {
    checking::instance from;
    from.tree = {c.from, 2};
    std::mt19937_64 rng(5);
    EXPECT_EQ(slowest::grow(from, c.kind, c.n, rng).tree.parents, c.grown) << c.name;
  }
  checking::instance path;
  path.tree = {{1, 2}, 2};
  std::mt19937_64 rng(5);
  const instances::parent_list longer = slowest::grow(path, 1, 20, rng).tree.parents;
  // Some vertex went between 1 and 2, or between 2 and 3.
  EXPECT_FALSE(longer[0] == 1 && longer[1] == 2) << testing::PrintToString(longer);
}

// An instance of one size that cannot be saved makes the walk's status 2, the others still kept.
TEST(SlowestWalk, AnInstanceThatCannotBeSavedIsStatusTwo) {
  temp_folder folder;
  ASSERT_EQ(mkdir((folder.path() + "/found-n16.txt").c_str(), 0755), 0);
  const process::child_result r = run_slowest({"--family", "word", "--programs", "preorder_greedy",
                                               "--n", "8..16", "--evaluations", "8", "--runs", "1",
                                               "--quiet", "--save-instances", folder.path()});
  EXPECT_EQ(r.exit_code, 2) << r.err.kept;
  EXPECT_NE(r.err.kept.find("found-n16.txt"), std::string::npos) << r.err.kept;
  EXPECT_EQ(folder.read("found-n8.txt").size(), 9u);
}

// The summary of a walk, from its steps: the floor twice the start-up cost (above the least
// one), the words when the found instances have too few points above it, and the limit line
// judging the found instances once they are fitted.
TEST(SlowestWalkSummary, FloorWordsAndTheSeriesJudged) {
  slowest::slowest_options options;
  options.programs = {"prog"};
  options.trees = false;
  options.cost = meter::cost::cpu;
  const auto walked_of = [](double start_up, double scale) {
    slowest::walk_result walked;
    walked.start_up = start_up;
    for (const long long n : {8, 16, 32}) {
      slowest::walk_step step;
      step.n = n;
      step.shapes = {{"random", scale * static_cast<double>(n) / 8, {}}};
      step.best.word = std::string(static_cast<std::size_t>(n), 'a');
      step.best_cost = scale * static_cast<double>(n) / 8;
      step.best_from = "random";
      walked.steps.push_back(step);
    }
    return walked;
  };
  // Costs of 25, 50 and 100 ms over a start of 15 ms: two points above the floor of 30 ms.
  const slowest::walk_result slow_start = walked_of(0.015, 0.025);
  const slowest::walk_summary below = slowest::summarize_walk(options, slow_start);
  EXPECT_DOUBLE_EQ(below.floor, 0.030);
  const std::string text = slowest::walk_text(options, slow_start, below, false);
  EXPECT_NE(text.find("\nfound instances grow: too fast to tell\n"), std::string::npos) << text;
  const slowest::walk_summary fitted = slowest::summarize_walk(options, walked_of(0, 0.1));
  ASSERT_TRUE(fitted.summary.shapes.back().line);
  EXPECT_EQ(fitted.summary.worst, std::optional<std::size_t>(1));
}

// --limit is a time under --cost wall as under cpu.
TEST(SlowestWalk, LimitUnderWallTime) {
  const process::child_result r =
      run_slowest({"--family", "word", "--programs", "preorder_greedy", "--n", "8..16", "--cost",
                   "wall", "--limit", "1", "--evaluations", "4", "--runs", "1", "--quiet"});
  EXPECT_EQ(r.exit_code, 0) << r.err.kept;
  EXPECT_EQ(r.err.kept, "");
}

}  // namespace
