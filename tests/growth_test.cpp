// growth: its parts in-process (the ladder of sizes, the summaries, JSON strings), the
// child runner's CPU time and memory, and growth as a user runs it: usage errors, a quadratic
// test-only variant found on stars, the JSON copy, the over-the-limit rule, failures reported
// with status 1, a generator of sizes, the plot, and an interruption.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/crosscheck_support.h"
#include "tests/process.h"
#include "tools/checking/output_paths.h"
#include "tools/growth/json.h"
#include "tools/growth/ladder.h"
#include "tools/growth/measure.h"
#include "tools/growth/options.h"
#include "tools/growth/report.h"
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

// The growth of a shape, for the summaries: its costs as scale * n^exponent at the sizes, with
// three runs a point. `spread` tilts the first run up and the last down by (n / first n)^spread,
// so that each run alone has an exponent `spread` above or below the median's.
struct shape_law {
  double scale;
  double exponent;
  std::vector<long long> sizes;
  double spread = 0;
};

growth::sweep_result sweep_of(const std::vector<shape_law>& shapes) {
  growth::sweep_result result;
  result.over_at = {std::vector<long long>(shapes.size(), 0)};
  for (std::size_t s = 0; s < shapes.size(); ++s) {
    const shape_law& law = shapes[s];
    for (const long long n : law.sizes) {
      const double x = static_cast<double>(n);
      const double cost = law.scale * std::pow(x, law.exponent);
      const double tilt = std::pow(x / static_cast<double>(law.sizes.front()), law.spread);
      result.points.push_back({0, s, n, {cost, {cost * tilt, cost, cost / tilt}, 1, cost, cost}});
    }
  }
  return result;
}

