// Where crosscheck takes its instances from besides its random families: a generator of the user's
// own (--generator), every small instance in a fixed order (--all), and one shard of a campaign
// (--shard); first the parts, then crosscheck as a user runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/crosscheck_support.h"
#include "tools/checking/enumeration.h"
#include "tools/checking/shard.h"
#include "tools/generator/command_line.h"
#include "tools/generator/instance_check.h"

namespace {

using testing_support::program_path;
using testing_support::run_tool;
using testing_support::script;
using testing_support::temp_file;
using testing_support::temp_folder;

struct split_case {
  const char* text;
  std::vector<std::string> words;
  const char* error = "";
};

TEST(GeneratorCommand, IsSplitAsAShellSplitsWords) {
  const split_case cases[] = {
      {"instance_gen --n 5", {"instance_gen", "--n", "5"}},
      {"  instance_gen\t\t'a b'  c \n", {"instance_gen", "a b", "c"}},
      {"\"a \\\"b\\\" \\$x \\\\ \\q\"", {"a \"b\" $x \\ \\q"}},
      {"a\\ b c\\'d", {"a b", "c'd"}},
      {"x'y z'\"w\"v", {"xy zwv"}},
      {"'' a \"\"", {"", "a", ""}},
      {"$HOME * ~ ; | `x` {seed}", {"$HOME", "*", "~", ";", "|", "`x`", "{seed}"}},
      {"a\\\nb \"c\\\nd\"", {"ab", "cd"}},
      {"'it''s' \"'\" '\"'", {"its", "'", "\""}},
      {"'abc", {}, "the quote ' at byte 1 is not closed"},
      {"a \"b 'c'", {}, "the quote \" at byte 3 is not closed"},
      {"", {}, "the command is empty"},
      {" \t\n", {}, "the command is empty"},
  };
  for (const split_case& c : cases) {
    SCOPED_TRACE(c.text);
    const generators::split_words split = generators::split_command(c.text);
    EXPECT_EQ(split.words, c.words);
    EXPECT_EQ(split.error, c.error);
  }
}

TEST(GeneratorCommand, TakesTheSeedWhereMarkedOrLast) {
  EXPECT_EQ(generators::command_with_seed({"instance_gen", "--seed={seed}", "{seed}x{seed}"}, 42),
            (std::vector<std::string>{"instance_gen", "--seed=42", "42x42"}));
  EXPECT_EQ(generators::command_with_seed({"instance_gen", "--n", "5"}, 18446744073709551615ULL),
            (std::vector<std::string>{"instance_gen", "--n", "5", "18446744073709551615"}));
  // The line shown reads back as the same words.
  const std::vector<std::string> words = {"instance_gen", "a b", "it's", "",
                                          "$x",           "\\",  "\"",   "plain"};
  EXPECT_EQ(generators::shell_line(words), "instance_gen 'a b' 'it'\\''s' '' '$x' '\\' '\"' plain");
  EXPECT_EQ(generators::split_command(generators::shell_line(words)).words, words);
  // A control byte is escaped, so that the line stays one line.
  EXPECT_EQ(generators::shell_line({"gen", "a\nb", "it's\t\x7f\\"}),
            "gen $'a\\nb' $'it\\'s\\t\\x7F\\\\'");
}

// Every parent sequence of n vertices, parent of vertex 2 first.
std::vector<instances::parent_list> all_sequences(int n) {
  std::vector<instances::parent_list> all;
  instances::parent_list p(static_cast<std::size_t>(n - 1), 1);
  for (;;) {
    all.push_back(p);
    std::size_t i = p.size();
    while (i > 0 && p[i - 1] == n) p[--i] = 1;
    if (i == 0) return all;
    ++p[i - 1];
  }
}

bool every_vertex_reaches_the_root(const instances::parent_list& parents) {
  const int n = static_cast<int>(parents.size()) + 1;
  for (int v = 2; v <= n; ++v) {
    int at = v;
    for (int steps = 0; at != 1 && steps < n; ++steps) at = parents[at - 2];
    if (at != 1) return false;
  }
  return true;
}

// Each n yields every valid sequence exactly once, n by n from the smallest, K innermost.
TEST(Enumeration, YieldsEveryTreeOnce) {
  for (const bool arbitrary : {false, true}) {
    SCOPED_TRACE(arbitrary ? "arbitrary" : "trees");
    const checking::tree_enumeration all({1, 6}, {-1, 1}, arbitrary);
    std::vector<instances::tree_instance> made;
    for (unsigned long long i = 0; i < static_cast<unsigned long long>(all.count()); ++i) {
      made.push_back(all.at(i));
    }
    std::size_t at = 0;
    for (int n = 1; n <= 6; ++n) {
      SCOPED_TRACE(n);
      std::set<instances::parent_list> expected;
      for (const auto& p : all_sequences(n)) {
        if (arbitrary || every_vertex_reaches_the_root(p)) expected.insert(p);
      }
      std::set<instances::parent_list> seen;
      for (; at < made.size() && made[at].parents.size() + 1 == static_cast<std::size_t>(n);
           at += 3) {
        ASSERT_LE(at + 3, made.size());
        for (int k = 0; k < 3; ++k) {
          EXPECT_EQ(made[at + k].k, k - 1);
          EXPECT_EQ(made[at + k].parents, made[at].parents);
        }
        EXPECT_TRUE(seen.insert(made[at].parents).second) << "a sequence comes twice";
      }
      EXPECT_EQ(seen, expected);
    }
    EXPECT_EQ(at, made.size());
  }
  // The first tree of each n is the star (the Prüfer sequence 1 1 ... 1); the last one, of the
  // sequence n n ... n, hangs everything below vertex n.
  const checking::tree_enumeration five({5, 5}, {3, 3}, false);
  EXPECT_EQ(five.at(0).parents, (instances::parent_list{1, 1, 1, 1}));
  EXPECT_EQ(five.at(124).parents, (instances::parent_list{5, 5, 5, 1}));
  // Edges 1-4, 2-4, 3-4 and 3-5, rooted at 1.
  EXPECT_EQ(checking::tree_of_pruefer({4, 4, 3}), (instances::parent_list{4, 4, 1, 3}));
}

TEST(Enumeration, CountsExactlyAndOverflowsSafely) {
  // 1 + 1 + 3 + 16 + 125 + 1296 + 16807 + 262144 trees, each with 3 values of K.
  EXPECT_EQ(checking::count_text(checking::tree_enumeration({1, 8}, {1, 3}, false).count()),
            "841179");
  EXPECT_EQ(checking::count_text(checking::tree_enumeration({3, 4}, {3, 3}, true).count()), "73");
  EXPECT_EQ(checking::count_text(checking::tree_enumeration({14, 14}, {3, 3}, false).count()),
            "56693912375296");
  EXPECT_EQ(checking::count_text(checking::tree_enumeration({1, 1 << 30}, {3, 3}, false).count()),
            "more than 340282366920938463463374607431768211454");
  EXPECT_EQ(checking::count_text(
                checking::tree_enumeration({1, 1}, {INT32_MIN, INT32_MAX}, false).count()),
            "4294967296");
  EXPECT_EQ(checking::count_text(checking::word_enumeration({0, 8}, "abc").count()), "9841");
}

TEST(Enumeration, YieldsWordsByLengthThenInByteOrder) {
  const checking::word_enumeration all({0, 3}, "abc");
  ASSERT_EQ(static_cast<unsigned long long>(all.count()), 40u);
  std::vector<std::string> words;
  for (unsigned long long i = 0; i < 40; ++i) words.push_back(all.at(i));
  EXPECT_EQ(words[0], "");
  EXPECT_EQ(words[1], "a");
  EXPECT_EQ(words[4], "aa");
  EXPECT_EQ(words[39], "ccc");
  EXPECT_TRUE(std::is_sorted(words.begin(), words.end(), [](const auto& a, const auto& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  }));
  EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), 40u);
}

