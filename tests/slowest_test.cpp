// slowest: its mutations in-process (every mutation of many small trees and words keeps the
// instance valid and of its size), the search on costs of the test's own (plateaus, exact counts,
// noise, basins, structures, evaluations), the judgement of a gain, and slowest as a user runs
// it: usage errors, the spider variant's worst case found beyond every shape, the same instance
// for any --jobs under a cost that does not vary, a disagreement reported and shrunk with status
// 1, a program whose cost does not depend on the instance under every cost, one counted run per
// evaluation, the JSON copy, and an interruption.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/planted/models.h"
#include "tests/crosscheck_support.h"
#include "tests/process.h"
#include "tests/slowest_support.h"
#include "tools/slowest/gain.h"
#include "tools/slowest/mutation.h"
#include "tools/slowest/report.h"
#include "tools/slowest/search.h"
#include "tools/slowest/starts.h"

namespace {

using testing_support::program_path;
using testing_support::script;
using testing_support::temp_file;
using testing_support::temp_folder;

using testing_support::run_slowest;

// The work of tree_count_pairs_slow_spiders beyond tree_count_pairs: over every vertex, the pairs
// of its children that have exactly one child each (its legs).
long long leg_pairs(const instances::parent_list& parents) {
  long long pairs = 0;
  for (const long long l : testing_support::legs_below(parents)) pairs += l * (l - 1) / 2;
  return pairs;
}

// Every mutation of every kind, many times over trees of several shapes and every size up to 12:
// the result is a tree rooted at 1 of the same size and K, and from 8 vertices on, each kind
// changes some of the trees.
TEST(SlowestMutations, TreesStayTreesOfTheirSize) {
  std::mt19937_64 rng(7);
  for (int n = 1; n <= 12; ++n) {
    std::vector<bool> changed(slowest::mutation_count(true), false);
    for (const instances::tree_shape shape :
         {instances::tree_shape::random, instances::tree_shape::path, instances::tree_shape::star,
          instances::tree_shape::binary, instances::tree_shape::relabelled}) {
      for (int round = 0; round < 60; ++round) {
        checking::instance made;
        made.tree = {instances::make_tree(shape, n, rng), 5};
        if (shape == instances::tree_shape::relabelled) {
          made.tree.parents = instances::relabel(made.tree.parents, rng);
        }
        for (std::size_t kind = 0; kind < slowest::mutation_count(true); ++kind) {
          checking::instance copy = made;
          slowest::move_target target{round % 3 == 0 ? n : 0};
          for (int step = 0; step < 4; ++step) {
            slowest::mutate(copy, kind, "", target, rng);
            ASSERT_EQ(copy.tree.parents.size(), made.tree.parents.size());
            ASSERT_EQ(copy.tree.k, 5);
            ASSERT_TRUE(slowest::is_tree(copy.tree.parents))
                << slowest::tree_mutation_names[kind] << " on " << copy.text();
          }
          changed[kind] = changed[kind] || copy.tree.parents != made.tree.parents;
        }
      }
    }
    for (std::size_t kind = 0; n >= 8 && kind < changed.size(); ++kind) {
      EXPECT_TRUE(changed[kind]) << slowest::tree_mutation_names[kind] << ", n = " << n;
    }
  }
}

// A parent sequence with cycles stays a parent sequence of its size: entries within 1..n.
TEST(SlowestMutations, ParentSequencesKeepTheirEntriesInRange) {
  std::mt19937_64 rng(3);
  for (int round = 0; round < 200; ++round) {
    checking::instance made;
    made.tree = {instances::make_tree(instances::tree_shape::arbitrary, 9, rng), 3};
    for (std::size_t kind = 0; kind < slowest::mutation_count(true); ++kind) {
      slowest::move_target target;
      slowest::mutate(made, kind, "", target, rng);
      for (const int p : made.tree.parents) ASSERT_TRUE(p >= 1 && p <= 9) << made.text();
    }
  }
}

// Words keep their length and their bytes within the alphabet, for every mutation.
TEST(SlowestMutations, WordsKeepTheirLengthAndAlphabet) {
  std::mt19937_64 rng(5);
  const std::string alphabet = "abc";
  for (int length = 1; length <= 20; ++length) {
    std::vector<bool> changed(slowest::mutation_count(false), false);
    for (int round = 0; round < 40; ++round) {
      const std::string word = instances::make_word(instances::alphabet::abc, length,
                                                    instances::word_order::random, rng);
      for (std::size_t kind = 0; kind < slowest::mutation_count(false); ++kind) {
        checking::instance made;
        made.is_tree = false;
        made.word = word;
        slowest::move_target target;
        slowest::mutate(made, kind, alphabet, target, rng);
        ASSERT_EQ(made.word.size(), word.size());
        ASSERT_EQ(made.word.find_first_not_of(alphabet), std::string::npos) << made.word;
        // Reversing, rotating and copying keep the multiset only when they move bytes around.
        if (kind == 2 || kind == 3) {
          std::string a = made.word;
          std::string b = word;
          std::sort(a.begin(), a.end());
          std::sort(b.begin(), b.end());
          ASSERT_EQ(a, b) << slowest::word_mutation_names[kind];
        }
        changed[kind] = changed[kind] || made.word != word;
      }
    }
    for (std::size_t kind = 0; length >= 4 && kind < changed.size(); ++kind) {
      EXPECT_TRUE(changed[kind]) << slowest::word_mutation_names[kind] << ", length " << length;
    }
  }
}

// The search on costs of a test's own: a function of the instance's text, with noise of a relative
// `spread` drawn uniformly; every text measured is kept.
class stub_cost : public slowest::instance_cost {
 public:
  stub_cost(std::function<double(const std::string&)> of, double spread = 0)
      : of_(std::move(of)), spread_(spread) {}
  slowest::evaluation evaluate(const std::string& text, long long) override {
    measured.push_back(text);
    slowest::evaluation e;
    e.cost = noisy(text);
    e.samples = {e.cost};
    return e;
  }
  void measure_again(const std::string& text, long long, slowest::evaluation& into,
                     long long) override {
    into.cost = noisy(text);
    into.samples = {into.cost};
  }
  std::vector<std::string> measured;
  // Each measurement costs this share more than the one before: a machine that slows down.
  double slowing = 0;