// The worst shape: the one whose interval lies above every other's; where intervals overlap,
// the shapes that nothing grows faster than tie, and the slowest of them at the largest size
// they all measured is named.
TEST(GrowthSummary, WorstShape) {
  const std::vector<long long> sizes = {8000, 16000, 32000, 64000};
  const struct {
    const char* name;
    std::vector<shape_law> shapes;
    std::optional<std::size_t> worst;
    std::vector<std::size_t> tied;
    std::optional<std::size_t> slowest;
  } cases[] = {
      {"the highest exponent", {{1e-6, 1, sizes}, {1e-9, 2, sizes}, {1e-7, 1.5, sizes}}, 1, {}, {}},
      {"identical runs of close exponents still tell",
       {{1e-9, 2, sizes}, {0.6e-9, 2.05, sizes}},
       1,
       {},
       {}},
      {"runs that spread make close exponents a tie: the slower one is named",
       {{1e-9, 2, sizes, 0.1}, {0.6e-9, 2.05, sizes, 0.1}},
       {},
       {0, 1},
       1},
      {"a tie above a lower shape",
       {{1e-6, 1, sizes}, {1e-9, 2, sizes, 0.2}, {8e-9, 1.9, sizes, 0.2}},
       {},
       {1, 2},
       2},
      {"intervals apart are no tie", {{1e-9, 2, sizes, 0.1}, {8e-9, 1.5, sizes, 0.1}}, 0, {}, {}},
      {"too fast to tell is never worst", {{1e-9, 1, sizes}, {1e-5, 1, sizes}}, 1, {}, {}},
      {"too fast everywhere", {{1e-9, 1, sizes}, {1e-9, 0, sizes}}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    const auto summaries = growth::summarize(sweep_of(c.shapes), 1, c.shapes.size(), 0.020);
    const growth::program_summary& summary = summaries[0];
    EXPECT_EQ(summary.worst, c.worst) << c.name;
    EXPECT_EQ(summary.tied, c.tied) << c.name;
    EXPECT_EQ(summary.slowest, c.slowest) << c.name;
    // A shape named worst never has a lower exponent than one it beats.
    for (const growth::shape_summary& shape : summary.shapes) {
      if (summary.worst && shape.line) {
        EXPECT_GE(summary.shapes[*summary.worst].line->exponent, shape.line->exponent) << c.name;
      }
    }
  }
}

growth::growth_options options_of(std::vector<std::string> shapes, double limit) {
  growth::growth_options options;
  options.programs = {"prog"};
  options.shapes = std::move(shapes);
  options.limit = limit;
  return options;
}

// A tied pair whose order turns between the smallest size both measured and the largest: the
// slowest is the one that costs more at the largest (64000), not at the smallest (8000), nor
// on a line drawn out to a size only one of them reached.
TEST(GrowthSummary, TheSlowestOfATieIsJudgedAtTheLargestCommonSize) {
  const std::vector<long long> longer = {8000, 16000, 32000, 64000, 128000};
  const std::vector<long long> shorter = {8000, 16000, 32000, 64000};
  // At 8000 the first costs twice the second, at 64000 half of it.
  const std::vector<shape_law> shapes = {{1e-5, 1, longer, 0.5},
                                         {0.04 / std::pow(8000, 5.0 / 3), 5.0 / 3, shorter, 0.5}};
  const auto summaries = growth::summarize(sweep_of(shapes), 1, 2, 0.020);
  ASSERT_FALSE(summaries[0].worst);
  EXPECT_EQ(summaries[0].tied, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(summaries[0].slowest, 1u);
  EXPECT_EQ(summaries[0].slowest_n, 64000);
  const std::string text = growth::tables(options_of({"path", "star"}, 1), summaries, 0.020);
  EXPECT_NE(text.find("prog: no shape grows faster than the others within the measurement: "
                      "n^1.00 ± 0.50 on path, n^1.67 ± 0.50 on star; slowest at n = 64000: "
                      "star\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("prog: within 1 s on star: n = 32000 measured, about 55000 by the fit\n"),
            std::string::npos)
      << text;
}

// --limit names the largest n measured within the limit (every smaller one within too), and the
// largest n that the fit puts within it, rounded down to two significant digits; without a fit, the
// largest n within it on every shape, or that there is none.
TEST(GrowthReport, LimitLine) {
  const std::vector<long long> sizes = {1000, 2000, 4000, 8000, 16000};
  const struct {
    const char* name;
    std::vector<shape_law> shapes;
    std::vector<std::pair<long long, double>> points;  // instead of the shapes, one shape's points
    double start_up;                                   // with the points, the program's start
    const char* line;
  } cases[] = {
      {"two digits of the estimate",
       {{1.0 / 32400, 1, sizes}},
       {},
       0,
       "prog: within 1 s on path: n = 16000 measured, about 32000 by the fit\n"},
      {"an estimate of three digits is rounded down",
       {{1.0 / 347, 1, {20, 40, 80, 160, 320}}},
       {},
       0,
       "prog: within 1 s on path: n = 320 measured, about 340 by the fit\n"},
      {"growth beyond powers: the last n within the limit, not the nearest",
       {},
       {{27, 0.0375}, {28, 0.075}, {29, 0.15}, {30, 0.3}, {31, 0.6}, {32, 1.2}},
       0,
       "prog: within 1 s on path: n = 31 measured, about 31 by the fit\n"},
      {"nothing within the limit",
       {{1.0 / 500, 1, sizes}},
       {},
       0,
       "prog: within 1 s on path: no n measured within it, about 500 by the fit\n"},
      {"too fast to tell, with a point over the limit",
       {},
       {{20000, 0.5}, {40000, 0.6}, {80000, 2.8}},
       1.5,  // a slow start: no point lies above twice it
       "prog: within 1 s: n = 40000 measured on every shape (too fast to tell)\n"},
      {"too fast to tell, every point over the limit",
       {},
       {{20000, 1.5}, {40000, 2.0}, {80000, 2.8}},
       1.5,
       "prog: within 1 s: no n measured within it (too fast to tell)\n"},
  };
  for (const auto& c : cases) {
    growth::sweep_result result = sweep_of(c.shapes);
    if (c.shapes.empty()) {
      result.over_at = {{0}};
      result.start_up = {c.start_up};
      for (const auto& [n, cost] : c.points)
        result.points.push_back({0, 0, n, {cost, {}, 1, cost, cost}});
    }
    const auto summaries = growth::summarize(result, 1, 1, 0.020);
    const std::string text = growth::tables(options_of({"path"}, 1), summaries, 0.020);
    EXPECT_NE(text.find(c.line), std::string::npos) << c.name << "\n" << text;
  }
}

// A shape without an exponent says why: nothing above the floor (too fast, or under --cost
// memory no growth), or some points above it but too few to fit, with how to measure more.
// The cost column is headed by the cost, and under --cost memory it is the only memory column.
TEST(GrowthReport, WithoutAFit) {
  const struct {
    const char* name;
    meter::cost cost;
    std::vector<std::pair<long long, double>> points;
    std::vector<const char*> lines;
    long long over_at = 0;  // the size that passed the limit, or 0
  } cases[] = {
      {"every point below the floor",
       meter::cost::cpu,
       {{8, 0.001}, {11, 0.002}, {16, 0.003}},
       {"  shape  largest n        time      memory  exponent\n",
        "  path          16        3 ms     1.0 MiB  too fast to tell\n",
        "prog: too fast to tell on every shape\n"}},
      {"one point above the floor: a slow program, not a fast one",
       meter::cost::cpu,
       {{8, 0.0015}, {11, 0.011}, {16, 0.426}},
       {"  path          16      426 ms     1.0 MiB  too few points above the floor (1 of 3)\n",
        "prog: too few points above the floor to fit on any shape (--steps or a wider --n "
        "measures more sizes)\n"}},
      {"a memory that stays at the floor",
       meter::cost::memory,
       {{1000, 1024}, {2000, 1024}, {4000, 1024}},
       {"  shape  largest n      memory  exponent\n",
        "  path        4000     1.0 MiB  no growth above the floor\n",
        "prog: no growth above the floor on any shape\n"}},
      {"past the limit before any point reached the floor: too few, not too fast",
       meter::cost::cpu,
       {{8, 0.001}, {11, 0.002}},
       {"  path          11        2 ms     1.0 MiB  too few points above the floor (0 of 2); over "
        "the limit at n = 16\n",
        "prog: too few points above the floor to fit on any shape"},
       16},
  };
  for (const auto& c : cases) {
    growth::sweep_result result;
    result.over_at = {{c.over_at}};
    for (const auto& [n, cost] : c.points) {
      result.points.push_back({0, 0, n, {cost, {}, 1024, cost, cost}});
    }
    const auto summaries =
        growth::summarize(result, 1, 1, c.cost == meter::cost::memory ? 1024 : 0.020);
    growth::growth_options options = options_of({"path"}, 0);
    options.cost = c.cost;
    const std::string text = growth::tables(options, summaries, 0.020);
    for (const char* line : c.lines) {
      EXPECT_NE(text.find(line), std::string::npos) << c.name << "\n" << text;
    }
  }
}

TEST(GrowthParts, MedianAndJsonStrings) {
  EXPECT_EQ(fitting::median({}), 0);
  EXPECT_EQ(fitting::median({3, 1, 2}), 2);
  EXPECT_EQ(fitting::median({4, 1, 3, 2}), 2.5);
  EXPECT_EQ(growth::json_string("./my \"solution\"\\\n\x01"),
            "\"./my \\\"solution\\\"\\\\\\u000a\\u0001\"");
  // Well-formed UTF-8 stays; any other byte is the code point of its number.
  const struct {
    const char* text;
    const char* json;
  } bytes[] = {
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"./\xff", "\"./\\u00ff\""},
      {"\xc3", "\"\\u00c3\""},                                   // cut short
      {"\xc3x", "\"\\u00c3x\""},                                 // not continued
      {"\xc0\xaf", "\"\\u00c0\\u00af\""},                        // overlong
      {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},             // a surrogate
      {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},  // past U+10FFFF
  };
  for (const auto& c : bytes) EXPECT_EQ(growth::json_string(c.text), c.json) << c.json;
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
      EXPECT_TRUE(testing_support::gone_soon(program)) << "the program is left behind";
    }
  }
}