struct check_case {
  const char* text;
  const char* problem;  // empty when the text is an instance
};

// The messages are those of the tree programs' own reader.
TEST(InstanceCheck, NamesWhatIsWrongAsTheProgramsDo) {
  const check_case trees[] = {
      {"7 3\n1 1 2 2 3 3\n", ""},
      {"  +3 -5 1\t1 anything after", ""},
      {"1 3", ""},
      {"", "input ends before n"},
      {"7 3\n1 1 2", "input ends before parent of vertex 5"},
      {"7 3\n1 1 2 9 3 3\n", "parent of vertex 5 is 9, outside 1..7"},
      {"7 3\n1 1 2 0 3 3\n", "parent of vertex 5 is 0, outside 1..7"},
      {"0 3\n", "n is 0, but a tree has at least 1 vertex"},
      {"-4 3\n", "n is -4, but a tree has at least 1 vertex"},
      {"3 3\n1 2a\n", "parent of vertex 3 is not an integer: \"2a\""},
      {"3 3\n1 +-2\n", "parent of vertex 3 is not an integer: \"+-2\""},
      {"x3 3", "n is not an integer: \"x3\""},
      {"3 0x5 1 1", "K is not an integer: \"0x5\""},
      {"3 3 1 \x01\xff", "parent of vertex 3 is not an integer: \"\\x01\\xFF\""},
      {"3 3 1 1234567890123456789012345x",
       "parent of vertex 3 is not an integer: \"123456789012345678901234...\""},
      {"3 3 1 12345678901234567890123x",
       "parent of vertex 3 is not an integer: \"12345678901234567890123x\""},
      {"3 2147483648 1 1", "K is outside the signed 32-bit range"},
      {"-2147483649 3", "n is outside the signed 32-bit range"},
  };
  for (const check_case& c : trees) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(generators::tree_instance_problem(c.text).value_or(""), c.problem);
  }
  const check_case words[] = {
      {"", ""},
      {"banana\n", ""},
      {" \x80{}\t\n", ""},
      {"two words\n", "a second token follows the word: \"words\""},
  };
  for (const check_case& c : words) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(generators::word_instance_problem(c.text).value_or(""), c.problem);
  }
}

TEST(Shard, IsReadAsIOfN) {
  for (const char* bad : {"0/3", "4/3", "1/0", "x", "", "1/", "/3", "1/3/4", "-1/3", "1.0/3",
                          "1/99999999999999999999"}) {
    EXPECT_FALSE(checking::parse_shard(bad).has_value()) << bad;
  }
  const auto s = checking::parse_shard("3/3");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->index, 3u);
  EXPECT_EQ(s->count, 3u);
  EXPECT_EQ(s->text(), "3/3");
}