 private:
  double noisy(const std::string& text) {
    scale_ *= 1 + slowing;
    return of_(text) * scale_ *
           (1 + std::uniform_real_distribution<double>(-spread_, spread_)(rng_));
  }
  double scale_ = 1;
  std::function<double(const std::string&)> of_;
  double spread_;
  std::mt19937_64 rng_{7};
};

slowest::starts word_starts(const std::vector<std::string>& words) {
  slowest::starts from;
  for (std::size_t i = 0; i < words.size(); ++i) {
    checking::instance made;
    made.is_tree = false;
    made.word = words[i];
    from.points.push_back({"start " + std::to_string(i + 1), true, made});
  }
  return from;
}

slowest::search_result search_words(stub_cost& cost, const slowest::comparison& compared,
                                    const std::vector<std::string>& words, long long evaluations) {
  slowest::slowest_options options;
  options.trees = false;
  options.kind = instances::alphabet::abc;
  options.n = static_cast<long long>(words[0].size());
  options.evaluations = evaluations;
  options.runs = 1;
  const slowest::starts from = word_starts(words);
  return slowest::search(options, compared, {&cost}, from, [](long long, double, double) {});
}

long long count_of(const std::string& word, char c) {
  return static_cast<long long>(std::count(word.begin(), word.end(), c));
}

// A plateau of equal costs lies between the start and the costlier words: the search walks it,
// replacing members by instances of the same cost, and climbs beyond.
TEST(SlowestSearch, CrossesAPlateauOfEqualCosts) {
  stub_cost cost([](const std::string& w) { return std::max<double>(1, count_of(w, 'b') - 6); });
  const auto result = search_words(cost, {}, {std::string(12, 'a')}, 3000);
  EXPECT_GE(result.best_cost, 4) << result.best.word;
}

// Under an exact count, a gain of one in a billion is a gain: every b added counts.
TEST(SlowestSearch, AnExactCountTakesEveryGain) {
  stub_cost cost([](const std::string& w) { return 1e9 + static_cast<double>(count_of(w, 'b')); });
  const auto result = search_words(cost, {}, {std::string(12, 'a')}, 2000);
  EXPECT_EQ(result.best_cost, 1e9 + 12) << result.best.word;
}

// Valgrind's count is compared exactly; peak memory within some pages.
TEST(SlowestSearch, EachCounterIsComparedWithinItsSpread) {
  const meter::meter memory(meter::cost::memory);
  EXPECT_FALSE(slowest::comparison_of(memory).above(51684, 51580));
  EXPECT_TRUE(slowest::comparison_of(memory).above(52580, 51580));
  if (process::find_in_path("valgrind").empty()) GTEST_SKIP() << "no valgrind";
  setenv("STAR_METER_COUNTER", "valgrind", 1);
  const meter::meter counted(meter::cost::instructions);
  unsetenv("STAR_METER_COUNTER");
  ASSERT_EQ(counted.counting(), meter::counter::valgrind) << counted.problem();
  EXPECT_TRUE(slowest::comparison_of(counted).above(1e9 + 1, 1e9));
}

// Under a cost with 1% noise, a word 10% costlier, which stays so when measured again, is taken;
// the noise alone is not.
TEST(SlowestSearch, ANoisyGainThatHoldsIsTaken) {
  const auto tenth_more = [](const std::string& w) { return w[0] == 'b' ? 1.1 : 1.0; };
  slowest::comparison noisy;
  noisy.noisy = true;
  stub_cost cost(tenth_more, 0.01);
  const auto result = search_words(cost, noisy, {std::string(8, 'a')}, 400);
  EXPECT_EQ(result.best.word[0], 'b') << result.best.word;
  stub_cost flat([](const std::string&) { return 1.0; }, 0.01);
  EXPECT_FALSE(search_words(flat, noisy, {std::string(8, 'a')}, 400).found_by_search);
}

// On a machine that slows down as the search goes (each measurement a thousandth dearer), a
// candidate is measured again in turns with the best, never against the best's measurement from
// a quieter moment: every word costs the same, and none is taken over the start.
TEST(SlowestSearch, ANoisyCandidateIsMeasuredBesideTheBest) {
  slowest::comparison noisy;
  noisy.noisy = true;
  stub_cost slowing([](const std::string&) { return 1.0; });
  slowing.slowing = 1e-3;
  const auto result = search_words(slowing, noisy, {std::string(8, 'a')}, 400);
  EXPECT_FALSE(result.found_by_search) << result.best.word << " " << result.best_cost;
}

// Two basins: words that begin with aaa cost 50 and more at once, words that begin with bbb
// little until they hold many c's, up to 2^9. Each start's line goes on being mutated, however
// costly the other basin's members are.
TEST(SlowestSearch, KeepsTheBasinOfEachStart) {
  stub_cost cost([](const std::string& w) {
    if (w.rfind("aaa", 0) == 0) return 50.0 + static_cast<double>(count_of(w, 'a'));
    if (w.rfind("bbb", 0) != 0) return 1.0;
    return std::pow(2.0, static_cast<double>(count_of(w.substr(3), 'c')));
  });
  const auto result = search_words(cost, {}, {std::string(12, 'a'), std::string(12, 'b')}, 2000);
  EXPECT_GE(result.best_cost, 256) << result.best.word;
}

// The longest block of a word repeated right after itself.
double longest_square(const std::string& w) {
  for (std::size_t half = w.size() / 2; half > 0; --half) {
    for (std::size_t i = 0; i + 2 * half <= w.size(); ++i) {
      if (w.compare(i, half, w, i + half, half) == 0) return static_cast<double>(half);
    }
  }
  return 0;
}

// Structures that no start has, reached by the structural moves at the budget of a short search,
// in the median of nine seeds: the most pairs of legs of length two below one vertex (19 legs,
// from a star), a chain of 10 vertices with leaves (from a path, under a cost exponential in its
// length), a word with a square of 55 bytes. Without the moves of leaves and of squares the
// search stops near 18 legs, 7 and 50.
TEST(SlowestSearch, ReachesStructuresNoStartHas) {
  struct row {
    const char* name;
    bool trees;
    instances::tree_shape shape;
    std::function<double(const checking::instance&)> cost;
    double reached;
  };
  const std::vector<row> rows = {
      {"legs", true, instances::tree_shape::star,
       [](const checking::instance& i) { return static_cast<double>(leg_pairs(i.tree.parents)); },
       171},
      {"leafy chain", true, instances::tree_shape::path,
       [](const checking::instance& i) {
         return std::pow(2.0, planted::leafy_chain(i.tree.parents).longest);
       },
       1024},
      {"square", false, instances::tree_shape::random,
       [](const checking::instance& i) { return longest_square(i.word); }, 55},
  };
  for (const row& r : rows) {
    std::mt19937_64 rng(11);
    checking::instance made;
    made.is_tree = r.trees;
    if (r.trees) {
      made.tree = {instances::make_tree(r.shape, 40, rng), 3};
    } else {
      made.word = instances::make_word(instances::alphabet::letters, 120,
                                       instances::word_order::random, rng);
    }
    stub_cost cost([&](const std::string& text) {
      checking::instance read;
      EXPECT_TRUE(slowest::read_instance(text, r.trees, read));
      return r.cost(read);
    });
    slowest::slowest_options options;
    options.trees = r.trees;
    options.n = r.trees ? 40 : 120;
    options.evaluations = 300;
    slowest::starts from;
    from.points.push_back({"start", true, made});
    std::vector<double> reached;
    for (unsigned long long seed = 1; seed <= 9; ++seed) {
      options.seed = seed;
      reached.push_back(
          slowest::search(options, {}, {&cost}, from, [](long long, double, double) {}).best_cost);
    }
    std::sort(reached.begin(), reached.end());
    EXPECT_GE(reached[4], r.reached) << r.name;
  }
}

// On models of what valgrind counts for the planted programs, started from every shape and the
// random starts, the median of nine seeds: the longest leafy chain reached in 2000 evaluations
// under a count in which every byte read is a gain (where the population filled with trees that
// only read longer, and stopped at 16, against 20 for a hill climber), and in 300, where a
// hill climber's median is 15 (the climber in batches of 16 stopped at 13); and the vertices of
// two and three children reached in 300 under a count whose costliest shape, the binary tree,
// is a local maximum (where every candidate stayed in its basin, t^3 + 9 h^3 = 6859).
TEST(SlowestSearch, LeavesWhereAPlainHillClimberLeaves) {
  struct row {
    const char* name;
    long long evaluations;
    std::function<double(const checking::instance&)> count;
    std::function<double(const checking::instance&)> reached;
    double least;
  };
  const auto leafy_count = [](const checking::instance& i) {
    return planted::leafy_chain_count(i.text().size(), planted::leafy_chain(i.tree.parents));
  };
  const auto leafy_longest = [](const checking::instance& i) {
    return planted::leafy_chain(i.tree.parents).longest;
  };
  const std::vector<row> rows = {
      {"leafy chain", 2000, leafy_count, leafy_longest, 19},
      {"leafy chain, short", 300, leafy_count, leafy_longest, 15},
      {"two and three children", 300,
       [](const checking::instance& i) {
         return planted::ternary_count(i.text().size(),
                                       planted::two_and_three_children(i.tree.parents));
       },
       [](const checking::instance& i) { return planted::two_and_three_children(i.tree.parents); },
       9000},
  };
  for (const row& r : rows) {
    slowest::slowest_options options;
    options.trees = true;
    options.n = 40;
    options.evaluations = r.evaluations;
    options.shapes = {"random", "path",   "star", "caterpillar",
                      "broom",  "binary", "hubs", "relabelled"};
    std::vector<double> reached;
    for (unsigned long long seed = 1; seed <= 9; ++seed) {
      options.seed = seed;
      stub_cost cost([&](const std::string& text) {
        checking::instance read;
        EXPECT_TRUE(slowest::read_instance(text, true, read));
        return r.count(read);
      });
      const slowest::starts from = slowest::make_starts(options, nullptr);
      const auto result =
          slowest::search(options, {}, {&cost}, from, [](long long, double, double) {});
      reached.push_back(r.reached(result.best));
    }
    std::sort(reached.begin(), reached.end());
    EXPECT_GE(reached[4], r.least) << r.name;
  }
}

// Every evaluation asked for is made, and no instance is measured twice.
TEST(SlowestSearch, MakesEveryEvaluationOnDistinctInstances) {
  for (long long evaluations = 17; evaluations <= 40; ++evaluations) {
    stub_cost cost([](const std::string& w) { return static_cast<double>(count_of(w, 'c')); });
    const auto result = search_words(cost, {}, {"abcab"}, evaluations);
    EXPECT_EQ(result.evaluations, evaluations);
    EXPECT_EQ(static_cast<long long>(cost.measured.size()), evaluations);
    std::set<std::string> distinct(cost.measured.begin(), cost.measured.end());
    EXPECT_EQ(distinct.size(), cost.measured.size());
  }
}

// The interval of a median ratio: the order statistics that hold it with a chance of 95% or more.
TEST(SlowestGain, MedianIntervalTakesTheOrderStatistics) {
  struct row {
    std::vector<double> ratios;
    double median, low, high;
  };
  const std::vector<row> rows = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 8, 4, 12},
      {{5, 4, 3, 2, 1}, 3, 1, 5},
      {{1, 2, 3, 4, 5, 6}, 3.5, 1, 6},
  };
  for (const row& r : rows) {
    const slowest::ratio_interval got = slowest::median_interval(r.ratios);
    EXPECT_EQ(got.ratio, r.median);
    EXPECT_EQ(got.low, r.low);
    EXPECT_EQ(got.high, r.high);
  }
}