// Two outputs name one file when one path reaches it however spelt, through a link of either
// kind, or names the same place in the same folder before the file is there.
TEST(GrowthParts, SameFile) {
  temp_folder folder;
  const std::string at = folder.path() + "/";
  std::ofstream(at + "a") << "a";
  std::ofstream(at + "other") << "other";
  ASSERT_EQ(link((at + "a").c_str(), (at + "hard").c_str()), 0);
  ASSERT_EQ(symlink((at + "a").c_str(), (at + "soft").c_str()), 0);
  const struct {
    std::string a;
    std::string b;
    bool same;
  } cases[] = {
      {at + "a", at + "a", true},
      {at + "a", folder.path() + "//./a", true},
      {at + "a", at + "hard", true},
      {at + "soft", at + "a", true},
      {at + "new", folder.path() + "//./new", true},
      {at + "new", at + "hard/../new", false},
      {at + "a", at + "other", false},
      {at + "new", at + "newer", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(checking::same_file(c.a, c.b), c.same) << c.a << " and " << c.b;
    EXPECT_EQ(checking::same_file(c.b, c.a), c.same) << c.b << " and " << c.a;
  }
  const std::vector<std::string> left = folder.files();
  EXPECT_EQ(left, (std::vector<std::string>{"a", "hard", "other", "soft"}));
}

// A usage error is one line on standard error and status 2, before anything runs.
TEST(Growth, UsageErrors) {
  const std::vector<std::string> tree = {"--family", "tree", "--programs", "tree_count_pairs"};
  const temp_file not_executable;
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
      {{"--family", "tree", "--programs", ",,", "--shape", "path"},
       "growth: --programs: \",,\" is a list of no names"},
      {with(tree, {"--shape=,"}), "growth: --shape: \",\" is a list of no names"},
      {with(tree, {"--cost", "instructions", "--limit", "1"}),
       "growth: --limit is a time: it applies to --cost cpu and --cost wall"},
      {with(tree, {"--generator", "/ {n}"}), "growth: --generator: cannot run /: Is a directory"},
      {with(tree, {"--generator", "no_such_generator {n}"}),
       "growth: --generator: cannot run no_such_generator: not found in PATH"},
      {with(tree, {"--generator", not_executable.path() + " {n}"}),
       "growth: --generator: cannot run /tmp/"},
      {with(tree, {"--json", "out.json", "--plot", "./out.json"}),
       "growth: --json and --plot name the same file: \"out.json\" and \"./out.json\"\n"},
      {with(tree, {"--save", not_executable.path(), "--plot", not_executable.path()}),
       "growth: --plot and --save name the same file \"/tmp/"},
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
  const std::string after = r.out.kept.substr(at + worst.size() + length);
  ASSERT_EQ(after.rfind(" ± ", 0), 0u) << r.out.kept;
  EXPECT_GE(std::stod(after.substr(4), &length), 0) << r.out.kept;
  EXPECT_EQ(after.compare(4 + length, 8, " on star"), 0) << r.out.kept;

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
    const bool point = std::sscanf(line.c_str(),
                                   "  {\"program\": \"%63[a-z_]\", \"shape\": \"%15[a-z]\", "
                                   "\"n\": %lld, \"seconds\": %lf, \"peak_kib\": %lld}",
                                   program, shape, &n, &seconds, &kib) == 5;
    points += point;
    // A program's peak memory is never nothing: its largest peak over the runs.
    if (point) {
      EXPECT_GT(kib, 0) << line;
    }
  }
  EXPECT_EQ(points, 2 * 2 * 5) << text;
  EXPECT_EQ(text.rfind("{\"points\": [", 0), 0u) << text;
  EXPECT_NE(text.find("{\"program\": \"tree_count_bounded_knapsack\", \"shape\": \"star\", "
                      "\"kind\": \"polynomial\", \"exponent\": "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("{\"program\": \"tree_count_bounded\", \"shape\": \"random\", \"kind\": "
                      "null, \"exponent\": null, \"low\": null, \"high\": null, \"points\": 0, "
                      "\"over_at\": null}"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("{\"program\": \"tree_count_bounded_knapsack\", \"worst\": \"star\", "
                      "\"tied\": [], \"slowest\": null, \"slowest_n\": null}"),
            std::string::npos)
      << text;
  // And the whole file is JSON, as a parser reads it.
  const std::string python = process::find_in_path("python3");
  if (python.empty()) GTEST_SKIP() << "no python3 on the PATH to parse the JSON";
  const process::child_result parsed =
      testing_support::run_guarded(python, {"-c",
                                            "import json, sys\n"
                                            "d = json.load(open(sys.argv[1]))\n"
                                            "print(len(d['points']), len(d['fits']),\n"
                                            "      all(p['peak_kib'] > 0 for p in d['points']))\n",
                                            json});
  EXPECT_EQ(parsed.out.kept, "20 4 True\n") << parsed.err.kept << text;
}

// A program that passes --timeout at n = 128 is over the limit there and is not run on the larger
// sizes of that shape, nor there again in a later round; the other program goes on.
TEST(Growth, OverTheLimitEndsOneProgramOnOneShape) {
  const struct {
    const char* runs;
    const char* sizes_run;
  } cases[] = {
      {"1", "1\n16\n32\n64\n128\n"},
      {"2", "1\n1\n16\n32\n64\n128\n16\n32\n64\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("--runs ") + c.runs);
    temp_file sizes_seen;
    const script slow("input=$(cat)\nn=${input%% *}\necho $n >> " + sizes_seen.path() +
                      "\n[ \"$n\" -ge 128 ] && sleep 30\nprintf '%s\\n' \"$input\" | " +
                      program_path("tree_count_pairs") + "\n");
    temp_folder folder;
    const process::child_result r =
        run_growth({"--family", "tree", "--programs", "tree_count_pairs," + slow.path(), "--shape",
                    "star", "--n", "16..1024", "--runs", c.runs, "--timeout", "1", "--quiet",
                    "--json", folder.path() + "/points.json"});
    ASSERT_EQ(r.exit_code, 0) << r.out.kept << r.err.kept;
    EXPECT_NE(r.out.kept.find("  star          64"), std::string::npos) << r.out.kept;
    EXPECT_NE(r.out.kept.find("; over the limit at n = 128\n"), std::string::npos) << r.out.kept;
    EXPECT_NE(r.out.kept.find("  star        1024"), std::string::npos) << r.out.kept;
    EXPECT_EQ(sizes_seen.read(), c.sizes_run);
    const std::string json = folder.read("points.json");
    EXPECT_NE(json.find("\"points\": 0, \"over_at\": 128}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"over_at\": null}"), std::string::npos) << json;
  }
}

// A failure stops growth with the report that crosscheck gives, status 1, and the instance kept.
// Under --memory, a program that cannot start within the limit but runs without it has run out
// of memory.
TEST(Growth, FailuresAreReportedWithTheirInstance) {
  const struct {
    const char* mode;
    std::vector<std::string> more;
    const char* headline;
  } cases[] = {
      {"",
       {},
       "growth: tree_count_pairs and wrong_answer print different outputs on star, n = 4 "
       "(seed 1)\n"},
      {"abort", {}, "growth: wrong_answer was killed by a signal on star, n = 4 (seed 1)\n"},
      {"",
       {"--memory", "4"},
       "growth: tree_count_pairs ran out of memory on star, n = 4 (seed 1)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headline);
    const scoped_environment mode("WRONG_ANSWER", std::string(c.mode));
    temp_folder folder;
    const std::string saved = folder.path() + "/failing.txt";
    const process::child_result r =
        run_growth(with({"--family", "tree", "--programs", "tree_count_pairs,wrong_answer",
                         "--shape", "star", "--n", "4..64", "--quiet", "--save", saved},
                        c.more));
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

// A failure on one shape ends the walks of the others: with one job, the shapes after it are
// never started, and the failing program runs once.
TEST(Growth, AFailureEndsEveryShape) {
  temp_file runs;
  const script failing("input=$(cat)\necho ${input%% *} >> " + runs.path() +
                       "\nprintf '%s\\n' \"$input\" | " + program_path("wrong_answer") + "\n");
  const process::child_result r =
      run_growth({"--family", "tree", "--programs", "tree_count_pairs," + failing.path(), "--shape",
                  "star,path", "--n", "4..64", "--jobs", "1", "--runs", "1", "--quiet"});
  EXPECT_EQ(r.exit_code, 1) << r.out.kept << r.err.kept;
  EXPECT_NE(r.out.kept.find(" print different outputs on star, n = 4 (seed 1)\n"),
            std::string::npos)
      << r.out.kept;
  // Its start on the smallest instance of all, then the one failing run.
  EXPECT_EQ(runs.read(), "1\n4\n");
}

// Copies the build's program `name` into `folder` as an executable that anyone may run; its
// path there, or empty when it cannot be copied.
std::string copy_of_program(const std::string& name, const temp_folder& folder) {
  const std::string copy = folder.path() + "/" + name;
  std::ifstream from(program_path(name), std::ios::binary);
  std::ofstream to(copy, std::ios::binary);
  to << from.rdbuf();
  to.close();
  return from && to && chmod(copy.c_str(), 0755) == 0 ? copy : "";
}

// A --json or --save file that growth may read but not write is refused before anything runs.
// The superuser may write any file, so a superuser runs growth as another user, which may not
// be able to enter the build's folder (a clone in a home folder of mode 700): it runs copies of
// the programs in a folder of its own.
TEST(Growth, RefusesAFileItCannotWrite) {
  temp_folder programs;
  std::string runner = program_path("growth");
  std::string counter = "tree_count_pairs";
  std::vector<std::string> before;  // the arguments of the runner before growth's own
  if (geteuid() == 0) {
    const std::string setpriv = process::find_in_path("setpriv");
    if (setpriv.empty()) GTEST_SKIP() << "no setpriv on the PATH to run growth as another user";
    ASSERT_EQ(chmod(programs.path().c_str(), 0755), 0);
    runner = copy_of_program("growth", programs);
    counter = copy_of_program("tree_count_pairs", programs);
    ASSERT_FALSE(runner.empty() || counter.empty()) << "cannot copy the programs";
    before = {"--reuid=65534", "--regid=65534", "--clear-groups", runner};
    runner = setpriv;
  }
  temp_folder folder;
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  const std::string kept = folder.path() + "/kept.txt";
  std::ofstream(kept) << "old\n";
  ASSERT_EQ(chmod(kept.c_str(), 0444), 0);
  for (const char* option : {"--json", "--save"}) {
    SCOPED_TRACE(option);
    const process::child_result r = testing_support::run_guarded(
        runner, with(before, {"--family", "tree", "--programs", counter, "--n", "4..8", "--quiet",
                              option, kept}));
    EXPECT_EQ(r.exit_code, 2) << r.out.kept << r.err.kept;
    EXPECT_EQ(r.err.kept, std::string("growth: ") + option + ": cannot write " + kept +
                              ": Permission denied\n");
    EXPECT_TRUE(r.out.empty()) << r.out.kept;
  }
  EXPECT_EQ(folder.read("kept.txt"), "old\n");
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

// Waits 20 s at most for `child` to end, with its status in `status`; false when it had not,
// after killing and reaping it.
bool ended_within_bound(pid_t child, int& status) {
  for (int i = 0; i < 2000; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}

// Starts `args` with standard output to `out` (SIGINT ignored at the start, as in a background
// job of a script, when asked), sends SIGINT to it alone once a process id is listed in `pids`,
// (or `signal`) and returns the exit status; -1 when nothing was listed, or it did not exit, or
// not within 20 s, when it is killed.
int interrupted_status(const std::vector<std::string>& args, const temp_file& pids,
                       const temp_file& out, bool sigint_ignored = false, int signal = SIGINT) {
  const pid_t started = testing_support::start_with_output(args, out.path(), sigint_ignored);
  for (int i = 0; i < 3000 && testing_support::pids_in(pids).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool listed = !testing_support::pids_in(pids).empty();
  kill(started, listed ? signal : SIGKILL);
  const int status = testing_support::wait_bounded(started);
  return listed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A gnuplot of a test's own, the script `body`, in a folder first on the PATH while it lasts;
// the --plot file goes in the same folder.
struct fake_gnuplot {
  explicit fake_gnuplot(const std::string& body)
      : program(body), path("PATH", folder.path() + ":/usr/bin:/bin") {
    EXPECT_EQ(symlink(program.path().c_str(), (folder.path() + "/gnuplot").c_str()), 0);
  }
  std::string plot() const { return folder.path() + "/p.svg"; }
  temp_folder folder;
  script program;
  scoped_environment path;
};

// A gnuplot that fails leaves the --plot file as it was, not a part of a picture.
TEST(Growth, AFailingPlotLeavesTheFileAsItWas) {
  const fake_gnuplot gnuplot(
      "cat > /dev/null\nprintf '<svg partial'\necho 'gnuplot: broken' >&2\nexit 1\n");
  const temp_folder& folder = gnuplot.folder;
  const std::string plot = gnuplot.plot();
  {
    std::ofstream old(plot);
    old << "the old picture";
  }
  const process::child_result r =
      run_growth({"--family", "word", "--programs", "preorder_greedy", "--shape", "random", "--n",
                  "8..16", "--runs", "1", "--quiet", "--plot", plot});
  EXPECT_EQ(r.exit_code, 2) << r.err.kept;
  EXPECT_EQ(r.err.kept.rfind("growth: cannot draw " + plot + ": ", 0), 0u) << r.err.kept;
  EXPECT_EQ(folder.read("p.svg"), "the old picture");
  EXPECT_EQ(folder.files(), (std::vector<std::string>{"gnuplot", "p.svg"}));
}

// SIGINT to growth alone while a gnuplot that never ends draws ends gnuplot at once (well before
// its limit of 60 s), with the status of the signal; the --plot file is not written. So too when
// growth was started with SIGINT ignored, as a background job of a script is: the signal that a
// process sends is meant for it.
TEST(Growth, InterruptionWhileDrawing) {
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "started with SIGINT ignored" : "started with SIGINT as it comes");
    temp_file pids;
    temp_file out;
    const fake_gnuplot gnuplot("echo $$ >> " + pids.path() +
                               "\nprintf '<svg partial'\nexec sleep infinity\n");
    EXPECT_EQ(interrupted_status({program_path("growth"), "--family", "word", "--programs",
                                  program_path("preorder_greedy"), "--shape", "random", "--n",
                                  "8..16", "--runs", "1", "--quiet", "--plot", gnuplot.plot()},
                                 pids, out, ignored),
              130);
    EXPECT_NE(out.read().find("growth: interrupted by SIGINT while drawing "), std::string::npos)
        << out.read();
    EXPECT_EQ(gnuplot.folder.files(), std::vector<std::string>{"gnuplot"});
    testing_support::expect_all_gone(pids);
  }
}

// SIGINT from the terminal's keys (Ctrl-C, which the kernel sends to the terminal's foreground
// group) stays ignored when growth was started with it ignored, as a background job of a
// script is: growth draws on to its end.
TEST(Growth, TheTerminalsInterruptStaysIgnored) {
  temp_file pids;
  temp_file out;
  const fake_gnuplot gnuplot("echo $$ >> " + pids.path() +
                             "\ncat > /dev/null\nsleep 1\nprintf '<svg/>'\n");
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string side = ptsname(terminal);
  const std::vector<std::string> args = {program_path("growth"),
                                         "--family",
                                         "word",
                                         "--programs",
                                         program_path("preorder_greedy"),
                                         "--shape",
                                         "random",
                                         "--n",
                                         "8..16",
                                         "--runs",
                                         "1",
                                         "--quiet",
                                         "--plot",
                                         gnuplot.plot()};
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // A session of its own with the terminal as its controlling one, growth in its foreground.
    const int in = setsid() < 0 ? -1 : open(side.c_str(), O_RDWR);
    const int to = open(out.path().c_str(), O_WRONLY | O_TRUNC);
    if (in < 0 || to < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(to, STDOUT_FILENO) < 0) _exit(127);
    signal(SIGINT, SIG_IGN);
    execv(argv[0], argv.data());
    _exit(127);
  }
  for (int i = 0; i < 3000 && testing_support::pids_in(pids).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(testing_support::pids_in(pids).empty());
  EXPECT_EQ(write(terminal, "\x03", 1), 1);  // Ctrl-C
  int status = 0;
  const bool ended = ended_within_bound(child, status);
  close(terminal);
  ASSERT_TRUE(ended) << "growth did not end";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << out.read();
  EXPECT_EQ(gnuplot.folder.read("p.svg"), "<svg/>");
}

// A program whose path is not UTF-8 is named in --json with its bytes escaped.
TEST(Growth, JsonOfAProgramPathThatIsNotUtf8) {
  temp_folder folder;
  const std::string program = folder.path() + "/pairs\xff";
  ASSERT_EQ(symlink(program_path("tree_count_pairs").c_str(), program.c_str()), 0);
  const process::child_result r =
      run_growth({"--family", "tree", "--programs", program, "--shape", "star", "--n", "4..16",
                  "--runs", "1", "--quiet", "--json", folder.path() + "/points.json"});
  ASSERT_EQ(r.exit_code, 0) << r.err.kept;
  const std::string json = folder.read("points.json");
  EXPECT_EQ(json.find('\xff'), std::string::npos);
  EXPECT_NE(json.find("{\"program\": \"" + folder.path() + "/pairs\\u00ff\", \"worst\": null"),
            std::string::npos)
      << json;
}

// An interruption ends every child and prints the table of the points measured so far.
TEST(Growth, InterruptionPrintsWhatWasMeasured) {
  temp_file pids;
  temp_file out;
  const script hang("input=$(cat)\nn=${input%% *}\nif [ \"$n\" -ge 64 ]; then echo $$ >> " +
                    pids.path() + "; sleep 100; fi\nprintf '%s\\n' \"$input\" | " +
                    program_path("tree_count_pairs") + "\n");
  EXPECT_EQ(interrupted_status({program_path("growth"), "--family", "tree", "--programs",
                                "tree_count_pairs," + hang.path(), "--shape", "path", "--n",
                                "16..256", "--runs", "1", "--timeout", "200", "--quiet"},
                               pids, out),
            130);
  const std::string report = out.read();
  EXPECT_NE(report.find("  path          32"), std::string::npos) << report;
  EXPECT_NE(report.find("growth: interrupted by SIGINT after 4 measured points\n"),
            std::string::npos)
      << report;
  testing_support::expect_all_gone(pids);
}

}  // namespace

namespace {

// No shape judged (every point too close to the start-up cost), and one shape over the limit at
// a size the other measured within it: the sizes handled on every shape stop below that size.
TEST(GrowthReport, LimitLineStopsBelowASizeOverTheLimit) {
  growth::sweep_result result;
  result.over_at = {{0, 2000}};
  result.start_up = {1.5};
  for (const auto& [shape, n] :
       std::vector<std::pair<std::size_t, long long>>{{0, 1000}, {0, 2000}, {0, 4000}, {1, 1000}}) {
    result.points.push_back({0, shape, n, {0.5, {}, 1, 0.5, 0.5}});
  }
  const auto summaries = growth::summarize(result, 1, 2, 0.020);
  const std::string text = growth::tables(options_of({"path", "star"}, 1), summaries, 0.020);
  EXPECT_NE(text.find("prog: within 1 s: n = 1000 measured on every shape (too few points above "
                      "the floor)\n"),
            std::string::npos)
      << text;
}

// SIGQUIT that another process sends counts as well when growth was started with it ignored.
TEST(Growth, QuitSentWhileIgnoredInterrupts) {
  temp_file pids;
  temp_file out;
  const fake_gnuplot gnuplot("echo $$ >> " + pids.path() +
                             "\nprintf '<svg partial'\nexec sleep infinity\n");
  EXPECT_EQ(interrupted_status(
                {"/bin/sh", "-c", "trap '' QUIT\nexec \"$0\" \"$@\"", program_path("growth"),
                 "--family", "word", "--programs", program_path("preorder_greedy"), "--shape",
                 "random", "--n", "8..16", "--runs", "1", "--quiet", "--plot", gnuplot.plot()},
                pids, out, false, SIGQUIT),
            131);
  EXPECT_NE(out.read().find("growth: interrupted by SIGQUIT while drawing "), std::string::npos)
      << out.read();
  testing_support::expect_all_gone(pids);
}

}  // namespace