// The shards of a campaign together do each run once, in increasing order within each shard.
TEST(Shard, UnionIsTheWholeCampaign) {
  for (unsigned long long n = 1; n <= 5; ++n) {
    for (unsigned long long runs = 0; runs <= 17; ++runs) {
      std::vector<unsigned long long> done;
      for (unsigned long long i = 1; i <= n; ++i) {
        const checking::shard s{i, n};
        for (unsigned long long j = 0; j < s.runs_of(runs); ++j) {
          EXPECT_EQ(s.run(j) % n, i % n);
          if (j > 0) {
            EXPECT_GT(s.run(j), s.run(j - 1));
          }
          done.push_back(s.run(j));
        }
      }
      std::sort(done.begin(), done.end());
      std::vector<unsigned long long> whole(runs);
      for (unsigned long long r = 0; r < runs; ++r) whole[r] = r + 1;
      EXPECT_EQ(done, whole) << n << " shards, " << runs << " runs";
    }
  }
}

// The seed that a report names in "(seed S)" or "seed S:" after `after`.
std::string seed_after(const std::string& text, const std::string& after) {
  const std::size_t at = text.find(after);
  if (at == std::string::npos) return "";
  const std::size_t start = at + after.size();
  return text.substr(start, text.find_first_not_of("0123456789", start) - start);
}

struct generator_case {
  const char* name;
  std::string body;  // of the generator script
  std::vector<std::string> args;
  std::string problem;             // what the paragraph ends with
  std::string argument = "'a b'";  // of the generator, before {seed}
  std::string shown = "'a b'";     // that argument in the paragraph
};