// A found word "bb", luckily measured at 1.3, against the slowest shape's "aa" at 1.0.
slowest::search_result found_against_shape() {
  slowest::search_result result;
  checking::instance shape;
  shape.is_tree = false;
  shape.word = "aa";
  result.shapes = {{"constant", 1.0, shape}};
  result.best = shape;
  result.best.word = "bb";
  result.best_cost = 1.3;
  result.best_from = "constant";
  result.found_by_search = true;
  return result;
}

// Judges the gain of `result` under a time cost, with a noisy comparison; true when measured.
bool judged_under_time(stub_cost& cost, slowest::search_result& result,
                       meter::cost time = meter::cost::cpu) {
  slowest::slowest_options options;
  options.cost = time;
  slowest::comparison noisy;
  noisy.noisy = true;
  return slowest::judge_gain(options, noisy, cost, result, true);
}

// A time that was the luckiest of many measurements is measured again with the slowest shape:
// a gain that holds is claimed with its interval and the cost measured again, one that was
// noise is not, and the slowest shape's instance is then the one reported.
TEST(SlowestGain, AGainIsClaimedOnlyWhenMeasuredAgain) {
  for (const double truth : {1.0, 1.1}) {
    stub_cost cost([truth](const std::string& text) { return text == "bb\n" ? truth : 1.0; }, 0.01);
    slowest::search_result result = found_against_shape();
    ASSERT_TRUE(judged_under_time(cost, result));
    ASSERT_TRUE(result.ratio);
    EXPECT_EQ(result.ratio->runs, slowest::gain_runs * (truth > 1 ? slowest::gain_rounds : 1));
    EXPECT_EQ(result.claimed, truth > 1) << result.ratio->low;
    EXPECT_EQ(result.best.word, truth > 1 ? "bb" : "aa");
    if (truth > 1) {
      EXPECT_GT(result.ratio->low, 1.05);
      EXPECT_NEAR(result.best_cost, 1.1, 0.011);
    }
  }
}

