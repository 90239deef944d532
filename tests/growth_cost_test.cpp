// The cost meter and what growth measures with it: the counters of instructions, the runner's
// CPU-time limit with its wall-clock backstop, --cost, the floor of a program slow to start, the
// failure reported for any --jobs, a generator failing halfway, the instances saved, and a
// program that only sleeps.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/crosscheck_support.h"
#include "tests/process.h"
#include "tools/meter/cost.h"
#include "tools/meter/meter.h"
#include "tools/meter/valgrind.h"
#include "tools/process/child_process.h"
#include "tools/process/instruction_counter.h"

namespace {

using testing_support::program_path;
using testing_support::run_tool_guarded;
using testing_support::scoped_environment;
using testing_support::script;
using testing_support::temp_file;
using testing_support::temp_folder;

// The counters this machine has: the hardware counter where the kernel allows it, valgrind
// where it is installed (not for a sanitized build, whose programs do not run under valgrind).
std::vector<std::string> counters_here() {
  std::vector<std::string> counters;
  if (process::instruction_counter_works()) counters.push_back("hardware");
#ifndef SANITIZE_BUILD
  if (!process::find_in_path("valgrind").empty()) counters.push_back("valgrind");
#endif
  return counters;
}

TEST(Meter, CostNamesAndUnits) {
  EXPECT_EQ(meter::cost_named("instructions"), meter::cost::instructions);
  EXPECT_EQ(meter::cost_named("wall"), meter::cost::wall);
  EXPECT_EQ(meter::cost_named("time"), std::nullopt);
  EXPECT_EQ(meter::value_text(meter::cost::cpu, 0.03125), "0.0312 s");
  EXPECT_EQ(meter::value_text(meter::cost::instructions, 1.25e9), "1.25e+09 instructions");
  EXPECT_EQ(meter::value_text(meter::cost::memory, 2048), "2048 KiB");
}

TEST(Meter, SummaryLineOfCachegrind) {
  const struct {
    const char* text;
    long long count;
  } cases[] = {
      {"desc: I1 cache:\ncmd: /bin/true\nevents: Ir\nfl=x\n0 12\nsummary: 104557\n", 104557},
      {"events: Ir\nsummary:   7\n", 7},
      {"events: Ir\n", -1},
      {"summary: many\n", -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(meter::summary_instructions(c.text), c.count) << c.text;
}

// Each counter counts the program's own instructions and those of the children it starts, and
// gives the same count for the same run to a small fraction (valgrind: exactly).
TEST(Meter, CountsTheProgramAndItsChildren) {
  const std::vector<std::string> counters = counters_here();
  if (counters.empty()) GTEST_SKIP() << "no instruction counter here";
  std::ostringstream text;
  text << "2000 3\n";
  for (int v = 1; v < 2000; ++v) text << v << (v + 1 < 2000 ? ' ' : '\n');
  const temp_file input(text.str());
  const std::string pairs = program_path("tree_count_pairs");
  const script once("exec " + pairs + " < " + input.path() + "\n");
  const script twice(pairs + " < " + input.path() + "\n" + pairs + " < " + input.path() + "\n");
  for (const std::string& counter : counters) {
    SCOPED_TRACE(counter);
    const scoped_environment choice("STAR_METER_COUNTER", counter);
    const meter::meter m(meter::cost::instructions);
    ASSERT_EQ(m.problem(), "");
    EXPECT_EQ(m.counter_name(), counter == "hardware" ? "hardware counter" : "valgrind");
    process::child_options options;
    options.timeout_seconds = 120;
    const process::child_result a = m.run(once.path(), options);
    const process::child_result b = m.run(once.path(), options);
    const process::child_result both = m.run(twice.path(), options);
    ASSERT_EQ(a.exit_code, 0) << a.err.kept;
    ASSERT_GT(m.value(a), 0);
    EXPECT_NEAR(m.value(b), m.value(a), m.value(a) * (counter == "valgrind" ? 0 : 0.01));
    // Two runs of the program, and the shell around them.
    EXPECT_GT(m.value(both), 1.8 * m.value(a));
    EXPECT_EQ(a.out.kept, both.out.kept.substr(0, a.out.kept.size()));
  }
}

// The runner's CPU limit kills a busy program once it has taken that much CPU time; a program
// that waits is caught by the wall-clock limit; one within both ends as it ends.
TEST(Meter, CpuLimitAndItsBackstop) {
  const script busy("while :; do :; done\n");
  const script sleeper("exec sleep 30\n");
  const script quick("exit 0\n");
  const struct {
    const script& program;
    double timeout;
    bool timed_out;
    double least_cpu;
  } cases[] = {
      {busy, 60, true, 0.3},
      {sleeper, 0.9, true, 0},
      {quick, 60, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program.path());
    process::child_options options;
    options.own_peak_memory = true;
    options.cpu_timeout_seconds = 0.3;
    options.timeout_seconds = c.timeout;
    const process::child_result r = process::run_child(c.program.path(), options);
    EXPECT_EQ(r.timed_out, c.timed_out);
    EXPECT_GE(r.cpu_seconds, c.least_cpu);
    EXPECT_EQ(r.exit_code, c.timed_out ? -1 : 0);
  }
}

// Wall time counts the waiting, CPU time does not.
TEST(Meter, WallTimeOfAProgramThatWaits) {
  const script sleeper("sleep 0.2\n");
  const meter::meter wall(meter::cost::wall);
  process::child_options options;
  options.timeout_seconds = 60;
  const process::child_result r = wall.run(sleeper.path(), options);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_GE(wall.value(r), 0.2);
  EXPECT_LT(r.cpu_seconds, wall.value(r));
}

// Where no counter works, --cost instructions is one line and status 2 before anything runs.
TEST(GrowthCost, NoCounterIsAUsageError) {
  temp_file runs;
  const script program("echo ran >> " + runs.path() + "\n");
  temp_folder empty;
  const scoped_environment path("PATH", empty.path());
  const scoped_environment choice("STAR_METER_COUNTER", "valgrind");
  const process::child_result r =
      run_tool_guarded("growth", {"--family", "tree", "--programs", program.path(), "--cost",
                                  "instructions", "--n", "4..8", "--quiet"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err.kept, "growth: --cost instructions: valgrind is not on the PATH\n");
  EXPECT_EQ(r.out.kept, "");
  EXPECT_EQ(runs.read(), "");
}

// The same command twice gives the same exponents in instructions, with either counter, and the
// header names the counter.
TEST(GrowthCost, InstructionsGiveTheSameExponentsTwice) {
  for (const std::string& counter : counters_here()) {
    SCOPED_TRACE(counter);
    const scoped_environment choice("STAR_METER_COUNTER", counter);
    std::vector<std::string> verdicts;
    for (int run = 0; run < 2; ++run) {
      const process::child_result r = run_tool_guarded(
          "growth", {"--family", "tree", "--programs", "tree_count_pairs", "--shape", "path,star",
                     "--n", "20000..80000", "--runs", "1", "--cost", "instructions", "--quiet"});
      ASSERT_EQ(r.exit_code, 0) << r.err.kept;
      EXPECT_NE(r.out.kept.find(counter == "hardware" ? "(counted by the hardware counter)"
                                                      : "(counted under valgrind)"),
                std::string::npos)
          << r.out.kept;
      verdicts.push_back(r.out.kept.substr(r.out.kept.find("tree_count_pairs: ")));
    }
#ifndef SANITIZE_BUILD  // (a sanitized build's start, millions of instructions, bends the line
                        // and is not the same from run to run)
    EXPECT_EQ(verdicts[0], verdicts[1]);
    EXPECT_NE(verdicts[0].find("n^1.0"), std::string::npos) << verdicts[0];
#else
    EXPECT_NE(verdicts[0].find("n^"), std::string::npos) << verdicts[0];
#endif
  }
}

// A linear program that is slow at every size still has its exponent: the floor rises only for
// a program that is slow to start, as its cost on the smallest instance of all shows.
TEST(GrowthCost, SlowButLinearIsNotTooFastToTell) {
  const script slow(
      "input=$(cat)\nn=${input%% *}\nawk -v n=$n 'BEGIN { for (i = 0; i < n * 60; "
      "i++) s += i }'\nprintf '%s\\n' \"$input\" | " +
      program_path("tree_count_pairs") + "\n");
  const process::child_result r =
      run_tool_guarded("growth", {"--family", "tree", "--programs", slow.path(), "--shape", "path",
                                  "--n", "20000..80000", "--runs", "1", "--quiet"});
  ASSERT_EQ(r.exit_code, 0) << r.err.kept;
  EXPECT_EQ(r.out.kept.find("too fast to tell"), std::string::npos) << r.out.kept;
  // Linear, within what a loaded machine does to three points.
  const std::size_t at = r.out.kept.find(": grows like n^");
  ASSERT_NE(at, std::string::npos) << r.out.kept;
  const double exponent = std::atof(r.out.kept.c_str() + at + 15);
  EXPECT_GT(exponent, 0.6) << r.out.kept;
  EXPECT_LT(exponent, 1.4) << r.out.kept;
}

// With two shapes at once, the failure reported is the one of the smallest n, and of the shape
// given first there, however long each run takes.
TEST(GrowthCost, TheSameFailureForAnyJobs) {
  // Fails from n = FROM on, on the shapes of FAILS; slowly (after a sleep) on paths.
  const std::string body =
      "input=$(cat)\nn=${input%% *}\nshape=$(printf '%s\\n' \"$input\" | awk 'NR == 2 { print "
      "($2 == \"1\" || NF < 2) ? \"star\" : \"path\" }')\ncase \" $FAILS \" in *\" $shape \"*) "
      "if [ \"$n\" -ge \"$FROM\" ]; then [ $shape = path ] && sleep 0.5; exit 3; fi;; esac\n"
      "printf '%s\\n' \"$input\" | " +
      program_path("tree_count_pairs") + "\n";
  const struct {
    const char* fails;
    const char* from;
    const char* headline;
  } cases[] = {
      {"path star", "64", "on path, n = 64 (seed 1)"},
      {"star", "32", "on star, n = 32 (seed 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fails);
    const script program(std::string("FAILS='") + c.fails + "'\nFROM=" + c.from + "\n" + body);
    for (const char* jobs : {"1", "2"}) {
      const process::child_result r =
          run_tool_guarded("growth", {"--family", "tree", "--programs",
                                      "tree_count_pairs," + program.path(), "--shape", "path,star",
                                      "--n", "16..128", "--runs", "1", "--jobs", jobs, "--quiet"});
      EXPECT_EQ(r.exit_code, 1) << r.err.kept;
      const std::string first = r.out.kept.substr(0, r.out.kept.find('\n'));
      EXPECT_NE(first.find(c.headline), std::string::npos) << "--jobs " << jobs << ": " << first;
    }
  }
}

// Under an address-space limit a walk holds one instance at a time, not every size's: a long
// ladder of large instances that fits one at a time is measured.
#ifndef SANITIZE_BUILD  // (the address sanitizer's shadow memory does not fit under a limit)
TEST(GrowthCost, ALongLadderUnderAMemoryLimit) {
  const process::child_result r = testing_support::run_guarded(
      "/bin/sh", {"-c", "ulimit -v 170000; exec " + program_path("growth") +
                            " --family tree --programs /bin/true --shape path,star --jobs 2 "
                            "--n 50000..800000 --steps 16 --runs 1 --quiet"});
  EXPECT_EQ(r.exit_code, 0) << r.err.kept;
  EXPECT_EQ(r.signal, 0);
  EXPECT_NE(r.out.kept.find("  star      800000"), std::string::npos) << r.out.kept;
}
#endif

// A generator that fails at one n ends growth with status 2, after the tables of the points
// measured before.
TEST(GrowthCost, GeneratorFailingHalfwayKeepsThePoints) {
  const script star(
      "n=$1\n[ $n -ge 64 ] && { echo 'no more' >&2; exit 4; }\nprintf '%s 3\\n' $n\ni=1\n"
      "while [ $i -lt $n ]; do printf '1 '; i=$((i+1)); done\necho\n");
  const process::child_result r = run_tool_guarded(
      "growth", {"--family", "tree", "--programs", "tree_count_pairs", "--generator",
                 star.path() + " {n}", "--n", "8..128", "--runs", "1", "--quiet"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.kept.find("  generator         32"), std::string::npos) << r.out.kept;
  EXPECT_NE(r.err.kept.find("growth: the generator failed at n = 64: "), std::string::npos)
      << r.err.kept;
  EXPECT_NE(r.err.kept.find("; the points above were measured before\n"), std::string::npos)
      << r.err.kept;
}

// A program that only sleeps is too fast to tell in CPU time, with a note that points to
// --cost wall.
TEST(GrowthCost, AProgramThatSleepsPointsToWallTime) {
  // Half a second asleep: ten times even a sanitized program's start in CPU time.
  const script sleeper("sleep 0.5\nexec " + program_path("tree_count_pairs") + "\n");
  const process::child_result r =
      run_tool_guarded("growth", {"--family", "tree", "--programs", sleeper.path(), "--shape",
                                  "path", "--n", "16..64", "--runs", "1", "--quiet"});
  EXPECT_EQ(r.exit_code, 0) << r.err.kept;
  EXPECT_NE(r.out.kept.find("too fast to tell on every shape"), std::string::npos) << r.out.kept;
  EXPECT_NE(r.err.kept.find("waits more than it computes"), std::string::npos) << r.err.kept;
  EXPECT_NE(r.err.kept.find("--cost wall"), std::string::npos) << r.err.kept;
}

// Every instance measured is saved, and instance_gen writes each again byte for byte, on every
// tree shape and every order of words.
TEST(GrowthCost, SavedInstancesAreInstanceGensOwn) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> shapes;
    std::vector<std::string> instance_gen;  // with SHAPE and N to fill in
  } cases[] = {
      {{"--family", "tree", "--programs", "tree_count_pairs", "--shape",
        "random,path,star,caterpillar,broom,binary,hubs,relabelled,arbitrary", "--k", "2..9",
        "--seed", "7"},
       {"random", "path", "star", "caterpillar", "broom", "binary", "hubs", "relabelled",
        "arbitrary"},
       {"tree", "--shape", "SHAPE", "--n", "N", "--k", "2..9", "--seed", "7"}},
      {{"--family", "tree", "--programs", "tree_count_pairs", "--shape", "broom", "--k", "n",
        "--leaves", "3"},
       {"broom"},
       {"tree", "--shape", "SHAPE", "--n", "N", "--k", "N", "--leaves", "3", "--seed", "1"}},
      {{"--family", "word", "--programs", "preorder_greedy", "--alphabet", "abc"},
       {"random", "rising", "falling", "constant"},
       {"word", "--alphabet", "abc", "--order", "SHAPE", "--length", "N", "--seed", "1"}},
  };
  for (const auto& c : cases) {
    temp_folder folder;
    const std::string& saved = folder.path();
    std::vector<std::string> args = c.args;
    for (const char* more : {"--n", "5..40", "--runs", "1", "--quiet", "--save-instances"}) {
      args.push_back(more);
    }
    args.push_back(saved);
    const process::child_result r = run_tool_guarded("growth", args);
    ASSERT_EQ(r.exit_code, 0) << r.err.kept;
    EXPECT_NE(r.out.kept.find("instances saved in " + saved), std::string::npos) << r.out.kept;
    for (const std::string& shape : c.shapes) {
      for (const char* n : {"5", "10", "20", "40"}) {
        SCOPED_TRACE(shape + " " + n);
        std::vector<std::string> gen;
        for (const std::string& word : c.instance_gen) {
          gen.push_back(word == "SHAPE" ? shape : word == "N" ? n : word);
        }
        const process::child_result written = run_tool_guarded("instance_gen", gen);
        EXPECT_EQ(written.exit_code, 0) << written.err.kept;
        EXPECT_EQ(folder.read(shape + "-n" + n + ".txt"), written.out.kept);
      }
    }
  }
}

}  // namespace
