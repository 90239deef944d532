// stress and gen as a user runs them: a planted difference is found and shrunk to the smallest
// instance that shows it, crashes, hangs and messages count as differences, a seed repeats a run,
// usage errors are reported, and gen writes the instances it is asked for.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/process.h"
#include "tools/child_process.h"

namespace {

using testing_support::program_path;
using testing_support::temp_file;

testing_support::process_result run_tool(const std::string& tool,
                                         const std::vector<std::string>& args) {
  return testing_support::run_path(program_path(tool), args);
}

// Sets an environment variable for the programs that stress runs, while it lives.
class scoped_environment {
 public:
  // An empty value leaves the variable untouched instead of setting it to an empty string.
  scoped_environment(const char* name, const std::string& value) : name_(name) {
    if (!value.empty()) setenv(name, value.c_str(), 1);
  }
  // Removes the variable whatever it held before, so two objects for the same name should not be
  // nested.
  ~scoped_environment() { unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
};

// One pair of programs that disagree, with the options that make stress meet the disagreement and
// what it must then save and print.
struct planted_case {
  const char* name;
  std::vector<std::string> args;
  const char* smallest;   // the shrunk instance
  const char* report;     // a part of standard output
  const char* note = "";  // standard error
};

// Each planted difference shrinks to the smallest instance that shows it.
TEST(Stress, DifferencesAreFoundAndShrunk) {
  // The sizes asked for bound only the drawn instances: shrinking goes below them, from 20..60
  // vertices down to 3. K stays at the 4 asked for in the second case, where the counts first part
  // at three children, 4 against 5. In the third, ba is the smallest word that sorting changes, as
  // a single letter stays the same.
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
       "stress: note: tree_count_bounded honours K; the cherry counters agree with it only for K "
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
    // The options common to all cases. The fixed seed makes the instances repeatable, and 50 runs
    // leave room for the difference to turn up later than the first.
    std::vector<std::string> args = {"--runs",  "50",     "--seed",    "5",
                                     "--quiet", "--save", saved.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = run_tool("stress", args);
    // Status 1 means that a difference was found; 0 is for agreement and 2 for wrong usage.
    EXPECT_EQ(result.exit_code, 1);
    // Compared whole, so a stray message fails too. The note on K is expected although --quiet is
    // given.
    EXPECT_EQ(result.err, c.note);
    EXPECT_EQ(saved.read(), c.smallest);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test of the prefix.
    EXPECT_EQ(result.out.rfind("stress: ", 0), 0u) << result.out;
    // The number of the run is left open, since it depends on what the seed draws.
    EXPECT_NE(result.out.find(" print different outputs on run "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("instance shrunk from "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(c.report), std::string::npos) << result.out;
    // The same seed repeats the run.
    EXPECT_EQ(run_tool("stress", args).out, result.out);
  }
}

// A pair of programs of which one fails on any word, with the reason named in the first line and
// the detail shown further down.
struct failing_case {
  const char* name;
  // The value given to the environment variable WRONG_ANSWER. The third case leaves it empty
  // because wrong_answer does not take part.
  const char* mode;  // for wrong_answer
  std::vector<std::string> args;
  const char* reason;
  const char* shown;
};

TEST(Stress, CrashesHangsAndMessagesAreDifferences) {
  // The third case feeds words to two programs that read trees. Both complain on standard error,
  // and that alone counts as a difference.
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
    // Lives for one case only, so the mode is gone before the next one starts.
    scoped_environment mode("WRONG_ANSWER", c.mode);
    temp_file saved;
    std::vector<std::string> args = {"--family", "word", "--length", "2..4",   "--runs",    "5",
                                     "--seed",   "1",    "--quiet",  "--save", saved.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = run_tool("stress", args);
    EXPECT_EQ(result.exit_code, 1);
    // These failures do not depend on the word, so shrinking goes all the way to the empty word,
    // saved as a lone newline.
    EXPECT_EQ(saved.read(), "\n");
    // Every word fails, so the very first run must already report it.
    EXPECT_EQ(result.out.rfind(std::string("stress: ") + c.reason + " on run 1 of 5 (seed 1)\n", 0),
              0u)
        << result.out;
    EXPECT_NE(result.out.find(" bytes to 0 bytes ("), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(c.shown), std::string::npos) << result.out;
  }
}

TEST(Stress, AgreeingProgramsPass) {
  const auto result =
      run_tool("stress", {"--family", "tree", "--programs", "tree_count_pairs,tree_count_mont",
                          "--runs", "20", "--seed", "3", "--quiet"});
  EXPECT_EQ(result.exit_code, 0);
  // With --quiet this line is the whole output, so it is compared in full.
  EXPECT_EQ(result.out, "stress: no difference in 20 runs (seed 3)\n");
  EXPECT_EQ(result.err, "");
}

struct usage_error {
  std::vector<std::string> args;
  const char* message;  // a part of standard error
};

TEST(Stress, UsageErrorsAreReported) {
  // The folder of the built programs, which differs from one build to another.
  const std::string folder = program_path("");
  // The programs a and b need not exist: these cases are about the option beside them. The one
  // case about a missing program pairs it with a real one.
  const usage_error cases[] = {
      {{"--programs", "tree_count_pairs,tree_count_mont"}, "--family is required"},
      {{"--family", "graph", "--programs", "a,b"}, "--family: graph not in {tree,word}"},
      {{"--family", "tree", "--programs", "tree_count_pairs"}, "--programs"},
      {{"--family", "tree", "--programs", "tree_count_pairs,no_such_program"},
       "stress: cannot run ./no_such_program: No such file or directory\n"},
      {{"--family", "tree", "--alphabet", "abc", "--programs", "a,b"},
       "stress: --alphabet applies to --family word\n"},
      {{"--family", "word", "--n", "5", "--programs", "a,b"},
       "stress: --n applies to --family tree\n"},
      {{"--family", "tree", "--n", "5..1", "--programs", "a,b"}, "--n: \"5..1\" is not a range"},
      {{"--family", "tree", "--n", "0..4", "--programs", "a,b"},
       "--n: \"0..4\" is not within 1..1073741824"},
      {{"--family", "tree", "--shape", "cycle", "--programs", "a,b"}, "--shape: cycle not in"},
      {{"--family", "tree", "--runs", "0", "--programs", "a,b"}, "--runs"},
  };
  for (const usage_error& c : cases) {
    SCOPED_TRACE(c.message);
    const auto result = run_tool("stress", c.args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    std::string err = result.err;
    const std::size_t at = err.find(folder);
    // Puts ./ in place of the build folder, so that the expected text holds wherever the tests are
    // built. Messages without the folder stay as they are; replacing at npos would throw.
    if (at != std::string::npos) err.replace(at, folder.size(), "./");
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST(Stress, HelpExplainsEveryOption) {
  const auto result = run_tool("stress", {"--help"});
  EXPECT_EQ(result.exit_code, 0);
  // Only the presence of each word is checked, so the help text can be reworded or laid out anew
  // without touching the test.
  for (const char* text :
       {"--family",    "--programs", "--runs",      "--seed",   "--timeout",   "--save",
        "--no-shrink", "--quiet",    "--shape",     "--n",      "--k",         "--leaves",
        "--relabel",   "--alphabet", "--order",     "--length", "caterpillar", "relabelled",
        "arbitrary",   "admissible", "Exit status", "K = 3"}) {
    EXPECT_NE(result.out.find(text), std::string::npos) << text;
  }
}

TEST(Gen, WritesTheInstanceAskedFor) {
  EXPECT_EQ(run_tool("gen", {"tree", "--shape", "path", "--n", "5", "--k", "-2"}).out,
            "5 -2\n1 2 3 4\n");
  // No --k is given, so the 3 after the 4 vertices is the default K.
  EXPECT_EQ(run_tool("gen", {"tree", "--shape", "star", "--n", "4"}).out, "4 3\n1 1 1\n");
  // Three leaves leave three vertices for the handle: 1, 2 and 3 form a path, and 4, 5 and 6 all
  // hang from 3.
  EXPECT_EQ(run_tool("gen", {"tree", "--shape", "broom", "--n", "6", "--leaves", "3"}).out,
            "6 3\n1 2 3 3 3\n");
  // Ten digits, the default length, and the newline.
  EXPECT_EQ(run_tool("gen", {"word", "--alphabet", "digits", "--order", "constant"}).out.size(),
            11u);
  const std::string rising =
      run_tool("gen", {"word", "--alphabet", "abc", "--order", "rising", "--length", "30"}).out;
  // The last byte is the newline, which sorts before the letters and would break the order, so it
  // is left out. Equal neighbours are fine: 30 letters drawn from three must repeat.
  EXPECT_TRUE(std::is_sorted(rising.begin(), rising.end() - 1)) << rising;
  EXPECT_EQ(rising.size(), 31u);
  // A seed and a range: the same instance every time, of a size within the range.
  const std::vector<std::string> args = {"--seed", "9", "tree", "--shape", "any", "--n", "5..9"};
  const std::string tree = run_tool("gen", args).out;
  EXPECT_EQ(run_tool("gen", args).out, tree);
  // Sizes 5 to 9 have one digit, so the first byte of the output is the whole of n.
  EXPECT_GE(tree[0], '5');
  EXPECT_LE(tree[0], '9');

  const auto bad = run_tool("gen", {"tree", "--n", "0"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("--n"), std::string::npos);
  // Without tree or word there is nothing to write, which is a usage error.
  EXPECT_EQ(run_tool("gen", {}).exit_code, 2);
}

}  // namespace