// On a busy machine the shapes' first runs may rank them wrongly: the star, costliest in truth
// (1.6), was measured at 0.9, below the random shape's 1.0. The shapes are measured again before
// the slowest is named, so that an instance as costly as the star is no gain over it, and the
// table holds the costs measured again.
TEST(SlowestGain, TheShapesAreMeasuredAgainBeforeTheSlowestIsNamed) {
  stub_cost cost([](const std::string& text) { return text == "ab\n" ? 1.0 : 1.6; }, 0.01);
  checking::instance star;
  star.is_tree = false;
  star.word = "aa";
  checking::instance random = star;
  random.word = "ab";
  slowest::search_result result;
  result.shapes = {{"star", 0.9, star}, {"random", 1.0, random}};
  result.best = star;
  result.best.word = "ba";
  result.best_cost = 1.6;
  result.best_from = "star";
  result.found_by_search = true;
  ASSERT_TRUE(judged_under_time(cost, result, meter::cost::wall));
  EXPECT_FALSE(result.claimed);
  EXPECT_EQ(result.best.word, "aa");
  EXPECT_NEAR(result.shapes[0].cost, 1.6, 0.02);
  EXPECT_EQ(result.shape_runs, slowest::shape_runs);
  EXPECT_NE(slowest::result_text({}, result, false).find("the median of 7 runs each"),
            std::string::npos);
}

// Where the found instance costs as much as the shape, noise alone must almost never be taken
// for a gain: one round of 15 pairs claims one about once in 57 tries, two rounds once in 3000.
TEST(SlowestGain, NoiseIsAlmostNeverClaimed) {
  stub_cost cost([](const std::string&) { return 1.0; }, 0.05);
  int claimed = 0;
  for (int attempt = 0; attempt < 2000; ++attempt) {
    slowest::search_result result = found_against_shape();
    ASSERT_TRUE(judged_under_time(cost, result, meter::cost::wall));
    claimed += result.claimed ? 1 : 0;
  }
  EXPECT_LE(claimed, 3);
}

// Under the hardware counter the tolerance is the spread measured, never wider.
TEST(SlowestGain, AHardwareCountIsComparedWithinItsMeasuredSpread) {
  const slowest::comparison moving = slowest::spread_comparison({1000, 1003, 1001});
  EXPECT_DOUBLE_EQ(moving.tolerance, 0.003);
  EXPECT_FALSE(moving.above(1003, 1000));
  EXPECT_TRUE(moving.above(1004, 1000));
  const slowest::comparison still = slowest::spread_comparison({5e8, 5e8, 5e8});
  EXPECT_TRUE(still.above(5e8 + 1, 5e8));
}

// A generator's text as the search holds it: the tree's parents and K, or the word alone.
TEST(SlowestStarts, GeneratorTextIsReadAsAnInstance) {
  checking::instance made;
  ASSERT_TRUE(slowest::read_instance("4 2\n1 1 2\n", true, made));
  EXPECT_EQ(made.tree.k, 2);
  EXPECT_EQ(made.tree.parents, (instances::parent_list{1, 1, 2}));
  ASSERT_TRUE(slowest::read_instance("  abca\n", false, made));
  EXPECT_EQ(made.word, "abca");
  EXPECT_FALSE(slowest::read_instance("4 2\n1 9 2\n", true, made));
  EXPECT_FALSE(slowest::read_instance("\n", false, made));
}

