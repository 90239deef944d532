// The options that growth and slowest share: each usage error of them is the same line from
// both tools, but for the name of the tool, with status 2 and nothing on standard output. And
// what both do under a memory limit.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/crosscheck_support.h"
#include "tests/process.h"

namespace {

TEST(Measuring, SharedOptionsAreRefusedAlikeByBothTools) {
  const std::vector<std::string> tree = {"--family", "tree", "--programs", "tree_count_pairs"};
  const std::vector<std::string> word = {"--family", "word", "--programs", "preorder_greedy"};
  const struct {
    const std::vector<std::string>& family;
    std::vector<std::string> args;
    std::string message;  // after "TOOL: "
  } cases[] = {
      {word, {"--k", "3"}, "--k applies to --family tree"},
      {word, {"--leaves", "2"}, "--leaves applies to --family tree"},
      {tree, {"--alphabet", "digits"}, "--alphabet applies to --family word"},
      {tree,
       {"--generator", "gen {n}", "--shape", "star"},
       "--shape does not apply with --generator"},
      {word,
       {"--generator", "gen {n}", "--alphabet", "digits"},
       "--alphabet does not apply with --generator"},
      {tree, {"--generator", "'gen {n}"}, "--generator: "},
      {tree,
       {"--shape", "spiral"},
       "--shape: \"spiral\" is not a shape of --family tree (random, path, star, caterpillar, "
       "broom, binary, hubs, relabelled, arbitrary)"},
      {word,
       {"--shape", "star"},
       "--shape: \"star\" is not a shape of --family word (random, rising, falling, constant)"},
      {tree, {"--shape", "star,path,star"}, "--shape: \"star\" is given twice"},
      {tree, {"--save", ""}, "--save: the path is empty"},
      {tree, {"--json", ""}, "--json: the path is empty"},
      {tree, {"--plot", ""}, "--plot: the path is empty"},
      {tree, {"--cost", "cycles"}, "--cost: cycles not in {cpu,instructions,memory,wall}"},
      {tree, {"--runs", "0"}, "--runs: \"0\" is not within 1..1000"},
      {tree, {"--timeout", "0"}, "--timeout: \"0\" is not a number of seconds within 0.001.."},
      {tree, {"--jobs", "1025"}, "--jobs: \"1025\" is not within 1..1024"},
      {tree, {"--memory", "0"}, "--memory: \"0\" is not within 1..1073741824"},
      {tree, {"--seed", "-1"}, "--seed: \"-1\" is not within 0..18446744073709551615"},
      {tree, {"--k", "x"}, "--k: \"x\" is not n"},
      {{"--family", "tree", "--programs", "tree_count_pairs,no_such_program"}, {}, "cannot run "},
  };
  for (const char* tool : {"growth", "slowest"}) {
    for (const auto& c : cases) {
      std::vector<std::string> args = c.family;
      args.insert(args.end(), c.args.begin(), c.args.end());
      const process::child_result r = testing_support::run_tool_guarded(tool, args);
      const std::string expected = std::string(tool) + ": " + c.message;
      EXPECT_EQ(r.exit_code, 2) << expected;
      EXPECT_EQ(r.err.kept.rfind(expected, 0), 0u) << r.err.kept;
      EXPECT_EQ(std::count(r.err.kept.begin(), r.err.kept.end(), '\n'), 1) << r.err.kept;
      EXPECT_TRUE(r.out.empty()) << expected;
    }
  }
}

// Under an address-space limit that leaves no room for the stacks of every job, each tool (and
// crosscheck, whose pool shares the rule) measures on the threads that start, and an
// interruption still ends it with the status of the signal.
#ifndef SANITIZE_BUILD  // (the address sanitizer's shadow memory does not fit under a limit)
TEST(Measuring, AMemoryLimitThatLeavesRoomForFewerJobs) {
  const std::string limit = "ulimit -v 30000; exec ";
  const std::string pairs = testing_support::program_path("tree_count_pairs");
  const std::string tree = " --family tree --jobs 8 --quiet --programs " + pairs;
  for (const std::string& command :
       {testing_support::program_path("growth") + tree + " --n 10..40 --runs 1",
        testing_support::program_path("slowest") + tree + " --n 20 --runs 1 --evaluations 40",
        testing_support::program_path("crosscheck") + tree + "," +
            testing_support::program_path("tree_count_brute") + " --n 1..8 --runs 100"}) {
    const process::child_result r =
        testing_support::run_guarded("/bin/sh", {"-c", limit + command});
    EXPECT_EQ(r.exit_code, 0) << command << "\n" << r.err.kept;
    EXPECT_EQ(r.err.kept, "") << command;
  }
  const testing_support::script slow("sleep 0.2\nexec " +
                                     testing_support::program_path("tree_count_pairs") + "\n");
  testing_support::temp_file out;
  const pid_t tool = testing_support::start_with_output(
      {"/bin/sh", "-c",
       limit + testing_support::program_path("slowest") + " --family tree --programs " +
           slow.path() + " --n 20 --jobs 8 --runs 1 --evaluations 1000 --quiet"},
      out.path());
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(tool, SIGTERM);
  const int status = testing_support::wait_bounded(tool, 30);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 143);
  EXPECT_NE(out.read().find("slowest: interrupted by SIGTERM after "), std::string::npos)
      << out.read();
}
#endif

}  // namespace