// A generator that fails stops crosscheck with one paragraph: the run, the seed, the command as
// run (quoted for a shell) and what was wrong; the programs' disagreement is not looked at.
TEST(CrosscheckGenerator, FailuresStopCrosscheck) {
  const generator_case cases[] = {
      {"malformed output",
       "printf '7 3\\n1 1 2 9 3 3\\n'\n",
       {},
       "its output is not a tree instance: parent of vertex 5 is 9, outside 1..7"},
      {"not an integer",
       "printf '3 3\\n1 2a\\n'\n",
       {},
       "its output is not a tree instance: parent of vertex 3 is not an integer: \"2a\""},
      {"a failing status",
       "echo oops >&2\nexit 3\n",
       {},
       "it ended with exit status 3; its standard error: \"oops\\n\""},
      {"a signal", "kill -SEGV $$\n", {}, "it was killed by signal 11 (Segmentation fault)"},
      {"a timeout",
       "exec sleep 30\n",
       {"--timeout", "0.3"},
       "it ran longer than 0.3 s (--timeout) and was killed"},
      {"too much output, stopped before the timeout",
       "exec yes 1\n",
       {"--timeout", "600"},
       "it printed more than 67108864 bytes and was stopped"},
      {"a newline in an argument, shown escaped on the one line",
       "exit 3\n",
       {},
       "it ended with exit status 3",
       "'a\nb'",
       "$'a\\nb'"},
  };
  for (const generator_case& c : cases) {
    SCOPED_TRACE(c.name);
    const script generator(c.body);
    std::vector<std::string> args = {"--family",
                                     "tree",
                                     "--runs",
                                     "20",
                                     "--seed",
                                     "4",
                                     "--quiet",
                                     "--generator",
                                     generator.path() + " " + c.argument + " {seed}",
                                     "--programs",
                                     "tree_count_pairs,wrong_answer"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Under a bound of its own: a generator's endless output is stopped at once, not at
    // --timeout.
    const auto start = std::chrono::steady_clock::now();
    const auto ended = testing_support::run_guarded(program_path("crosscheck"), args);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(ended.exit_code, 2);
    EXPECT_EQ(ended.out.kept, "");
    const std::string& err = ended.err.kept;
    const std::string seed = seed_after(err, "(seed ");
    EXPECT_FALSE(seed.empty()) << err;
    EXPECT_EQ(err, "crosscheck: the generator failed on run 1 (seed " + seed + "): " +
                       generator.path() + " " + c.shown + " " + seed + ": " + c.problem + "\n");
  }
  // A file that cannot be executed (no #! line) is named with its cause, said once.
  const temp_file no_interpreter("echo 3 3\n");
  chmod(no_interpreter.path().c_str(), 0755);
  const auto unstartable =
      run_tool("crosscheck", {"--family", "tree", "--quiet", "--generator", no_interpreter.path(),
                              "--programs", "tree_count_pairs,wrong_answer"});
  EXPECT_EQ(unstartable.exit_code, 2);
  const std::string seed = seed_after(unstartable.err, "(seed ");
  EXPECT_EQ(unstartable.err, "crosscheck: the generator failed on run 1 (seed " + seed +
                                 "): " + no_interpreter.path() + " " + seed +
                                 ": cannot start it: Exec format error\n");
  const script two_words("echo two words\n");
  const auto word =
      run_tool("crosscheck", {"--family", "word", "--quiet", "--generator", two_words.path(),
                              "--programs", "preorder_greedy,wrong_answer"});
  EXPECT_EQ(word.exit_code, 2);
  EXPECT_NE(word.err.find(": its output is not a word instance: a second token follows the "
                          "word: \"words\"\n"),
            std::string::npos)
      << word.err;
}

// A generator's failure counts at its run, as a disagreement does: the lowest of them is
// reported, whatever the number of jobs.
TEST(CrosscheckGenerator, TheLowestRunDecidesForAnyJobs) {
  const script mixed(
      "case $(($1 % 4)) in 0) echo '7 3 1 1 2 9 3 3';; 1) echo '4 3 1 1 1';; *) echo '1 3';; "
      "esac\n");
  int generator_failures = 0;
  for (const char* seed : {"1", "2", "3", "4", "5"}) {
    SCOPED_TRACE(seed);
    std::string first;
    for (const char* jobs : {"1", "8"}) {
      const auto result =
          run_tool("crosscheck", {"--family", "tree", "--runs", "40", "--seed", seed, "--quiet",
                                  "--no-shrink", "--jobs", jobs, "--generator", mixed.path(),
                                  "--programs", "tree_count_pairs,wrong_answer"});
      const std::string outcome = std::to_string(result.exit_code) + result.out + result.err;
      if (first.empty()) first = outcome;
      EXPECT_EQ(outcome, first);
    }
    generator_failures += first[0] == '2';
  }
  // Both kinds come first for some seed.
  EXPECT_GT(generator_failures, 0);
  EXPECT_LT(generator_failures, 5);
}

// A failure on a generator's instance is reported with the command that repeats it, shrunk
// from that instance; the --save file and the corpus hold the bytes as printed.
TEST(CrosscheckGenerator, FailureNamesTheCommandAndKeepsTheBytes) {
  temp_file calls;
  const script star("echo \"$@\" >> " + calls.path() + "\nprintf ' 5  3\\n1\\t1 1 1'\n");
  temp_file saved;
  const temp_folder corpus;
  const auto result =
      run_tool("crosscheck", {"--family", "tree", "--runs", "3", "--seed", "9", "--quiet", "--jobs",
                              "1", "--no-shrink", "--generator", star.path() + " --seed={seed} x",
                              "--save", saved.path(), "--corpus", corpus.path(), "--programs",
                              "tree_count_pairs,wrong_answer"});
  EXPECT_EQ(result.exit_code, 1);
  const std::string seed = seed_after(result.out, "(the seed of run 1: ");
  ASSERT_FALSE(seed.empty()) << result.out;
  EXPECT_EQ(
      result.out.rfind("crosscheck: tree_count_pairs and wrong_answer print different outputs "
                       "on run 1 of 3 (seed 9)\ngenerator: " +
                           star.path() + " --seed=" + seed + " x (the seed of run 1: " + seed +
                           ")\ninstance as generated, 5 vertices:\n",
                       0),
      0u)
      << result.out;
  EXPECT_EQ(result.out.find("not deterministic"), std::string::npos);
  // Run 1, then once more for the same seed.
  EXPECT_EQ(calls.read(), "--seed=" + seed + " x\n--seed=" + seed + " x\n");
  EXPECT_EQ(saved.read(), " 5  3\n1\t1 1 1");
  const std::string kept = testing_support::hashed(corpus, "tree-seed9-HASH-run1.in");
  EXPECT_EQ(corpus.read(kept), " 5  3\n1\t1 1 1");
  EXPECT_NE(
      corpus.read(kept.substr(0, kept.size() - 3) + ".txt").find("\ngenerator: " + star.path()),
      std::string::npos);
}

// A word is the first token of the output: shrinking starts from it, without the whitespace
// around it.
TEST(CrosscheckGenerator, WordsShrinkFromTheirToken) {
  const script spaced("printf '  cba  \\n\\n'\n");
  const auto result = run_tool(
      "crosscheck", {"--family", "word", "--runs", "1", "--seed", "1", "--quiet", "--generator",
                     spaced.path(), "--programs", "preorder_greedy,wrong_answer"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.out.find("instance as generated, 8 bytes:\n\"  cba  \\n\"\n"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find(" to 2 bytes ("), std::string::npos) << result.out;
}

// A generator that prints another instance for the same seed is named as such, and shrinking
// goes on from its first output.
TEST(CrosscheckGenerator, NonDeterminismIsReported) {
  temp_file calls;
  const script changing("echo >> " + calls.path() + "\nif [ $(wc -l < " + calls.path() +
                        ") -eq 1 ]; then echo '4 3 1 1 1'; else echo '3 3 1 1'; fi\n");
  const auto result = run_tool(
      "crosscheck", {"--family", "tree", "--runs", "1", "--seed", "2", "--quiet", "--generator",
                     changing.path(), "--programs", "tree_count_pairs,wrong_answer"});
  EXPECT_EQ(result.exit_code, 1);
  const std::string seed = seed_after(result.out, "(the seed of run 1: ");
  EXPECT_NE(
      result.out.find("\ncrosscheck: note: the generator is not deterministic for seed " + seed +
                      ": run again, it printed another instance, \"3 3 1 1\\n\"; "
                      "the report and shrinking keep to the first\ninstance as generated, 4 "
                      "vertices:\n4 3 1 1 1\n"),
      std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("instance shrunk from 4 vertices to 3 vertices"), std::string::npos)
      << result.out;
}

// tree_count_pairs, but one too many wherever a vertex has four children or more.
std::string four_children_body() {
  return "input=$(cat)\nanswer=$(printf '%s\\n' \"$input\" | " + program_path("tree_count_pairs") +
         ")\nif printf '%s\\n' \"$input\" | awk 'NR > 1 { for (i = 1; i <= NF; ++i) if (++c[$i] >= "
         "4) f = 1 } END { exit !f }'; then answer=$((answer + 1)); fi\necho \"$answer\"\n";
}

// The first failing instance in the fixed order is reported, for any number of jobs: trees of
// 1..4 vertices are 21 instances, and the first of 5 vertices is the star.
TEST(CrosscheckAll, ReportsTheFirstFailingInstance) {
  const script four_children(four_children_body());
  for (const std::vector<std::string>& more :
       {std::vector<std::string>{"--jobs", "1"}, std::vector<std::string>{},
        std::vector<std::string>{"--relabel"}}) {
    std::vector<std::string> args = {
        "--family", "tree",    "--all",      "--n",
        "1..7",     "--quiet", "--programs", "tree_count_pairs," + four_children.path()};
    args.insert(args.end(), more.begin(), more.end());
    const auto result = run_tool("crosscheck", args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out.rfind("crosscheck: tree_count_pairs and " + four_children.path() +
                                   " print different outputs on run 22 of 18249 (every "
                                   "instance)\ninstance as generated, 5 vertices:\n5 3\n1 1 1 1\n",
                               0),
              0u)
        << result.out;
  }
  // Words: "", then a, b, c, then aa, ab, ac, ba: the first that a program sorts.
  const auto words = run_tool(
      "crosscheck", {"--family", "word", "--all", "--alphabet", "abc", "--length", "0..3",
                     "--quiet", "--no-shrink", "--programs", "preorder_greedy,wrong_answer"});
  EXPECT_EQ(words.exit_code, 1);
  EXPECT_EQ(
      words.out.rfind("crosscheck: preorder_greedy and wrong_answer print different outputs on "
                      "run 8 of 40 (every instance)\ninstance as generated, 2 bytes:\n"
                      "\"ba\"\n",
                      0),
      0u)
      << words.out;
}

// An interruption names the campaign as every summary does: "every instance" and the shard,
// not a seed that --all does not use. Here SIGTERM comes while the failure runs again.
TEST(CrosscheckAll, InterruptionNamesTheCampaign) {
  temp_file pids;
  temp_file ran;
  temp_file out;
  const temp_folder corpus;
  // Fails at once (a wrong count); the second time it waits, so that crosscheck is interrupted
  // there.
  const script second_waits("if [ -s " + ran.path() + " ]; then echo $$ >> " + pids.path() +
                            "; exec sleep 30; fi\necho x > " + ran.path() + "\necho 0\n");
  const pid_t child = testing_support::start_with_output(
      {program_path("crosscheck"), "--family", "tree", "--all", "--n", "4", "--shard", "1/2",
       "--jobs", "1", "--quiet", "--no-draw", "--corpus", corpus.path(), "--programs",
       "tree_count_pairs," + second_waits.path()},
      out.path());
  ASSERT_GE(child, 0);
  for (int i = 0; i < 1000 && testing_support::pids_in(pids).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(testing_support::pids_in(pids).empty());
  kill(child, SIGTERM);
  const int status = testing_support::wait_bounded(child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 143);
  const std::string report = out.read();
  EXPECT_NE(report.find("(every instance, shard 1/2)\n"), std::string::npos) << report;
  EXPECT_NE(
      report.find("\ncrosscheck: interrupted by SIGTERM before shrinking (every instance, shard "
                  "1/2)\n"),
      std::string::npos)
      << report;
  testing_support::expect_all_gone(pids);
  // The kept failure names the campaign the same way.
  const std::string about = corpus.read(testing_support::hashed(corpus, "tree-all-HASH-run1.txt"));
  EXPECT_NE(about.find("\ncampaign: every instance, shard 1/2\n"), std::string::npos) << about;
}

struct usage_case {
  std::vector<std::string> args;
  std::string message;
};

TEST(CrosscheckSources, UsageErrorsAreReported) {
  const temp_file not_executable("#!/bin/sh\necho 1 3\n");
  chmod(not_executable.path().c_str(), 0644);
  const usage_case cases[] = {
      {{"--generator", "\"\" {seed}"}, "crosscheck: --generator: the program's name is empty\n"},
      {{"--generator", "./gen-{seed}.sh"},
       "crosscheck: --generator: {seed} stands in the program's name; it goes in an argument\n"},
      {{"--generator", not_executable.path()},
       "crosscheck: --generator: cannot run " + not_executable.path() + ": Permission denied\n"},
      {{"--all", "--n", "40"},
       "crosscheck: --all: the ranges hold more than 340282366920938463463374607431768211454 "
       "instances, more than 10^12\n"},
      {{"--all", "--n", "100"},
       "crosscheck: --all: the ranges hold more than 340282366920938463463374607431768211454 "
       "instances, more than 10^12\n"},
      {{"--generator", "instance_gen", "--n", "5"},
       "crosscheck: --n does not apply with --generator\n"},
      {{"--generator", "instance_gen", "--relabel"},
       "crosscheck: --relabel does not apply with --generator\n"},
      {{"--generator", "instance_gen 'x"},
       "crosscheck: --generator: the quote ' at byte 14 is not closed\n"},
      {{"--generator", "no_such_generator_here"},
       "crosscheck: --generator: cannot run no_such_generator_here: not found in PATH\n"},
      {{"--generator", "instance_gen", "--all"},
       "crosscheck: --all does not apply with --generator\n"},
      {{"--all", "--n", "1..8", "--runs", "1000"},
       "crosscheck: --all: the ranges hold 280393 instances, more than --runs 1000\n"},
      {{"--all", "--n", "1..14"},
       "crosscheck: --all: the ranges hold 58550453144610 instances, more than 10^12\n"},
      {{"--all", "--n", "1..60"},
       "crosscheck: --all: the ranges hold more than 340282366920938463463374607431768211454 "
       "instances, more than 10^12\n"},
      {{"--all", "--shape", "random", "--n", "3"},
       "crosscheck: --all takes every tree, or with --shape arbitrary every parent sequence; no "
       "other --shape\n"},
      {{"--shard", "0/3"}, "crosscheck: --shard: \"0/3\" is not I/N with 1 <= I <= N\n"},
      {{"--shard", "4/3"}, "crosscheck: --shard: \"4/3\" is not I/N with 1 <= I <= N\n"},
      {{"--shard", "1/0"}, "crosscheck: --shard: \"1/0\" is not I/N with 1 <= I <= N\n"},
      {{"--shard", "x"}, "crosscheck: --shard: \"x\" is not I/N with 1 <= I <= N\n"},
  };
  for (const usage_case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"--family", "tree", "--programs",
                                     "tree_count_pairs,tree_count_mont"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = run_tool("crosscheck", args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
  }
}

TEST(CrosscheckSources, HelpNamesTheOptions) {
  const auto help = run_tool("crosscheck", {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* text : {"--generator", "{seed}", "--all", "--shard", "I/N"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
}

// Without --runs, --all is not capped by the default of 1000 runs; every parent sequence of
// 1..4 vertices with --shape arbitrary is 1 + 2 + 9 + 64 = 76 of each K.
TEST(CrosscheckAll, CountsEveryInstanceOfTheRanges) {
  const auto result =
      run_tool("crosscheck", {"--family", "tree", "--all", "--shape", "arbitrary", "--n", "1..4",
                              "--k", "1..15", "--programs", "/bin/true,/bin/true"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "crosscheck: no difference in 1140 runs (every instance)\n");
  EXPECT_EQ(result.err.rfind("crosscheck: every instance, 0 of 1140 runs", 0), 0u) << result.err;
}

// The lines of a file, sorted.
std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The shards of a campaign together check every instance of the one-process campaign once.
TEST(CrosscheckShard, ShardsTogetherAreTheWholeCampaign) {
  for (const std::vector<std::string>& source :
       {std::vector<std::string>{"--all", "--alphabet", "abc", "--length", "0..3"},
        std::vector<std::string>{"--runs", "30", "--seed", "4"}}) {
    SCOPED_TRACE(source[0]);
    temp_file whole_log;
    temp_file shards_log;
    auto run = [&](const temp_file& log, const std::string& part) {
      const script recorder("cat >> " + log.path() + "\n");
      std::vector<std::string> args = {"--family", "word", "--programs",
                                       recorder.path() + ",/bin/true"};
      args.insert(args.end(), source.begin(), source.end());
      if (!part.empty()) args.insert(args.end(), {"--shard", part});
      return run_tool("crosscheck", args);
    };
    const auto whole = run(whole_log, "");
    EXPECT_EQ(whole.exit_code, 0);
    for (const char* part : {"1/4", "2/4", "3/4", "4/4"}) {
      const auto shard = run(shards_log, part);
      EXPECT_EQ(shard.exit_code, 0);
      const std::string label = source[0] == "--all" ? "every instance" : "seed 4";
      EXPECT_NE(shard.err.find("crosscheck: " + label + ", shard " + part + ", 0 of "),
                std::string::npos)
          << shard.err;
      EXPECT_NE(shard.out.find(" runs (" + label + ", shard " + part + " of "), std::string::npos)
          << shard.out;
    }
    EXPECT_EQ(sorted_lines(shards_log.read()), sorted_lines(whole_log.read()));
    EXPECT_GE(sorted_lines(whole_log.read()).size(), 30u);
  }
}

// Shards sharing a corpus folder: each kept failure of another campaign, or under an older
// name, is checked by one shard only, and the campaign's own by none (its runs make them again);
// a hidden file is being written and is checked by none. A whole campaign checks all but the
// hidden one. The programs agree and record what they read: the kept instances differ in K.
TEST(CrosscheckShard, EachCorpusFileIsCheckedByOneShard) {
  const temp_folder corpus;
  auto write = [&](const std::string& name, const std::string& text) {
    FILE* file = fopen((corpus.path() + "/" + name).c_str(), "w");
    ASSERT_NE(file, nullptr);
    fputs(text.c_str(), file);
    fclose(file);
  };
  const std::vector<std::string> campaign = {
      "--family",    "tree",    "--runs", "8",         "--seed",   "5",          "--quiet",
      "--no-shrink", "--shape", "random", "--no-draw", "--corpus", corpus.path()};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), campaign.begin(), campaign.end());
    return more;
  };
  // The campaign's own failure; its instance is then marked by K = 98.
  ASSERT_EQ(run_tool("crosscheck", with({"--programs", "tree_count_pairs,wrong_answer"})).exit_code,
            1);
  std::string own;
  for (const std::string& name : corpus.files()) {
    if (name.ends_with(".in")) own = name;
  }
  ASSERT_EQ(testing_support::unhashed(own).rfind("tree-seed5-HASH-run", 0), 0u) << own;
  write(own, "1 98\n");
  write(".tree-hidden.in", "1 99\n");
  // One file for each residue of the hash modulo 4, from names as older versions wrote them.
  std::vector<std::string> residue(4);
  for (int i = 0; std::count(residue.begin(), residue.end(), "") > 0; ++i) {
    ASSERT_LT(i, 1000);
    const std::string name = i % 2 == 0 ? "tree-seed5-run" + std::to_string(i / 2 + 1) + ".in"
                                        : "tree-all-run" + std::to_string(i / 2 + 1) + ".in";
    for (unsigned long long r = 1; r <= 4; ++r) {
      if (checking::shard{r, 4}.takes(name) && residue[r - 1].empty()) residue[r - 1] = name;
    }
  }
  for (int r = 0; r < 4; ++r) write(residue[r], "1 " + std::to_string(10 + r) + "\n");
  // The values of K among the instances that the programs read, as the lines "1 K".
  auto kept_read = [&](const std::string& part) {
    temp_file log;
    const script recorder("cat >> " + log.path() + "\n");
    std::vector<std::string> args = with({"--programs", recorder.path() + ",/bin/true"});
    if (!part.empty()) args.insert(args.end(), {"--shard", part});
    EXPECT_EQ(run_tool("crosscheck", args).exit_code, 0) << part;
    std::set<std::string> seen;
    for (const std::string& line : sorted_lines(log.read())) {
      if (line.rfind("1 ", 0) == 0 && line.size() == 4) seen.insert(line.substr(2));
    }
    return seen;
  };
  EXPECT_EQ(kept_read(""), (std::set<std::string>{"10", "11", "12", "13", "98"}));
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(residue[r]);
    EXPECT_EQ(kept_read(std::to_string(r + 1) + "/4"),
              std::set<std::string>{std::to_string(10 + r)});
  }
}

struct two_campaigns_case {
  const char* name;
  std::vector<std::string> first;  // fails on K = 4
  std::vector<std::string> then;   // fails on K = 5, on the same run
};

// Two campaigns of other instances in one corpus folder keep each other's files: the second
// neither overwrites the first's nor takes it for its own.
TEST(CrosscheckCorpus, CampaignsKeepEachOthersFiles) {
  const script fails_on_k5("input=$(cat)\nset -- $input\nif [ \"$2\" = 5 ]; then program=" +
                           program_path("wrong_answer") +
                           "; else program=" + program_path("tree_count_pairs") +
                           "; fi\nprintf '%s\\n' \"$input\" | \"$program\"\n");
  const script star_k4("echo '4 4 1 1 1'\n");
  const script star_k5("echo '4 5 1 1 1'\n");
  const two_campaigns_case cases[] = {
      {"every instance, then a shard of other K",
       {"--all", "--n", "1..7", "--k", "4"},
       {"--all", "--n", "1..7", "--k", "5", "--shard", "2/2"}},
      {"one seed, other ranges", {"--seed", "5", "--k", "4"}, {"--seed", "5", "--k", "5"}},
      {"one seed, other generators",
       {"--seed", "5", "--generator", star_k4.path()},
       {"--seed", "5", "--generator", star_k5.path()}},
  };
  for (const two_campaigns_case& c : cases) {
    SCOPED_TRACE(c.name);
    const temp_folder corpus;
    auto run = [&](std::vector<std::string> args, const std::string& programs) {
      args.insert(args.end(), {"--family", "tree", "--quiet", "--no-shrink", "--no-draw",
                               "--corpus", corpus.path(), "--programs", programs});
      return run_tool("crosscheck", args);
    };
    ASSERT_EQ(run(c.first, "tree_count_pairs,wrong_answer").exit_code, 1);
    std::vector<std::pair<std::string, std::string>> kept;
    for (const std::string& name : corpus.files(true)) kept.emplace_back(name, corpus.read(name));
    const auto second = run(c.then, "tree_count_pairs," + fails_on_k5.path());
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_EQ(second.out.find("corpus instance"), std::string::npos) << second.out;
    for (const auto& [name, content] : kept) EXPECT_EQ(corpus.read(name), content) << name;
    int instances = 0;
    for (const std::string& name : corpus.files(true)) instances += name.ends_with(".in");
    EXPECT_EQ(instances, 2);
  }
}

// A kept failure takes the first name that is free or its campaign's own: the files of another
// campaign under its name (should the two hashes meet) send it on to -2, then -3, and are kept
// as they were; its own files are written over.
TEST(CrosscheckCorpus, AFailureTakesTheFirstNameFreeOrItsOwn) {
  auto run = [](const temp_folder& corpus) {
    return run_tool("crosscheck", {"--family", "tree", "--seed", "5", "--runs", "5", "--quiet",
                                   "--no-shrink", "--no-draw", "--corpus", corpus.path(),
                                   "--programs", "tree_count_pairs,wrong_answer"});
  };
  // The name of the failure, its instance and the line of its campaign's instances.
  std::string name;
  std::string instance;
  std::string own;
  {
    const temp_folder corpus;
    ASSERT_EQ(run(corpus).exit_code, 1);
    name = testing_support::hashed(corpus, "tree-seed5-HASH-run1.in");
    ASSERT_FALSE(name.empty());
    name.resize(name.size() - 3);
    instance = corpus.read(name + ".in");
    const std::string about = corpus.read(name + ".txt");
    const std::size_t at = about.find("\ninstances: ");
    ASSERT_NE(at, std::string::npos) << about;
    own = about.substr(at + 1, about.find('\n', at + 1) - at);
  }
  const std::string others = "instances: tree, --n 1..2, --seed 5\n";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, bool>> planted;  // a suffix of the name; the campaign's own
    std::string kept_as;
  } cases[] = {
      {"another campaign's", {{"", false}}, "-2"},
      {"two other campaigns'", {{"", false}, {"-2", false}}, "-3"},
      {"its own", {{"", true}}, ""},
      {"another campaign's, then its own", {{"", false}, {"-2", true}}, "-2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const temp_folder corpus;
    // The planted instance, one vertex, is one on which both programs agree.
    for (const auto& [suffix, is_own] : c.planted) {
      std::ofstream(corpus.path() + "/" + name + suffix + ".in") << "1 3\n";
      std::ofstream(corpus.path() + "/" + name + suffix + ".txt") << "command: planted\n"
                                                                  << (is_own ? own : others);
    }
    const auto r = run(corpus);
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_EQ(corpus.read(name + c.kept_as + ".in"), instance);
    EXPECT_NE(corpus.read(name + c.kept_as + ".txt").find("\n" + own), std::string::npos);
    for (const auto& [suffix, is_own] : c.planted) {
      if (is_own) continue;
      EXPECT_EQ(corpus.read(name + suffix + ".in"), "1 3\n") << suffix;
      EXPECT_EQ(corpus.read(name + suffix + ".txt"), "command: planted\n" + others) << suffix;
    }
  }
}

// The runs of a campaign go to four shards through GNU parallel, all writing to one corpus
// folder: the lowest run that any shard reports is the run that one process reports, and the
// folder holds whole files only.
TEST(CrosscheckShard, FourShardsThroughParallelFindTheLowestRun) {
  if (system("command -v parallel > /dev/null 2>&1") != 0) GTEST_SKIP() << "no GNU parallel";
  const script four_children(four_children_body());
  const std::string campaign =
      "--family tree --shape random --n 4..7 --runs 500 --seed 3 --quiet "
      "--programs tree_count_pairs," +
      four_children.path();
  const std::string crosscheck = program_path("crosscheck");
  const auto one =
      testing_support::run_path("/bin/sh", {"-c", crosscheck + " " + campaign + " --no-shrink"});
  EXPECT_EQ(one.exit_code, 1);
  const std::string lowest = seed_after(one.out, " outputs on run ");
  EXPECT_EQ(lowest, "13") << one.out;

  const temp_folder corpus;
  const auto shards = testing_support::run_path(
      "/bin/sh", {"-c", "parallel -j4 --halt soon,fail=1 " + crosscheck + " " + campaign +
                            " --corpus " + corpus.path() + " --shard {}/4 ::: 1 2 3 4"});
  EXPECT_NE(shards.exit_code, 0);
  unsigned long long reported = 0;
  int reports = 0;
  for (std::size_t at = shards.out.find(" outputs on run "); at != std::string::npos;
       at = shards.out.find(" outputs on run ", at + 1)) {
    const unsigned long long run =
        std::stoull(seed_after(shards.out.substr(at), " outputs on run "));
    reported = reports++ == 0 ? run : std::min(reported, run);
  }
  EXPECT_EQ(reports, 4) << shards.out;
  EXPECT_EQ(std::to_string(reported), lowest) << shards.out;
  int instances = 0;
  for (const std::string& name : corpus.files(true)) {
    SCOPED_TRACE(name);
    EXPECT_EQ(testing_support::unhashed(name).rfind("tree-seed3-HASH-run", 0), 0u);
    auto ends_with = [&](const std::string& end) {
      return name.size() > end.size() &&
             name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    const bool in = ends_with(".in");
    EXPECT_TRUE(in || ends_with(".txt") || ends_with(".dot") || ends_with(".svg"));
    if (!in) continue;
    ++instances;
    EXPECT_EQ(generators::tree_instance_problem(corpus.read(name)).value_or(""), "");
  }
  EXPECT_EQ(instances, 8);  // each shard's failure, as generated and shrunk
}

}  // namespace