// Every usage error is one line from slowest, with status 2, before any run.
TEST(Slowest, UsageErrorsAreOneLine) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--n", "0"}, "--n"},
      {{"--evaluations", "0"}, "--evaluations"},
      {{"--cost", "cycles"}, "--cost"},
      {{"--shape", "spiral"}, "\"spiral\" is not a shape"},
      {{"--alphabet", "abc"}, "--alphabet applies to --family word"},
      {{"--dot", "/tmp/x.dot", "--family", "word"}, "--dot applies to --family tree"},
      {{"--programs", "no_such_program"}, "no_such_program"},
      {{"--n", "2000000000"}, "--n"},
      // A list of commas alone is refused, and does not take the next option as a program.
      {{"--programs", ",,"}, "--programs: \",,\" has an empty name in its list"},
      {{"--shape", "path,"}, "--shape: \"path,\" has an empty name in its list"},
  };
  for (const auto& [extra, expected] : cases) {
    std::vector<std::string> args = {"--family", "tree", "--programs", "tree_count_pairs",
                                     "--quiet"};
    std::vector<std::string> given = extra;
    // A later --family or --programs replaces the default one.
    for (std::size_t i = 0; i + 1 < given.size(); ++i) {
      const auto at = std::find(args.begin(), args.end(), given[i]);
      if (at != args.end()) {
        *(at + 1) = given[i + 1];
        given.erase(given.begin() + static_cast<long>(i), given.begin() + static_cast<long>(i) + 2);
        --i;
      }
    }
    args.insert(args.end(), given.begin(), given.end());
    const process::child_result r = run_slowest(args);
    EXPECT_EQ(r.exit_code, 2) << expected;
    EXPECT_TRUE(r.out.empty()) << expected;
    EXPECT_EQ(r.err.kept.rfind("slowest: ", 0), 0u) << r.err.kept;
    EXPECT_EQ(std::count(r.err.kept.begin(), r.err.kept.end(), '\n'), 1) << r.err.kept;
    EXPECT_NE(r.err.kept.find(expected), std::string::npos) << r.err.kept;
  }
}

// The variant that is slow on spiders: every predefined shape has few legs below one vertex,
// and the search finds a tree with more than any of them, which costs more than every shape.
// The JSON copy holds the shapes, the instance found and the history. Each cost is the median
// of 3 runs, and the search has 400 evaluations: with one run and 300, a machine under load made
// a shape seem costlier than it was, and the gain found over it (1.2x) too small to show in both
// rounds of pairs; measured so, it passed 16 times in 16 under the load of six campaigns.
TEST(Slowest, FindsTheSpiderVariantsWorstCase) {
  temp_folder folder;
  const std::string saved = folder.path() + "/worst.txt";
  const std::string json = folder.path() + "/search.json";
  const process::child_result r =
      run_slowest({"--family", "tree", "--programs",
                   program_path("tree_count_pairs_slow_spiders") + ",tree_count_pairs", "--n", "40",
                   "--evaluations", "400", "--runs", "3", "--jobs", "2", "--quiet", "--save", saved,
                   "--json", json});
  ASSERT_EQ(r.exit_code, 0) << r.err.kept;
  EXPECT_TRUE(r.err.empty()) << r.err.kept;
#ifndef SANITIZE_BUILD  // (a sanitized program's start outweighs the legs' work in CPU time)
  EXPECT_NE(r.out.kept.find("x the slowest shape ("), std::string::npos) << r.out.kept;
#endif
  EXPECT_NE(r.out.kept.find("drawing:\n"), std::string::npos) << r.out.kept;

  slowest::slowest_options options;
  options.n = 40;
  options.shapes = {"random", "path",   "star", "caterpillar",
                    "broom",  "binary", "hubs", "relabelled"};
  long long shapes_most = 0;
  for (const slowest::start& s : slowest::make_starts(options, nullptr).points) {
    if (s.shape) shapes_most = std::max(shapes_most, leg_pairs(s.made.tree.parents));
  }
  checking::instance found;
  ASSERT_TRUE(slowest::read_instance(folder.read("worst.txt"), true, found));
  ASSERT_EQ(found.tree.parents.size(), 39u);
#ifndef SANITIZE_BUILD  // (a sanitized program's start outweighs the legs' work in CPU time)
  EXPECT_GT(leg_pairs(found.tree.parents), shapes_most) << r.out.kept;
#endif

  const std::string copy = folder.read("search.json");
  for (const char* key : {"{\"cost\": \"cpu\", \"counter\": \"rusage\", \"n\": 40,",
                          "\"shapes\": [{\"shape\": \"random\", \"cost\": ",
                          "{\"shape\": \"relabelled\", \"cost\": ", "\"found\": {\"cost\": ",
                          "\"instance\": \"40 3\\n", "\"history\": [{\"evaluation\": 1, "}) {
    EXPECT_NE(copy.find(key), std::string::npos) << key << "\n" << copy;
  }
}

