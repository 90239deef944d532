// growth: its parts in-process (the ladder of sizes, the fit of the exponent, JSON strings), the
// child runner's CPU time and memory, and growth as a user runs it: usage errors, a quadratic
// test-only variant found on stars, the JSON copy, the over-the-limit rule, failures reported
// with status 1, a generator of sizes, the plot, and an interruption.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/crosscheck_support.h"
#include "tests/process.h"
#include "tools/growth/fit.h"
#include "tools/growth/json.h"
#include "tools/growth/ladder.h"
#include "tools/growth/measure.h"
#include "tools/growth/summary.h"
#include "tools/process/child_process.h"

namespace {

using testing_support::program_path;
using testing_support::scoped_environment;
using testing_support::script;
using testing_support::temp_file;
using testing_support::temp_folder;

process::child_result run_growth(const std::vector<std::string>& args) {
  return testing_support::run_tool_guarded("growth", args);
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Every ladder of small ends and steps: it starts at LOW, ends at HIGH, rises strictly, and no
// step but the last passes 2^(1/steps) by more than rounding.
TEST(GrowthLadder, EverySmallLadderRisesFromLowToHigh) {
  for (long long steps = 1; steps <= 4; ++steps) {
    for (long long low = 1; low <= 40; ++low) {
      for (long long high = low; high <= 200; ++high) {
        const std::vector<long long> sizes = growth::ladder({low, high}, steps);
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.front(), low);
        EXPECT_EQ(sizes.back(), high);
        const double factor = std::pow(2.0, 1.0 / static_cast<double>(steps));
        for (std::size_t i = 1; i < sizes.size(); ++i) {
          ASSERT_LT(sizes[i - 1], sizes[i]) << low << ".." << high << " by " << steps;
          if (i + 1 < sizes.size()) {
            EXPECT_LE(sizes[i],
                      std::max(sizes[i - 1] + 1,
                               std::llround(factor * static_cast<double>(sizes[i - 1])) + 1));
          }
        }
      }
    }
  }
}

TEST(GrowthLadder, DoublesOrFiner) {
  const struct {
    instances::int_range sizes;
    long long steps;
    std::vector<long long> expected;
  } cases[] = {
      {{1000, 8000}, 1, {1000, 2000, 4000, 8000}},
      {{1000, 10000}, 1, {1000, 2000, 4000, 8000, 10000}},
      {{1000, 4000}, 2, {1000, 1414, 2000, 2828, 4000}},
      {{7, 7}, 1, {7}},
      {{1, 5}, 3, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(growth::ladder(c.sizes, c.steps), c.expected);
}

std::vector<growth::sample> power_law(double scale, double exponent, std::vector<double> sizes) {
  std::vector<growth::sample> samples;
  for (const double n : sizes) samples.push_back({n, scale * std::pow(n, exponent)});
  return samples;
}

TEST(GrowthFit, SlopeOfLogTimeAboveTheFloor) {
  const std::vector<double> sizes = {1000, 2000, 4000, 8000, 16000, 32000};
  const struct {
    const char* name;
    std::vector<growth::sample> samples;
    double floor;
    std::optional<double> exponent;
    std::size_t points;
  } cases[] = {
      {"linear", power_law(1e-5, 1, sizes), 0.001, 1.0, 6},
      {"quadratic", power_law(1e-9, 2, sizes), 0.001, 2.0, 5},
      {"n^1.5 with two points under the floor", power_law(1e-7, 1.5, sizes), 0.01, 1.5, 4},
      {"constant", power_law(0.5, 0, sizes), 0.02, 0.0, 6},
      {"only two points above the floor", power_law(1e-9, 2, sizes), 0.1, std::nullopt, 0},
      {"everything under the floor", power_law(1e-9, 1, sizes), 0.02, std::nullopt, 0},
      {"one size three times", {{1000, 1}, {1000, 2}, {1000, 3}}, 0.02, std::nullopt, 0},
      {"nothing", {}, 0.02, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const std::optional<growth::fit> line = growth::fit_above(c.samples, c.floor);
    ASSERT_EQ(line.has_value(), c.exponent.has_value()) << c.name;
    if (!line) continue;
    EXPECT_NEAR(line->exponent, *c.exponent, 1e-9) << c.name;
    EXPECT_EQ(line->points, c.points) << c.name;
  }
}

TEST(GrowthFit, TheLineReachesATimeAtTheSizeItPredicts) {
  const auto line = growth::fit_above(power_law(1e-9, 2, {1e4, 2e4, 4e4, 8e4}), 0.02);
  ASSERT_TRUE(line);
  EXPECT_NEAR(line->n_at(1.0), std::sqrt(1e9), 1e-3 * std::sqrt(1e9));
  // Noise of a few percent moves the slope little.
  std::vector<growth::sample> noisy = power_law(1e-9, 2, {1e4, 2e4, 4e4, 8e4, 16e4});
  for (std::size_t i = 0; i < noisy.size(); ++i) noisy[i].seconds *= i % 2 == 0 ? 1.05 : 0.95;
  EXPECT_NEAR(growth::fit_above(noisy, 0.02)->exponent, 2.0, 0.1);
}

// The worst shape: the highest exponent; between exponents closer than 0.15, the shape clearly
// slower (twice the time of the fitted line) at the largest size both measured, or else the one
// given first.
TEST(GrowthSummary, WorstShape) {
  // One program on shapes 0, 1 and 2: each shape's times as scale * n^exponent at the sizes.
  struct shape_law {
    double scale;
    double exponent;
    std::vector<long long> sizes;
  };
  const std::vector<long long> sizes = {8000, 16000, 32000, 64000};
  const struct {
    const char* name;
    std::vector<shape_law> shapes;
    std::optional<std::size_t> worst;
  } cases[] = {
      {"the highest exponent", {{1e-6, 1, sizes}, {1e-9, 2, sizes}, {1e-7, 1.5, sizes}}, 1},
      {"a tie goes to the first", {{1e-9, 2, sizes}, {0.6e-9, 2.05, sizes}}, 0},
      {"a tie goes to the clearly slower", {{1e-9, 2, sizes}, {8e-9, 1.9, sizes}}, 1},
      {"a third slower is still a tie", {{1e-9, 2, sizes}, {1.33e-9, 2, sizes}}, 0},
      {"the slower at the largest common size",
       {{1e-9, 2, {8000, 16000, 32000, 64000, 128000}}, {8e-9, 1.9, sizes}},
       1},
      {"too fast to tell is never worst", {{1e-9, 1, sizes}, {1e-5, 1, sizes}}, 1},
      {"too fast everywhere", {{1e-9, 1, sizes}, {1e-9, 0, sizes}}, std::nullopt},
  };
  for (const auto& c : cases) {
    growth::sweep_result result;
    result.over_at = {std::vector<long long>(c.shapes.size(), 0)};
    for (std::size_t s = 0; s < c.shapes.size(); ++s) {
      for (const long long n : c.shapes[s].sizes) {
        const double seconds =
            c.shapes[s].scale * std::pow(static_cast<double>(n), c.shapes[s].exponent);
        result.points.push_back({0, s, n, {seconds, {seconds}, 1, seconds, seconds}});
      }
    }
    const auto summaries = growth::summarize(result, 1, c.shapes.size(), 0.020);
    EXPECT_EQ(summaries[0].worst, c.worst) << c.name;
  }
}

TEST(GrowthParts, MedianAndJsonStrings) {
  EXPECT_EQ(growth::median({}), 0);
  EXPECT_EQ(growth::median({3, 1, 2}), 2);
  EXPECT_EQ(growth::median({4, 1, 3, 2}), 2.5);
  EXPECT_EQ(growth::json_string("./my \"solution\"\\\n\x01"),
            "\"./my \\\"solution\\\"\\\\\\u000a\\u0001\"");
}

// CPU time and peak memory count the descendants the child waited for; with own_peak_memory
// they are the program's alone, however much memory this process holds.
TEST(GrowthRunner, CpuTimeAndMemoryOfWhatTheChildWaitedFor) {
  std::vector<char> held(256 << 20);
  for (std::size_t i = 0; i < held.size(); i += 4096) held[i] = 1;
  const script busy(
      "(i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done)\n"
      "dd if=/dev/zero of=/dev/null bs=100M count=1 2>/dev/null\n");
  const script idle("exit 0\n");
  const struct {
    const script& program;
    bool own;
    double least_seconds;
    long long least_kib;
    long long most_kib;
  } cases[] = {
      {busy, false, 0.05, 256 << 10, LLONG_MAX},
      {busy, true, 0.05, 100 << 10, 200 << 10},
      {idle, true, 0, 0, 64 << 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.own ? "own" : "shared") + " " + c.program.path());
    process::child_options options;
    options.timeout_seconds = 60;
    options.own_peak_memory = c.own;
    const process::child_result r = process::run_child(c.program.path(), options);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_GE(r.cpu_seconds, c.least_seconds);
    EXPECT_GE(r.peak_kib, c.least_kib);
    EXPECT_LE(r.peak_kib, c.most_kib);
  }
  EXPECT_EQ(held[4096], 1);
}

// Through the launcher a program ends as it would without it: its exit status, the signal
// that killed it, its start error, its time limit; and nothing of it is left behind.
TEST(GrowthRunner, OwnPeakMemoryKeepsHowTheProgramEnded) {
  const temp_folder folder;
  const script exits("echo $$\nexit 3\n");
  const script killed("echo $$\nkill -TERM $$\nsleep 5\n");
  const script slow("echo $$\nexec sleep 30\n");
  const struct {
    std::string path;
    double timeout;
    int exit_code;
    int signal;
    bool timed_out;
  } cases[] = {
      {exits.path(), 60, 3, 0, false},
      {killed.path(), 60, -1, SIGTERM, false},
      {slow.path(), 0.3, -1, SIGKILL, true},
      {folder.path() + "/missing", 60, 127, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    process::child_options options;
    options.timeout_seconds = c.timeout;
    const process::child_result plain = process::run_child(c.path, options);
    options.own_peak_memory = true;
    const auto start = std::chrono::steady_clock::now();
    const process::child_result r = process::run_child(c.path, options);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.signal, c.signal);
    EXPECT_EQ(r.timed_out, c.timed_out);
    EXPECT_EQ(r.start_error, plain.start_error);
    EXPECT_EQ(r.start_error.empty(), c.path != folder.path() + "/missing");
    if (const pid_t program = std::atoi(r.out.kept.c_str()); program > 0) {
      EXPECT_FALSE(testing_support::alive(program)) << "the program is left behind";
    }
  }
}

// A usage error is one line on standard error and status 2, before anything runs.
TEST(Growth, UsageErrors) {
  const std::vector<std::string> tree = {"--family", "tree", "--programs", "tree_count_pairs"};
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {with(tree, {"--n", "1000..10"}), "growth: --n: \"1000..10\" is not a range"},
      {with(tree, {"--n", ""}), "growth: --n: \"\" is not a range"},
      {with(tree, {"--n", "0..10"}), "growth: --n: \"0..10\" is not within 1..1073741824"},
      {with(tree, {"--shape", "constant"}), "growth: --shape: \"constant\" is not a shape of"},
      {{"--family", "word", "--programs", "preorder_greedy", "--shape", "star"},
       "growth: --shape: \"star\" is not a shape of --family word"},
      {with(tree, {"--shape", "star,star"}), "growth: --shape: \"star\" is given twice"},
      {with(tree, {"--generator", "instance_gen tree --seed {seed}"}),
       "growth: --generator: the command has no {n}"},
      {with(tree, {"--generator", "gen {n}", "--shape", "star"}),
       "growth: --shape does not apply with --generator"},
      {{"--family", "word", "--programs", "preorder_greedy", "--k", "3"},
       "growth: --k applies to --family tree"},
      {with(tree, {"--k", "x"}), "growth: --k: \"x\" is not n"},
      {{"--family", "tree", "--programs", "tree_count_pairs,no_such_program"},
       "growth: cannot run "},
      {with(tree, {"--n", "1..1073741824", "--jobs", "1024"}),
       "growth: --n 1..1073741824: the largest instance takes"},
      {with(tree, {"--json", ""}), "growth: --json: the path is empty"},
      {with(tree, {"--plot", "/no/such/folder/plot.svg"}), "growth: --plot: cannot write"},
      {{"--family", "tree"}, "growth: --programs is required"},
  };
  for (const auto& c : cases) {
    const process::child_result r = run_growth(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.message;
    EXPECT_EQ(r.err.kept.rfind(c.message, 0), 0u) << r.err.kept;
    EXPECT_EQ(std::count(r.err.kept.begin(), r.err.kept.end(), '\n'), 1) << r.err.kept;
    EXPECT_TRUE(r.out.empty()) << c.message;
  }
}

// The knapsack at K = n is quadratic on a star, where one vertex has every other as a child;
// on random trees the children are few and it stays fast.
TEST(Growth, FindsTheQuadraticVariantOnStars) {
  temp_folder folder;
  const std::string json = folder.path() + "/points.json";
  const process::child_result r = run_growth(
      {"--family", "tree", "--programs", "tree_count_bounded_knapsack,tree_count_bounded",
       "--shape", "random,star", "--k", "n", "--n", "2000..32000", "--quiet", "--json", json});
  ASSERT_EQ(r.exit_code, 0) << r.err.kept;
  EXPECT_TRUE(r.err.empty()) << r.err.kept;
  const std::string worst = "tree_count_bounded_knapsack: grows like n^";
  const std::size_t at = r.out.kept.find(worst);
  ASSERT_NE(at, std::string::npos) << r.out.kept;
  std::size_t length = 0;
  EXPECT_GT(std::stod(r.out.kept.substr(at + worst.size()), &length), 1.5) << r.out.kept;
  EXPECT_EQ(r.out.kept.compare(at + worst.size() + length, 8, " on star"), 0) << r.out.kept;

  // The JSON copy: every point of both programs, and a fit for each program and shape, null when
  // too fast to tell.
  const std::string text = folder.read("points.json");
  std::istringstream lines(text);
  int points = 0;
  for (std::string line; std::getline(lines, line);) {
    char program[64];
    char shape[16];
    long long n = 0;
    long long kib = 0;
    double seconds = 0;
    points += std::sscanf(line.c_str(),
                          "  {\"program\": \"%63[a-z_]\", \"shape\": \"%15[a-z]\", \"n\": %lld, "
                          "\"seconds\": %lf, \"peak_kib\": %lld}",
                          program, shape, &n, &seconds, &kib) == 5;
  }
  EXPECT_EQ(points, 2 * 2 * 5) << text;
  EXPECT_EQ(text.rfind("{\"points\": [", 0), 0u) << text;
  EXPECT_NE(text.find("{\"program\": \"tree_count_bounded_knapsack\", \"shape\": \"star\", "
                      "\"exponent\": "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("{\"program\": \"tree_count_bounded\", \"shape\": \"random\", \"exponent\": "
                      "null, \"points\": 0}"),
            std::string::npos)
      << text;
}

// A program that passes --timeout at n = 128 is over the limit there and is not run on the larger
// sizes of that shape; the other program goes on.
TEST(Growth, OverTheLimitEndsOneProgramOnOneShape) {
  temp_file sizes_seen;
  const script slow("input=$(cat)\nn=${input%% *}\necho $n >> " + sizes_seen.path() +
                    "\n[ \"$n\" -ge 128 ] && sleep 30\nprintf '%s\\n' \"$input\" | " +
                    program_path("tree_count_pairs") + "\n");
  const process::child_result r =
      run_growth({"--family", "tree", "--programs", "tree_count_pairs," + slow.path(), "--shape",
                  "star", "--n", "16..1024", "--runs", "1", "--timeout", "1", "--quiet"});
  ASSERT_EQ(r.exit_code, 0) << r.out.kept << r.err.kept;
  EXPECT_NE(r.out.kept.find("  star          64"), std::string::npos) << r.out.kept;
  EXPECT_NE(r.out.kept.find("; over the limit at n = 128\n"), std::string::npos) << r.out.kept;
  EXPECT_NE(r.out.kept.find("  star        1024"), std::string::npos) << r.out.kept;
  // n = 1 first: what each program costs to start, on the smallest instance of all.
  EXPECT_EQ(sizes_seen.read(), "1\n16\n32\n64\n128\n");
}

// A failure stops growth with the report that crosscheck gives, status 1, and the instance kept.
TEST(Growth, FailuresAreReportedWithTheirInstance) {
  const struct {
    const char* mode;
    const char* headline;
  } cases[] = {
      {"",
       "growth: tree_count_pairs and wrong_answer print different outputs on star, n = 4 "
       "(seed 1)\n"},
      {"abort", "growth: wrong_answer was killed by a signal on star, n = 4 (seed 1)\n"},
  };
  for (const auto& c : cases) {
    const scoped_environment mode("WRONG_ANSWER", std::string(c.mode));
    temp_folder folder;
    const std::string saved = folder.path() + "/failing.txt";
    const process::child_result r =
        run_growth({"--family", "tree", "--programs", "tree_count_pairs,wrong_answer", "--shape",
                    "star", "--n", "4..64", "--quiet", "--save", saved});
    EXPECT_EQ(r.exit_code, 1) << r.err.kept;
    EXPECT_EQ(r.out.kept.rfind(c.headline, 0), 0u) << r.out.kept;
    EXPECT_NE(r.out.kept.find("instance as generated, 4 vertices (instance_gen tree --shape star "
                              "--n 4 --k 3 --seed 1 "
                              "writes it again):\n4 3\n1 1 1\n"),
              std::string::npos)
        << r.out.kept;
    EXPECT_NE(r.out.kept.find("wrong_answer: "), std::string::npos) << r.out.kept;
    EXPECT_EQ(folder.read("failing.txt"), "4 3\n1 1 1\n");
  }
}

// A generator of the user's own gets each size for {n}; without gnuplot, one note and the rest.
TEST(Growth, GeneratorSizesAndNoGnuplot) {
  const script star(
      "n=$1\nprintf '%s 3\\n' $n\ni=1\nwhile [ $i -lt $n ]; do printf '1 '; "
      "i=$((i+1)); done\necho\n");
  temp_folder folder;
  const scoped_environment path("PATH", folder.path());
  const process::child_result r = run_growth(
      {"--family", "tree", "--programs", "tree_count_pairs,tree_count_mont", "--generator",
       star.path() + " {n} {seed}", "--n", "8..64", "--quiet", "--plot", folder.path() + "/p.svg"});
  EXPECT_EQ(r.exit_code, 0) << r.err.kept;
  EXPECT_NE(r.out.kept.find("  generator         64"), std::string::npos) << r.out.kept;
  EXPECT_EQ(r.err.kept, "growth: note: gnuplot is not on the PATH; no plot drawn\n");
}

TEST(Growth, PlotWithGnuplot) {
  if (process::find_in_path("gnuplot").empty()) GTEST_SKIP() << "no gnuplot on the PATH";
  temp_folder folder;
  const process::child_result r =
      run_growth({"--family", "word", "--programs", "preorder_greedy", "--shape", "constant,random",
                  "--n", "8..64", "--quiet", "--plot", folder.path() + "/p.svg"});
  EXPECT_EQ(r.exit_code, 0) << r.err.kept;
  const std::string svg = folder.read("p.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("preorder_greedy on constant"), std::string::npos);
  EXPECT_NE(svg.find("preorder_greedy on random"), std::string::npos);
}

// An interruption ends every child and prints the table of the points measured so far.
TEST(Growth, InterruptionPrintsWhatWasMeasured) {
  temp_file pids;
  temp_file out;
  const script hang("input=$(cat)\nn=${input%% *}\nif [ \"$n\" -ge 64 ]; then echo $$ >> " +
                    pids.path() + "; sleep 100; fi\nprintf '%s\\n' \"$input\" | " +
                    program_path("tree_count_pairs") + "\n");
  const pid_t growth = testing_support::start_with_output(
      {program_path("growth"), "--family", "tree", "--programs", "tree_count_pairs," + hang.path(),
       "--shape", "path", "--n", "16..256", "--runs", "1", "--timeout", "200", "--quiet"},
      out.path());
  for (int i = 0; i < 3000 && testing_support::pids_in(pids).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(testing_support::pids_in(pids).empty());
  kill(growth, SIGINT);
  int status = 0;
  waitpid(growth, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const std::string report = out.read();
  EXPECT_NE(report.find("  path          32"), std::string::npos) << report;
  EXPECT_NE(report.find("growth: interrupted by SIGINT after 4 measured points\n"),
            std::string::npos)
      << report;
  testing_support::expect_all_gone(pids);
}

}  // namespace
