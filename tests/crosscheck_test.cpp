// crosscheck and instance_gen as a user runs them: a planted difference is found and shrunk to the
// smallest instance that shows it, crashes, hangs and messages count as differences, a seed repeats
// a run, usage errors are reported, and instance_gen writes the instances it is asked for.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/crosscheck_support.h"
#include "tests/process.h"
#include "tools/process/child_process.h"

namespace {

using testing_support::expect_all_gone;
using testing_support::pids_in;
using testing_support::program_path;
using testing_support::run_tool;
using testing_support::scoped_environment;
using testing_support::script;
using testing_support::temp_file;
using testing_support::temp_folder;

// Runs crosscheck with a limit of its own, so that a hang fails the test instead of stalling it.
process::child_result run_crosscheck_guarded(const std::vector<std::string>& args) {
  return testing_support::run_tool_guarded("crosscheck", args);
}

struct planted_case {
  const char* name;
  std::vector<std::string> args;
  const char* smallest;   // the shrunk instance
  const char* report;     // a part of standard output
  const char* note = "";  // standard error
};

// Each planted difference shrinks to the smallest instance that shows it.
TEST(Crosscheck, DifferencesAreFoundAndShrunk) {
  const planted_case cases[] = {
      {"a wrong cherry count",
       {"--family", "tree", "--shape", "any", "--n", "20..60", "--programs",
        "tree_count_pairs,wrong_answer"},
       "3 3\n1 1\n",
       "\n3 3\n1 1\n"
       "tree_count_pairs: exit status 0\n  standard output: \"2\\n\"\n"
       "wrong_answer: exit status 0\n  standard output: \"1\\n\"\n"},
      {"stars of three children counted at K = 4",
       {"--family", "tree", "--shape", "random", "--n", "30..60", "--k", "4", "--programs",
        "tree_count_pairs,tree_count_bounded"},
       "4 4\n1 1 1\n",
       "tree_count_pairs: exit status 0\n  standard output: \"4\\n\"\n"
       "tree_count_bounded: exit status 0\n  standard output: \"5\\n\"\n",
       "crosscheck: note: tree_count_bounded honours K; the cherry counters agree with it only for "
       "K "
       "= 3\n"},
      {"a word left as it is",
       {"--family", "word", "--alphabet", "letters", "--length", "10..20", "--programs",
        "preorder_greedy,wrong_answer"},
       "ba\n",
       "\n\"ba\"\npreorder_greedy: exit status 0\n  standard output: \"ab\\n\"\n"
       "wrong_answer: exit status 0\n  standard output: \"ba\\n\"\n"},
  };
  for (const planted_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_file saved;
    std::vector<std::string> args = {"--runs",  "50",     "--seed",    "5",
                                     "--quiet", "--save", saved.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = run_tool("crosscheck", args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, c.note);
    EXPECT_EQ(saved.read(), c.smallest);
    EXPECT_EQ(result.out.rfind("crosscheck: ", 0), 0u) << result.out;
    EXPECT_NE(result.out.find(" print different outputs on run "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("instance shrunk from "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(c.report), std::string::npos) << result.out;
    // The same seed repeats the run.
    EXPECT_EQ(run_tool("crosscheck", args).out, result.out);
  }
}

struct failing_case {
  const char* name;
  const char* mode;  // for wrong_answer
  std::vector<std::string> args;
  const char* reason;
  const char* shown;
};

TEST(Crosscheck, CrashesHangsAndMessagesAreDifferences) {
  const failing_case cases[] = {
      {"a program aborts",
       "abort",
       {"--programs", "preorder_greedy,wrong_answer"},
       "wrong_answer was killed by a signal",
       "wrong_answer: killed by signal 6 (Aborted)"},
      {"a program hangs",
       "hang",
       {"--programs", "preorder_greedy,wrong_answer", "--timeout", "0.3"},
       "wrong_answer ran out of time",
       "wrong_answer: ran longer than 0.3 s and was killed"},
      {"a program writes to standard error",
       "",
       {"--programs", "tree_count_pairs,tree_count_mont"},
       "tree_count_pairs wrote to standard error",
       "  standard error: \"tree_count_pairs: input ends before n\\n\""},
  };
  for (const failing_case& c : cases) {
    SCOPED_TRACE(c.name);
    scoped_environment mode("WRONG_ANSWER", c.mode);
    temp_file saved;
    std::vector<std::string> args = {"--family", "word", "--length", "2..4",   "--runs",    "5",
                                     "--seed",   "1",    "--quiet",  "--save", saved.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = run_tool("crosscheck", args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(saved.read(), "\n");
    EXPECT_EQ(
        result.out.rfind(std::string("crosscheck: ") + c.reason + " on run 1 of 5 (seed 1)\n", 0),
        0u)
        << result.out;
    EXPECT_NE(result.out.find(" bytes to 0 bytes ("), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(c.shown), std::string::npos) << result.out;
  }
}

TEST(Crosscheck, AgreeingProgramsPass) {
  const auto result =
      run_tool("crosscheck", {"--family", "tree", "--programs", "tree_count_pairs,tree_count_mont",
                              "--runs", "20", "--seed", "3", "--quiet"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "crosscheck: no difference in 20 runs (seed 3)\n");
  EXPECT_EQ(result.err, "");
}

struct usage_error {
  std::vector<std::string> args;
  const char* message;  // a part of standard error
};

TEST(Crosscheck, UsageErrorsAreReported) {
  const std::string folder = program_path("");
  const usage_error cases[] = {
      {{"--programs", "tree_count_pairs,tree_count_mont"}, "--family is required"},
      {{"--family", "graph", "--programs", "a,b"}, "--family: graph not in {tree,word}"},
      {{"--family", "tree", "--programs", "tree_count_pairs"}, "--programs"},
      {{"--family", "tree", "--programs", "tree_count_pairs,no_such_program"},
       "crosscheck: cannot run ./no_such_program: No such file or directory\n"},
      {{"--family", "tree", "--alphabet", "abc", "--programs", "a,b"},
       "crosscheck: --alphabet applies to --family word\n"},
      {{"--family", "word", "--n", "5", "--programs", "a,b"},
       "crosscheck: --n applies to --family tree\n"},
      {{"--family", "tree", "--n", "5..1", "--programs", "a,b"}, "--n: \"5..1\" is not a range"},
      {{"--family", "tree", "--programs", ",,", "--runs", "1"},
       "crosscheck: --programs: \",,\" is a list of no names\n"},
      {{"--family", "tree", "--n", "0..4", "--programs", "a,b"},
       "--n: \"0..4\" is not within 1..1073741824"},
      {{"--family", "tree", "--shape", "cycle", "--programs", "a,b"}, "--shape: cycle not in"},
      {{"--family", "tree", "--runs", "0", "--programs", "a,b"}, "--runs"},
      {{"--family", "tree", "--seed", "1", "--seed", "2", "--programs", "a,b"},
       "crosscheck: --seed is given twice; give it once\n"},
      {{"--family", "tree", "--save", "", "--programs", "a,b"},
       "crosscheck: --save: the path is empty\n"},
      {{"--family", "tree", "--save", "/nonexistent/saved", "--programs",
        "tree_count_pairs,tree_count_mont"},
       "crosscheck: cannot write /nonexistent/saved: No such file or directory\n"},
  };
  for (const usage_error& c : cases) {
    SCOPED_TRACE(c.message);
    const auto result = run_tool("crosscheck", c.args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    std::string err = result.err;
    const std::size_t at = err.find(folder);
    if (at != std::string::npos) err.replace(at, folder.size(), "./");
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST(Crosscheck, HelpExplainsEveryOption) {
  const auto result = run_tool("crosscheck", {"--help"});
  EXPECT_EQ(result.exit_code, 0);
  for (const char* text :
       {"--family",      "--programs", "--runs",      "--seed",   "--timeout",   "--save",
        "--no-shrink",   "--quiet",    "--shape",     "--n",      "--k",         "--leaves",
        "--relabel",     "--alphabet", "--order",     "--length", "caterpillar", "relabelled",
        "arbitrary",     "admissible", "Exit status", "K = 3",    "--jobs",      "--memory",
        "--shrink-time", "--corpus",   "--version",   "130, 143"}) {
    EXPECT_NE(result.out.find(text), std::string::npos) << text;
  }
}

// The runner itself: a background process that keeps the output open does not hold up the run
// (it ends in the grace, not at the leftover's 30 s), and it is ended with the program.
TEST(ChildRunner, DoesNotWaitForWhatTheProgramLeavesBehind) {
  temp_file pids;
  process::child_options options;
  options.args = {"-c", "sleep 30 & echo $! > " + pids.path() + "; echo hi"};
  options.timeout_seconds = 20;
  const auto start = std::chrono::steady_clock::now();
  const auto result = process::run_child("/bin/sh", options);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out.kept, "hi\n");
  ASSERT_EQ(pids_in(pids).size(), 1u);
  expect_all_gone(pids);
}

// Every program reads the input from its start through a file offset of its own: a reader that
// an earlier program left behind outside its group, still reading that program's input, takes
// nothing from the next one.
TEST(ChildRunner, LeftoverReaderTakesNoInputFromTheNextProgram) {
  temp_file pids;
  process::child_input input;
  ASSERT_EQ(input.set("3 1\n1 1\n"), 0);
  process::child_options first;
  first.stdin_fd = input.fd();
  first.timeout_seconds = 20;
  // The program ends once the reader has left its group.
  first.args = {"-c", "exec 3<&0; setsid sh -c 'echo $$ >> " + pids.path() +
                          "; sleep 0.2; exec cat <&3' > /dev/null 2>&1 & until [ -s " +
                          pids.path() + " ]; do sleep 0.01; done"};
  EXPECT_EQ(process::run_child("/bin/sh", first).exit_code, 0);
  process::child_options second = first;
  second.args = {"-c", "sleep 1; cat"};
  EXPECT_EQ(process::run_child("/bin/sh", second).out.kept, "3 1\n1 1\n");
  for (const pid_t pid : pids_in(pids)) kill(pid, SIGKILL);
  expect_all_gone(pids);
}

// A program dies with the process that runs it (crosscheck), even when that is killed by SIGKILL
// and cannot end the program itself.
TEST(ChildRunner, ProgramsDieWithAKilledCaller) {
  temp_file pids;
  const script slow("echo $$ >> " + pids.path() + "\nexec sleep 30\n");
  const pid_t caller = fork();
  ASSERT_GE(caller, 0);
  if (caller == 0) {
    process::child_options options;
    options.timeout_seconds = 60;
    process::run_child(slow.path(), options);
    _exit(0);
  }
  for (int i = 0; i < 1000 && pids_in(pids).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(pids_in(pids).size(), 1u);
  kill(caller, SIGKILL);
  const int status = testing_support::wait_bounded(caller);
  EXPECT_TRUE(WIFSIGNALED(status));
  expect_all_gone(pids);
  for (const pid_t pid : pids_in(pids)) kill(pid, SIGKILL);  // should the check have failed
}

// Standard input: the input given, or closed when asked.
TEST(ChildRunner, GivesTheInputOrClosesIt) {
  const std::vector<std::string> args = {
      "-c", "if [ -e /proc/self/fd/0 ]; then cat; else echo closed; fi"};
  EXPECT_EQ(testing_support::run_path("/bin/sh", args, "given\n").out, "given\n");
  testing_support::process_options closed;
  closed.close_stdin = true;
  EXPECT_EQ(testing_support::run_path("/bin/sh", args, "given\n", closed).out, "closed\n");
}

// Without /proc the input cannot be opened again: the program still gets it, from its start.
TEST(ChildRunner, GivesTheInputWithoutProc) {
  const pid_t tester = fork();
  ASSERT_GE(tester, 0);
  if (tester == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        umount2("/proc", MNT_DETACH) != 0) {
      _exit(77);
    }
    process::child_input input;
    if (input.set("given\n") != 0) _exit(3);
    process::child_options options;
    options.stdin_fd = input.fd();
    options.timeout_seconds = 20;
    options.args = {"-c", "cat"};
    for (int run = 0; run < 2; ++run) {
      const process::child_result result = process::run_child("/bin/sh", options);
      if (!result.start_error.empty()) _exit(4);
      if (result.out.kept != "given\n") _exit(5);
    }
    _exit(0);
  }
  const int status = testing_support::wait_bounded(tester);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot unmount /proc here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "4: not started, 5: not the input";
}

struct hang_case {
  const char* name;
  std::string body;  // of a script, run next to preorder_greedy; $PIDS lists what it starts
  std::vector<std::string> args;
  int status;
  const char* report;  // a part of standard output
};

// Programs that leave processes behind end in time, and none of those processes outlives
// crosscheck.
TEST(Crosscheck, LeftoverProcessesNeitherStallNorSurvive) {
  temp_file pids;
  const std::string greedy = program_path("preorder_greedy");
  const hang_case cases[] = {
      {"a child of the program keeps writing",
       "yes & echo $! >> " + pids.path() + "\nwait\n",
       {"--timeout", "0.5", "--no-shrink"},
       1,
       "ran out of time on run 1 of 20"},
      {"a background process holds standard output",
       "sleep 30 & echo $! >> " + pids.path() + "\nexec " + greedy + "\n",
       {},
       0,
       "crosscheck: no difference in 20 runs (seed 2)\n"},
      {"a background process leaves the group",
       "setsid sleep 30 > /dev/null 2>&1 & echo $! >> " + pids.path() + "\nexec " + greedy + "\n",
       {},
       0,
       "crosscheck: no difference in 20 runs (seed 2)\n"},
  };
  for (const hang_case& c : cases) {
    SCOPED_TRACE(c.name);
    const script program(c.body);
    std::vector<std::string> args = {"--family",
                                     "word",
                                     "--alphabet",
                                     "letters",
                                     "--runs",
                                     "20",
                                     "--seed",
                                     "2",
                                     "--quiet",
                                     "--programs",
                                     "preorder_greedy," + program.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = run_crosscheck_guarded(args);
    EXPECT_EQ(result.exit_code, c.status);
    EXPECT_NE(result.out.kept.find(c.report), std::string::npos) << result.out.kept;
    EXPECT_FALSE(pids_in(pids).empty());
    expect_all_gone(pids);
  }
}

// SIGINT ends every running program, and the summary names the seed.
TEST(Crosscheck, InterruptedRunLeavesNothingBehind) {
  temp_file pids;
  temp_file out;
  const script slow("echo $$ >> " + pids.path() + "\nsleep 30 & echo $! >> " + pids.path() +
                    "\nexec sleep 30\n");
  const std::string crosscheck = program_path("crosscheck");
  const pid_t child = testing_support::start_with_output(
      {crosscheck, "--family", "tree", "--runs", "5", "--seed", "3", "--quiet", "--jobs", "2",
       "--programs", slow.path() + "," + slow.path()},
      out.path());
  ASSERT_GE(child, 0);
  // Waits until two programs run, with both their background processes.
  for (int i = 0; i < 1000 && pids_in(pids).size() < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(pids_in(pids).size(), 4u);
  kill(child, SIGINT);
  const int status = testing_support::wait_bounded(child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(out.read(),
            "crosscheck: interrupted by SIGINT after 0 runs of 5, no difference so far "
            "(seed 3)\n");
  expect_all_gone(pids);
}

// Every failure goes to the corpus, which is checked first on the next start.
TEST(Crosscheck, CorpusKeepsFailuresAndReplaysThem) {
  const temp_folder corpus;
  const std::vector<std::string> common = {"--family", "word",     "--alphabet", "letters",
                                           "--length", "10..20",   "--runs",     "50",
                                           "--quiet",  "--corpus", corpus.path()};
  std::vector<std::string> args = common;
  args.insert(args.end(), {"--seed", "5", "--programs", "preorder_greedy,wrong_answer"});
  const auto found = run_tool("crosscheck", args);
  EXPECT_EQ(found.exit_code, 1);
  const std::vector<std::string> files = {"word-seed5-HASH-run1-shrunk.in",
                                          "word-seed5-HASH-run1-shrunk.txt",
                                          "word-seed5-HASH-run1.in", "word-seed5-HASH-run1.txt"};
  ASSERT_EQ(testing_support::unhashed(corpus.files()), files);
  const std::string shrunk = testing_support::hashed(corpus, files[0]);
  EXPECT_EQ(corpus.read(shrunk), "ba\n");
  const std::string about = corpus.read(testing_support::hashed(corpus, files[1]));
  for (const char* part :
       {"command: ", "seed: 5\n", "run: 1 of 50, shrunk\n", "kind: different output\n",
        "failure: preorder_greedy and wrong_answer print different outputs\n",
        "instances: word, --alphabet letters, --length 10..20, --order random, --seed 5\n",
        "instance: 2 bytes, word-seed5-",
        "wrong_answer: exit status 0\n  standard output: \"ba\\n\"\n"}) {
    EXPECT_NE(about.find(part), std::string::npos) << part << " in " << about;
  }
  const std::string generated = corpus.read(testing_support::hashed(corpus, files[2]));
  EXPECT_GE(generated.size(), 11u);

  // Replayed first: the shrunk instance sorts before the one as generated.
  args = common;
  args.insert(args.end(), {"--seed", "6", "--programs", "preorder_greedy,wrong_answer"});
  const auto replayed = run_tool("crosscheck", args);
  EXPECT_EQ(replayed.exit_code, 1);
  EXPECT_EQ(
      replayed.out.rfind("crosscheck: preorder_greedy and wrong_answer print different outputs "
                         "on the corpus instance " +
                             corpus.path() + "/" + shrunk + "\ninstance of 2 bytes:\n\"ba\"\n",
                         0),
      0u)
      << replayed.out;
  EXPECT_EQ(testing_support::unhashed(corpus.files()), files);

  // Programs that agree pass the corpus and go on with random runs.
  args = common;
  args.insert(args.end(), {"--seed", "6", "--programs", "preorder_greedy,preorder_greedy"});
  const auto passed = run_tool("crosscheck", args);
  EXPECT_EQ(passed.exit_code, 0);
  EXPECT_EQ(passed.out, "crosscheck: no difference in 50 runs (seed 6)\n");
}

// A failure that does not come back when run again is reported as flaky and not shrunk.
TEST(Crosscheck, FlakyFailureIsReportedAsSuch) {
  temp_file once("x");
  scoped_environment mode("WRONG_ANSWER", "once:" + once.path());
  const auto result =
      run_tool("crosscheck", {"--family", "word", "--alphabet", "letters", "--length", "5",
                              "--runs", "5", "--seed", "1", "--quiet", "--jobs", "1", "--programs",
                              "wrong_answer,wrong_answer"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out.rfind("crosscheck: wrong_answer and wrong_answer print different outputs on "
                             "run 1 of 5 (seed 1)\ninstance as generated, 5 bytes:\n",
                             0),
            0u)
      << result.out;
  const std::string flaky =
      "crosscheck: the failure did not come back when the instance was run again: flaky, not "
      "shrunk; on the second run:\n";
  const std::size_t at = result.out.find(flaky);
  ASSERT_NE(at, std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("shrunk from"), std::string::npos);
  // The second run's outputs, both alike, end the report.
  const std::string second = result.out.substr(at + flaky.size());
  const std::size_t half = second.size() / 2;
  EXPECT_EQ(second.substr(0, half), second.substr(half)) << second;
}

// The jobs share out the runs and the candidates of shrinking, but never change the report:
// neither for a failure that comes late (runs after it are in flight) nor for a long shrink.
TEST(Crosscheck, EveryNumberOfJobsGivesTheSameReport) {
  const std::vector<std::vector<std::string>> cases = {
      {"--shape", "path,random", "--n", "1..7", "--seed", "5"},
      {"--shape", "any", "--n", "30..60", "--seed", "3"},
  };
  for (const std::vector<std::string>& options : cases) {
    SCOPED_TRACE(options[1]);
    std::string first;
    for (const char* jobs : {"1", "2", "5", "16"}) {
      SCOPED_TRACE(jobs);
      std::vector<std::string> args = {"--family",
                                       "tree",
                                       "--k",
                                       "3..4",
                                       "--runs",
                                       "500",
                                       "--quiet",
                                       "--jobs",
                                       jobs,
                                       "--programs",
                                       "tree_count_pairs,tree_count_bounded"};
      args.insert(args.end(), options.begin(), options.end());
      const auto result = run_tool("crosscheck", args);
      EXPECT_EQ(result.exit_code, 1);
      if (first.empty()) first = result.out;
      EXPECT_EQ(result.out, first);
    }
    EXPECT_NE(first.find("), on which tree_count_pairs and tree_count_bounded print different "
                         "outputs:\n4 4\n1 1 1\n"),
              std::string::npos)
        << first;
  }
}

// Outputs longer than what is held compare by size and hash; long outputs and instances are
// shown cut.
TEST(Crosscheck, LongOutputsAreComparedWhole) {
  const script ones("yes | head -c 3000000; echo 1\n");
  const script twos("yes | head -c 3000000; echo 2\n");
  const std::vector<std::string> common = {
      "--family", "word", "--runs", "3", "--seed", "1", "--quiet", "--no-shrink", "--programs"};
  std::vector<std::string> args = common;
  args.push_back(ones.path() + "," + ones.path());
  const auto same = run_tool("crosscheck", args);
  EXPECT_EQ(same.exit_code, 0);
  EXPECT_EQ(same.out, "crosscheck: no difference in 3 runs (seed 1)\n");
  args = common;
  args.push_back(ones.path() + "," + twos.path());
  const auto different = run_tool("crosscheck", args);
  EXPECT_EQ(different.exit_code, 1);
  EXPECT_NE(different.out.find(" print different outputs on run 1 of 3"), std::string::npos);
  EXPECT_NE(different.out.find("\\ny\\n\" ... (3000002 bytes)\n"), std::string::npos)
      << different.out;
  EXPECT_LT(different.out.size(), 4000u);

  // A long instance is shown cut too, and saved whole.
  temp_file saved;
  const auto long_word =
      run_tool("crosscheck", {"--family", "word", "--alphabet", "letters", "--length", "5000",
                              "--runs", "1", "--quiet", "--no-shrink", "--save", saved.path(),
                              "--programs", "preorder_greedy,wrong_answer"});
  EXPECT_EQ(long_word.exit_code, 1);
  EXPECT_NE(long_word.out.find("instance as generated, 5000 bytes:\n\""), std::string::npos);
  EXPECT_NE(long_word.out.find("\" ... (5000 bytes)\n"), std::string::npos) << long_word.out;
  EXPECT_LT(long_word.out.size(), 4000u);
  EXPECT_EQ(saved.read().size(), 5001u);
}

// Under --memory, a program that fails only for want of memory is a failure of its own kind.
TEST(Crosscheck, RunningOutOfMemoryIsItsOwnFailure) {
#ifdef SANITIZE_BUILD
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
  scoped_environment mode("WRONG_ANSWER", "allocate");
  const auto result =
      run_tool("crosscheck", {"--family", "tree", "--runs", "3", "--seed", "1", "--quiet",
                              "--memory", "1024", "--programs", "tree_count_pairs,wrong_answer"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out.rfind("crosscheck: wrong_answer ran out of memory on run 1 of 3", 0), 0u)
      << result.out;
  EXPECT_NE(result.out.find("to 1 vertex ("), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("), on which wrong_answer ran out of memory:\n"), std::string::npos)
      << result.out;
}

// A result that cannot be written is an error, not a silent success.
TEST(Crosscheck, ClosedStandardOutputIsAnError) {
  const auto result = testing_support::run_path(
      "/bin/sh", {"-c",
                  "exec \"$0\" --family tree --programs tree_count_pairs,tree_count_mont "
                  "--runs 2 --quiet >&-",
                  program_path("crosscheck")});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err, "crosscheck: cannot write the result: standard output is closed\n");
}

// Shrinking keeps the kind of failure: a program that crashes above 5 vertices, and prints a
// wrong count below, shrinks to the smallest crash, not to a smaller wrong count.
TEST(Crosscheck, ShrinkingKeepsTheKindOfFailure) {
  const script crashes_when_big("read n k\nif [ \"$n\" -gt 5 ]; then kill -SEGV $$; fi\necho 1\n");
  const auto result =
      run_tool("crosscheck",
               {"--family", "tree", "--shape", "random", "--n", "20..30", "--runs", "5", "--seed",
                "1", "--quiet", "--programs", "tree_count_pairs," + crashes_when_big.path()});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.out.find(" to 6 vertices ("), std::string::npos) << result.out;
  EXPECT_NE(
      result.out.find("), on which " + crashes_when_big.path() + " was killed by a signal:\n"),
      std::string::npos)
      << result.out;
}

// --shrink-time bounds shrinking, and the report says how far it got.
TEST(Crosscheck, ShrinkTimeBoundsShrinking) {
  const auto result =
      run_tool("crosscheck", {"--family", "word", "--alphabet", "letters", "--length", "12",
                              "--runs", "5", "--seed", "1", "--quiet", "--shrink-time", "0",
                              "--programs", "preorder_greedy,wrong_answer"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.out.find("\ninstance shrunk from 12 bytes to 12 bytes (0 candidates tried, "
                            "stopped by --shrink-time 0 s), on which preorder_greedy and "
                            "wrong_answer print different outputs:\n"),
            std::string::npos)
      << result.out;
}

TEST(InstanceGen, WritesTheInstanceAskedFor) {
  EXPECT_EQ(run_tool("instance_gen", {"tree", "--shape", "path", "--n", "5", "--k", "-2"}).out,
            "5 -2\n1 2 3 4\n");
  EXPECT_EQ(run_tool("instance_gen", {"tree", "--shape", "star", "--n", "4"}).out, "4 3\n1 1 1\n");
  EXPECT_EQ(run_tool("instance_gen", {"tree", "--shape", "broom", "--n", "6", "--leaves", "3"}).out,
            "6 3\n1 2 3 3 3\n");
  EXPECT_EQ(
      run_tool("instance_gen", {"word", "--alphabet", "digits", "--order", "constant"}).out.size(),
      11u);
  const std::string rising =
      run_tool("instance_gen", {"word", "--alphabet", "abc", "--order", "rising", "--length", "30"})
          .out;
  EXPECT_TRUE(std::is_sorted(rising.begin(), rising.end() - 1)) << rising;
  EXPECT_EQ(rising.size(), 31u);
  // A seed and a range: the same instance every time, of a size within the range.
  const std::vector<std::string> args = {"--seed", "9", "tree", "--shape", "any", "--n", "5..9"};
  const std::string tree = run_tool("instance_gen", args).out;
  EXPECT_EQ(run_tool("instance_gen", args).out, tree);
  EXPECT_GE(tree[0], '5');
  EXPECT_LE(tree[0], '9');

  const auto bad = run_tool("instance_gen", {"tree", "--n", "0"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("--n"), std::string::npos);
  EXPECT_EQ(run_tool("instance_gen", {}).exit_code, 2);
}

}  // namespace