// --dot writes the tree found as a Graphviz graph, or drawn when its name ends in .svg; --plot
// draws the search with gnuplot; both when their programs are on the PATH.
TEST(Slowest, GraphAndPlotOfTheSearch) {
  temp_folder folder;
  const std::string graph = folder.path() + "/found.dot";
  const process::child_result r =
      run_slowest({"--family", "tree", "--programs", "tree_count_pairs", "--n", "12",
                   "--evaluations", "20", "--runs", "1", "--quiet", "--dot", graph});
  ASSERT_EQ(r.exit_code, 0) << r.err.kept;
  EXPECT_EQ(folder.read("found.dot").rfind("digraph tree", 0), 0u);
  if (!process::find_in_path("dot").empty()) {
    const process::child_result drawn = run_slowest(
        {"--family", "tree", "--programs", "tree_count_pairs", "--n", "12", "--evaluations", "20",
         "--runs", "1", "--quiet", "--dot", folder.path() + "/found.svg"});
    ASSERT_EQ(drawn.exit_code, 0) << drawn.err.kept;
    EXPECT_NE(folder.read("found.svg").find("<svg"), std::string::npos);
  }
  if (!process::find_in_path("gnuplot").empty()) {
    const process::child_result plotted = run_slowest(
        {"--family", "word", "--programs", "preorder_greedy", "--n", "12", "--evaluations", "20",
         "--runs", "1", "--quiet", "--plot", folder.path() + "/search.svg"});
    ASSERT_EQ(plotted.exit_code, 0) << plotted.err.kept;
    const std::string svg = folder.read("search.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("search"), std::string::npos);
    EXPECT_NE(svg.find("constant"), std::string::npos);
  }
}

// Under a cost that does not vary, the same seed and evaluations give the same report and
// instance for any --jobs.
TEST(Slowest, InstructionsGiveTheSameInstanceForAnyJobs) {
  if (const std::string why = testing_support::no_instruction_count(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const std::vector<std::string> reports = testing_support::reports_for_jobs(
      {"--family", "word", "--programs", "preorder_greedy", "--n", "12", "--alphabet", "abc",
       "--cost", "instructions", "--evaluations", "24", "--quiet"},
      "counted by ");
#ifndef SANITIZE_BUILD  // (a sanitized program's start is most of its cost, and is not the same
                        // from run to run)
  EXPECT_EQ(reports[0], reports[1]);
#endif
}

// A program whose cost does not depend on the instance: nothing costs more than the shapes.
TEST(Slowest, ConstantCostFindsNothingBeyondTheShapes) {
  const std::string idle = process::find_in_path("true");
  ASSERT_FALSE(idle.empty());
  slowest::slowest_options options;
  options.trees = false;
  options.n = 50;
  options.shapes = {"random", "rising", "falling", "constant"};
  const slowest::starts from = slowest::make_starts(options, nullptr);
  for (const char* cost : {"instructions", "cpu", "wall", "memory"}) {
    if (std::string(cost) == "instructions" && process::find_in_path("valgrind").empty()) continue;
    temp_folder folder;
    const process::child_result r = run_slowest(
        {"--family", "word", "--programs", idle, "--n", "50", "--cost", cost, "--evaluations", "40",
         "--jobs", "4", "--quiet", "--save", folder.path() + "/found.txt"});
    ASSERT_EQ(r.exit_code, 0) << r.err.kept;
    const std::string& out = r.out.kept;
    ASSERT_NE(out.find("found: no instance cost more than the shapes"), std::string::npos)
        << cost << "\n"
        << out;
    EXPECT_NE(out.find("after 40 evaluations"), std::string::npos) << out;
    // The instance shown and saved is the slowest shape's, the one the found line names.
    const std::size_t named = out.find("; the slowest is ");
    ASSERT_NE(named, std::string::npos) << out;
    const std::size_t from_name = named + std::string("; the slowest is ").size();
    const std::string name = out.substr(from_name, out.find('\n', from_name) - from_name);
    bool seen = false;
    for (const slowest::start& s : from.points) {
      if (s.name != name) continue;
      seen = true;
      EXPECT_EQ(folder.read("found.txt"), s.made.text()) << cost << ", " << name;
    }
    EXPECT_TRUE(seen) << name;
  }
}

// Under a counter, the counted run is the check's run: the first program runs once per
// evaluation, on instances all distinct. A counter that cannot run within --memory is named.
TEST(Slowest, OneCountedRunPerEvaluation) {
  if (process::find_in_path("valgrind").empty()) GTEST_SKIP() << "no valgrind";
  temp_folder folder;
  const script logged("tee -a " + folder.path() + "/inputs.log > /dev/null\necho 1\n");
  const process::child_result r =
      run_slowest({"--family", "word", "--programs", logged.path(), "--n", "12", "--cost",
                   "instructions", "--evaluations", "20", "--jobs", "3", "--quiet"});
  ASSERT_EQ(r.exit_code, 0) << r.err.kept;
  EXPECT_NE(r.out.kept.find("after 20 evaluations"), std::string::npos) << r.out.kept;
  std::istringstream lines(folder.read("inputs.log"));
  std::vector<std::string> inputs;
  for (std::string line; std::getline(lines, line);) inputs.push_back(line);
  EXPECT_EQ(inputs.size(), 20u);
  // The starts may repeat a word (random shape and a random start); the searched ones never do.
  std::set<std::string> distinct(inputs.begin(), inputs.end());
  EXPECT_GE(distinct.size() + 1, inputs.size());

  const process::child_result limited =
      run_slowest({"--family", "word", "--programs", program_path("preorder_greedy"), "--n", "12",
                   "--cost", "instructions", "--evaluations", "4", "--memory", "64", "--quiet"});
  EXPECT_EQ(limited.exit_code, 2);
  EXPECT_NE(limited.err.kept.find("slowest: cannot measure "), std::string::npos)
      << limited.err.kept;
  EXPECT_NE(limited.err.kept.find("valgrind cannot run it within --memory 64 MiB"),
            std::string::npos)
      << limited.err.kept;
}

// Programs that disagree end the search with status 1: the instance as found, then shrunk,
// and the shrunk one kept in --save.
TEST(Slowest, DisagreementIsReportedShrunkAndSaved) {
  temp_folder folder;
  const std::string saved = folder.path() + "/failure.txt";
  const process::child_result r =
      run_slowest({"--family", "tree", "--programs", "tree_count_pairs,wrong_answer", "--n", "30",
                   "--evaluations", "50", "--quiet", "--save", saved});
  ASSERT_EQ(r.exit_code, 1) << r.err.kept;
  EXPECT_NE(r.out.kept.find(" print different outputs on evaluation 1 (seed 1)\n"),
            std::string::npos)
      << r.out.kept;
  EXPECT_NE(r.out.kept.find("instance as found, 30 vertices:\n"), std::string::npos) << r.out.kept;
  const std::size_t shrunk = r.out.kept.find("instance shrunk from 30 vertices to ");
  ASSERT_NE(shrunk, std::string::npos) << r.out.kept;
  const std::string kept = folder.read("failure.txt");
  EXPECT_NE(r.out.kept.find(kept, shrunk), std::string::npos) << kept;
}

// The body of a program that runs as tree_count_pairs, counting its runs in `count`, until its
// 30th run: that one writes its process id to `pids` and sleeps.
std::string hangs_from_run_30(const temp_file& count, const temp_file& pids) {
  return "echo >> " + count.path() + "\nif [ $(wc -l < " + count.path() +
         ") -ge 30 ]; then echo $$ >> " + pids.path() + "; sleep 100; fi\nexec " +
         program_path("tree_count_pairs") + "\n";
}

// An interruption ends every child and prints the best instance so far, with 128 + the signal.
TEST(Slowest, InterruptionPrintsTheBestSoFar) {
  temp_file pids;
  temp_file count;
  temp_file out;
  const script hang(hangs_from_run_30(count, pids));
  const pid_t slowest = testing_support::start_with_output(
      {program_path("slowest"), "--family", "tree", "--programs", hang.path(), "--n", "20",
       "--runs", "1", "--jobs", "2", "--timeout", "200", "--quiet"},
      out.path());
  for (int i = 0; i < 3000 && testing_support::pids_in(pids).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(testing_support::pids_in(pids).empty());
  kill(slowest, SIGINT);
  const int status = testing_support::wait_bounded(slowest);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const std::string report = out.read();
  EXPECT_NE(report.find("\nrandom "), std::string::npos) << report;
  EXPECT_NE(report.find("instance found, 20 vertices:\n"), std::string::npos) << report;
  EXPECT_NE(report.find("slowest: interrupted by SIGINT after "), std::string::npos) << report;
  testing_support::expect_all_gone(pids);
}

// Waits for `pid` at most `seconds`; its exit status, or -1 (after killing it) when it did not
// end in time or was ended by a signal.
int exit_status_within(pid_t pid, int seconds) {
  int status = 0;
  for (int i = 0; i < seconds * 100; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  ADD_FAILURE() << "slowest did not end within " << seconds << " s";
  return -1;
}

// Starts slowest with `args` (standard output to `out`) and waits, at most 30 s, until a run of a
// program hangs: it writes its process id to `hung` first.
pid_t start_until_hung(const std::vector<std::string>& args, const temp_file& hung,
                       const temp_file& out) {
  std::vector<std::string> argv = {program_path("slowest")};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t slowest = testing_support::start_with_output(argv, out.path());
  for (int i = 0; i < 3000 && testing_support::pids_in(hung).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(testing_support::pids_in(hung).empty()) << "no run hung";
  return slowest;
}

// What is refused before any program runs: one line, status 2, nothing on standard output and
// no file written. FOLDER stands for a folder that holds a file "existing", a link "link" to
// it, a folder "d", a generator "not_executable" without its execute bit and a generator
// "short" that prints a tree of 29 vertices.
TEST(SlowestRefusals, BeforeAnyRun) {
  temp_folder folder;
  const std::string f = folder.path();
  { std::ofstream(f + "/existing") << "kept\n"; }
  ASSERT_EQ(symlink((f + "/existing").c_str(), (f + "/link").c_str()), 0);
  ASSERT_EQ(mkdir((f + "/d").c_str(), 0755), 0);
  { std::ofstream(f + "/not_executable") << "#!/bin/sh\necho 1 1\n"; }
  const script short_tree(
      "echo 29 3; i=2; while [ $i -le 29 ]; do printf '1 '; i=$((i+1)); done; "
      "echo\n");
  temp_folder empty;
  struct refusal {
    std::vector<std::string> args;
    std::string message;
    bool without_path = false;  // run with a PATH that holds nothing
  };
  const std::vector<refusal> cases = {
      {{"--shape", "path,path"}, "--shape: \"path\" is given twice"},
      {{"--save", f + "/same.txt", "--json", f + "/same.txt", "--dot", f + "/same.txt"},
       "--save and --json name the same file \"" + f + "/same.txt\""},
      {{"--save", f + "/a", "--plot", f + "/./a"}, "--save and --plot name the same file: "},
      {{"--json", f + "/a", "--dot", f + "/d/../a"}, "--json and --dot name the same file: "},
      {{"--save", f + "/link", "--json", f + "/existing"}, "--save and --json name the same file"},
      {{"--generator", f + "/not_executable"},
       "--generator: cannot run " + f + "/not_executable: Permission denied"},
      {{"--generator", short_tree.path(), "--n", "30"},
       "the generator's instance has 29 vertices, not --n 30"},
      {{"--dot", f + "/tree.svg"},
       "--dot " + f + "/tree.svg: dot (Graphviz) is not on the PATH",
       true},
      {{"--plot", f + "/plot.svg"}, "--plot " + f + "/plot.svg: gnuplot is not on the PATH", true},
      // The instances held at once are the jobs' and the search's own.
      {{"--jobs", "3", "--n", "1000000000"},
       "allows for 3 jobs and the 24 instances that the search holds\n"},
  };
  for (const refusal& c : cases) {
    std::optional<testing_support::scoped_environment> path;
    if (c.without_path) path.emplace("PATH", empty.path());
    std::vector<std::string> args = {"--family", "tree", "--programs",
                                     program_path("tree_count_pairs"), "--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const process::child_result r = run_slowest(args);
    EXPECT_EQ(r.exit_code, 2) << c.message;
    EXPECT_TRUE(r.out.empty()) << r.out.kept;
    EXPECT_EQ(r.err.kept.rfind("slowest: ", 0), 0u) << r.err.kept;
    EXPECT_EQ(std::count(r.err.kept.begin(), r.err.kept.end(), '\n'), 1) << r.err.kept;
    EXPECT_NE(r.err.kept.find(c.message), std::string::npos) << r.err.kept;
    EXPECT_EQ(folder.files(true),
              (std::vector<std::string>{"d", "existing", "link", "not_executable"}));
    EXPECT_EQ(folder.read("existing"), "kept\n");
  }
}

// A report that cannot be written is status 2, before any run.
TEST(SlowestRefusals, ClosedStandardOutput) {
  const auto r = testing_support::run_path(
      "/bin/sh", {"-c", "exec \"$0\" --family tree --programs tree_count_pairs --quiet >&-",
                  program_path("slowest")});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "slowest: cannot write the result: standard output is closed\n");
}

// A picture drawn by dot leaves nothing beside it, nor in $TMPDIR.
TEST(SlowestFiles, PictureAlone) {
  if (process::find_in_path("dot").empty()) GTEST_SKIP() << "no dot";
  temp_folder folder;
  temp_folder tmp;
  const testing_support::scoped_environment private_tmp("TMPDIR", tmp.path());
  const process::child_result r = run_slowest({"--family", "tree", "--programs", "tree_count_pairs",
                                               "--n", "12", "--evaluations", "20", "--runs", "1",
                                               "--quiet", "--dot", folder.path() + "/x.svg"});
  ASSERT_EQ(r.exit_code, 0) << r.err.kept;
  EXPECT_EQ(folder.files(true), std::vector<std::string>{"x.svg"});
  EXPECT_NE(folder.read("x.svg").find("<svg"), std::string::npos);
  EXPECT_TRUE(tmp.files(true).empty());
}

// SIGTERM writes every file for the best instance so far, then ends with 128 + 15.
TEST(SlowestFiles, InterruptionWritesEveryFile) {
  temp_folder folder;
  temp_file hung;
  temp_file count;
  temp_file out;
  const script hang(hangs_from_run_30(count, hung));
  const bool plotted = !process::find_in_path("gnuplot").empty();
  std::vector<std::string> args = {"--family",
                                   "tree",
                                   "--programs",
                                   hang.path(),
                                   "--n",
                                   "20",
                                   "--runs",
                                   "1",
                                   "--jobs",
                                   "2",
                                   "--timeout",
                                   "200",
                                   "--quiet",
                                   "--save",
                                   folder.path() + "/found.txt",
                                   "--json",
                                   folder.path() + "/found.json",
                                   "--dot",
                                   folder.path() + "/found.dot"};
  if (plotted) args.insert(args.end(), {"--plot", folder.path() + "/search.svg"});
  const pid_t slowest = start_until_hung(args, hung, out);
  kill(slowest, SIGTERM);
  EXPECT_EQ(exit_status_within(slowest, 60), 143);
  checking::instance found;
  EXPECT_TRUE(slowest::read_instance(folder.read("found.txt"), true, found));
  EXPECT_NE(folder.read("found.json").find("\"history\": [{\"evaluation\": 1, "),
            std::string::npos);
  EXPECT_EQ(folder.read("found.dot").rfind("digraph tree", 0), 0u);
  if (plotted) {
    EXPECT_NE(folder.read("search.svg").find("<svg"), std::string::npos);
  }
  testing_support::expect_all_gone(hung);
}

// Valgrind killed by an interruption leaves nothing of its own in $TMPDIR (no gdbserver pipes
// or shared memory), with programs that run under it and fork.
TEST(SlowestFiles, InterruptedValgrindLeavesNothing) {
  if (process::find_in_path("valgrind").empty()) GTEST_SKIP() << "no valgrind";
  temp_folder tmp;
  temp_file hung;
  temp_file out;
  const testing_support::scoped_environment private_tmp("TMPDIR", tmp.path());
  const testing_support::scoped_environment counter("STAR_METER_COUNTER", "valgrind");
  // Only the runs under valgrind hang (the shell's executable is then valgrind's tool), after
  // forking a process that outlives the program.
  const script hang("case $(readlink /proc/$$/exe) in *valgrind*) sleep 100 & echo $$ >> " +
                    hung.path() + "; wait;; esac\nexec " + program_path("tree_count_pairs") + "\n");
  const pid_t slowest =
      start_until_hung({"--family", "tree", "--programs", hang.path(), "--n", "10", "--cost",
                        "instructions", "--jobs", "3", "--timeout", "200", "--quiet"},
                       hung, out);
  kill(slowest, SIGTERM);
  EXPECT_EQ(exit_status_within(slowest, 60), 143);
  EXPECT_EQ(tmp.files(true), std::vector<std::string>{});
  testing_support::expect_all_gone(hung);
}

// The memory check counts the instances that the search holds besides the jobs': 0.1 GB of text
// fits eight times in the limit, but not the 104 times that one job and 24 held ones need.
TEST(SlowestRefusals, HeldInstancesCountAgainstMemory) {
#ifdef SANITIZE_BUILD
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
  const auto r = testing_support::run_path(
      "/bin/sh", {"-c",
                  "ulimit -v 4194304; exec \"$0\" --family tree --programs tree_count_pairs "
                  "--quiet --jobs 1 --n 10000000 --evaluations 1 --runs 1",
                  program_path("slowest")});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err.rfind("slowest: --n 10000000: the largest instance takes 0.1 GB of text", 0), 0u)
      << r.err;
  EXPECT_NE(r.err.find("allows for 1 job and the 24 instances that the search holds\n"),
            std::string::npos)
      << r.err;
}

// Relative paths, from the folder slowest runs in: the shortest name of a picture, "x.svg", is
// one for dot to draw too (refused up front without dot on the PATH), and a name with a folder
// of "." names the file that the bare name does.
TEST(SlowestRefusals, RelativePaths) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--dot x.svg", "slowest: --dot x.svg: dot (Graphviz) is not on the PATH\n"},
      {"--save b --json ./b", "slowest: --save and --json name the same file: \"b\" and \"./b\"\n"},
  };
  for (const auto& c : cases) {
    temp_folder folder;
    temp_folder empty;
    const auto r = testing_support::run_path(
        "/bin/sh", {"-c",
                    std::string("cd \"$1\" && PATH=\"$2\" exec \"$0\" --family tree --programs "
                                "tree_count_pairs --n 12 --evaluations 4 --runs 1 --quiet ") +
                        c.args,
                    program_path("slowest"), folder.path(), empty.path()});
    EXPECT_EQ(r.exit_code, 2) << c.args;
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(folder.files(true), std::vector<std::string>{});
  }
}

}  // namespace
