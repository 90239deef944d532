// Where stress takes its instances from besides its random families: a generator of the user's
// own (--generator), every small instance in a fixed order (--all), and one shard of a campaign
// (--shard); first the parts, then stress as a user runs it.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tools/stress/command_line.h"
#include "tools/stress/enumeration.h"
#include "tools/stress/instance_check.h"
#include "tools/stress/shard.h"

namespace {

// The words a command line must split into, and the message it must give. Cases that should
// succeed leave the message out, so they also check that nothing is reported, and failing cases
// expect no words at all.
struct split_case {
  const char* text;
  std::vector<std::string> words;
  const char* error = "";
};

TEST(GeneratorCommand, IsSplitAsAShellSplitsWords) {
  // Outside quotes a backslash keeps the next byte as it is, while inside double quotes \q keeps
  // its backslash. A backslash before a newline vanishes with it in both places. Variables,
  // patterns and operators are ordinary text, as no shell runs. Error positions count bytes from
  // 1: in a "b 'c' the open quote is byte 3, and the single quotes inside it are plain text.
  const split_case cases[] = {
      {"gen --n 5", {"gen", "--n", "5"}},
      {"  gen\t\t'a b'  c \n", {"gen", "a b", "c"}},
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
    const stress::split_words split = stress::split_command(c.text);
    EXPECT_EQ(split.words, c.words);
    EXPECT_EQ(split.error, c.error);
  }
}

TEST(GeneratorCommand, TakesTheSeedWhereMarkedOrLast) {
  // Each mark is replaced, also twice within one word. A command with no mark gets the seed as an
  // extra last word.
  EXPECT_EQ(stress::command_with_seed({"gen", "--seed={seed}", "{seed}x{seed}"}, 42),
            (std::vector<std::string>{"gen", "--seed=42", "42x42"}));
  // The seed here is 2^64 - 1, the largest unsigned 64-bit value, which would come out as -1 if it
  // passed through a signed type.
  EXPECT_EQ(stress::command_with_seed({"gen", "--n", "5"}, 18446744073709551615ULL),
            (std::vector<std::string>{"gen", "--n", "5", "18446744073709551615"}));
  // The line shown reads back as the same words.
  const std::vector<std::string> words = {"gen", "a b", "it's", "", "$x", "\\", "\"", "plain"};
  // A single quote cannot stand inside single quotes, so it's closes the quote, adds an escaped
  // one and opens it again. The empty word needs its own pair of quotes, or it would be lost when
  // the line is read back.
  EXPECT_EQ(stress::shell_line(words), "gen 'a b' 'it'\\''s' '' '$x' '\\' '\"' plain");
  EXPECT_EQ(stress::split_command(stress::shell_line(words)).words, words);
}

// Every parent sequence of n vertices, parent of vertex 2 first.
std::vector<instances::parent_list> all_sequences(int n) {
  std::vector<instances::parent_list> all;
  instances::parent_list p(static_cast<std::size_t>(n - 1), 1);
  // Counts like an odometer whose last parent turns fastest: parents equal to n go back to 1 and
  // the one before them goes up. For n = 3 this gives 1 1, 1 2, 1 3, 2 1 and so on to 3 3, nine in
  // all. For n = 1 the one sequence is the empty one.
  for (;;) {
    all.push_back(p);
    std::size_t i = p.size();
    while (i > 0 && p[i - 1] == n) p[--i] = 1;
    // No parent was below n, so the sequence just stored was the last.
    if (i == 0) return all;
    ++p[i - 1];
  }
}

bool every_vertex_reaches_the_root(const instances::parent_list& parents) {
  const int n = static_cast<int>(parents.size()) + 1;
  for (int v = 2; v <= n; ++v) {
    int at = v;
    // A path to vertex 1 has at most n - 1 steps, so a walk that is still elsewhere after n steps
    // is caught in a cycle. The parent of vertex 2 has index 0, hence the - 2.
    for (int steps = 0; at != 1 && steps < n; ++steps) at = parents[at - 2];
    if (at != 1) return false;
  }
  return true;
}

// Each n yields every valid sequence exactly once, n by n from the smallest, K innermost.
TEST(Enumeration, YieldsEveryTreeOnce) {
  for (const bool arbitrary : {false, true}) {
    SCOPED_TRACE(arbitrary ? "arbitrary" : "trees");
    // Three values of K, so each parent list must fill three neighbouring places; the loops below
    // step by 3 for this reason.
    const stress::tree_enumeration all({1, 6}, {-1, 1}, arbitrary);
    std::vector<instances::tree_instance> made;
    for (unsigned long long i = 0; i < static_cast<unsigned long long>(all.count()); ++i) {
      made.push_back(all.at(i));
    }
    // Not reset between sizes: the instances of one n must lie together and follow those of n - 1,
    // and anything out of place stays unread and fails the last check.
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
        // Stops the test before the reads at + 1 and at + 2 could pass the end.
        ASSERT_LE(at + 3, made.size());
        for (int k = 0; k < 3; ++k) {
          EXPECT_EQ(made[at + k].k, k - 1);
          EXPECT_EQ(made[at + k].parents, made[at].parents);
        }
        // Comparing the sets alone would not show a repeated sequence, since a set swallows it.
        EXPECT_TRUE(seen.insert(made[at].parents).second) << "a sequence comes twice";
      }
      EXPECT_EQ(seen, expected);
    }
    EXPECT_EQ(at, made.size());
  }
  // The first tree of each n is the star (the Prüfer sequence 1 1 ... 1); the last one, of the
  // sequence n n ... n, hangs everything below vertex n.
  const stress::tree_enumeration five({5, 5}, {3, 3}, false);
  // Five vertices have 5^3 = 125 trees and K has a single value, so the indices run from 0 to 124.
  EXPECT_EQ(five.at(0).parents, (instances::parent_list{1, 1, 1, 1}));
  EXPECT_EQ(five.at(124).parents, (instances::parent_list{5, 5, 5, 1}));
  // Edges 1-4, 2-4, 3-4 and 3-5, rooted at 1.
  EXPECT_EQ(stress::tree_of_pruefer({4, 4, 3}), (instances::parent_list{4, 4, 1, 3}));
}

TEST(Enumeration, CountsExactlyAndOverflowsSafely) {
  // 1 + 1 + 3 + 16 + 125 + 1296 + 16807 + 262144 trees, each with 3 values of K.
  EXPECT_EQ(stress::count_text(stress::tree_enumeration({1, 8}, {1, 3}, false).count()), "841179");
  // With arbitrary parents there are n^(n-1) sequences: 3^2 + 4^3 = 9 + 64 = 73.
  EXPECT_EQ(stress::count_text(stress::tree_enumeration({3, 4}, {3, 3}, true).count()), "73");
  // 14^12, which no longer fits in 32 bits.
  EXPECT_EQ(stress::count_text(stress::tree_enumeration({14, 14}, {3, 3}, false).count()),
            "56693912375296");
  // The bound shown is 2^128 - 2: a count too large to hold is given as a bound, not as a wrapped
  // number.
  EXPECT_EQ(stress::count_text(stress::tree_enumeration({1, 1 << 30}, {3, 3}, false).count()),
            "more than 340282366920938463463374607431768211454");
  // One tree with each of the 2^32 values of K; the width of this range does not fit in an int.
  EXPECT_EQ(
      stress::count_text(stress::tree_enumeration({1, 1}, {INT32_MIN, INT32_MAX}, false).count()),
      "4294967296");
  // 1 + 3 + 9 + ... + 3^8 = (3^9 - 1) / 2 = 9841, the empty word included.
  EXPECT_EQ(stress::count_text(stress::word_enumeration({0, 8}, "abc").count()), "9841");
}

TEST(Enumeration, YieldsWordsByLengthThenInByteOrder) {
  const stress::word_enumeration all({0, 3}, "abc");
  // 1 + 3 + 9 + 27 words of lengths 0 to 3. Index 4 is therefore the first word of two letters,
  // after the empty word, a, b and c.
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
  // The order check above lets equal neighbours pass, so repeats are ruled out here.
  EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), 40u);
}

struct check_case {
  const char* text;
  const char* problem;  // empty when the text is an instance
};

// The messages are those of the tree programs' own reader.
TEST(InstanceCheck, NamesWhatIsWrongAsTheProgramsDo) {
  // Text after the last parent needed is ignored, and one vertex needs no parents. A malformed
  // token is reported as such even when its digits would also be too large, and a long one is cut
  // to 24 bytes. The limits tried are one step outside the signed 32-bit range.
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
      {"3 2147483648 1 1", "K is outside the signed 32-bit range"},
      {"-2147483649 3", "n is outside the signed 32-bit range"},
  };
  for (const check_case& c : trees) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(stress::tree_instance_problem(c.text).value_or(""), c.problem);
  }
  // Unlike a tree, a word may be missing altogether: empty input is the empty word. Bytes outside
  // ASCII are accepted too.
  const check_case words[] = {
      {"", ""},
      {"banana\n", ""},
      {" \x80{}\t\n", ""},
      {"two words\n", "a second token follows the word: \"words\""},
  };
  for (const check_case& c : words) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(stress::word_instance_problem(c.text).value_or(""), c.problem);
  }
}

TEST(Shard, IsReadAsIOfN) {
  // The index runs from 1 to the count, so 0/3 and 4/3 fall just outside. The last count does not
  // fit in 64 bits.
  for (const char* bad : {"0/3", "4/3", "1/0", "x", "", "1/", "/3", "1/3/4", "-1/3", "1.0/3",
                          "1/99999999999999999999"}) {
    EXPECT_FALSE(stress::parse_shard(bad).has_value()) << bad;
  }
  const auto s = stress::parse_shard("3/3");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->index, 3u);
  EXPECT_EQ(s->count, 3u);
  EXPECT_EQ(s->text(), "3/3");
}

// The shards of a campaign together do each run once, in increasing order within each shard.
TEST(Shard, UnionIsTheWholeCampaign) {
  for (unsigned long long n = 1; n <= 5; ++n) {
    // Starting at 0 covers campaigns with fewer runs than shards, where some shards have nothing
    // to do.
    for (unsigned long long runs = 0; runs <= 17; ++runs) {
      std::vector<unsigned long long> done;
      for (unsigned long long i = 1; i <= n; ++i) {
        const stress::shard s{i, n};
        for (unsigned long long j = 0; j < s.runs_of(runs); ++j) {
          // Shard i of n takes the runs i, i + n, i + 2n and so on: with n = 3 and 7 runs, shard 1
          // does 1, 4, 7, shard 2 does 2, 5 and shard 3 does 3, 6. The last shard has remainder 0,
          // so i is reduced as well.
          EXPECT_EQ(s.run(j) % n, i % n);
          if (j > 0) {
            EXPECT_GT(s.run(j), s.run(j - 1));
          }
          done.push_back(s.run(j));
        }
      }
      // The runs were gathered shard by shard. Once sorted, a missing run and a doubled one both
      // differ from 1..runs.
      std::sort(done.begin(), done.end());
      std::vector<unsigned long long> whole(runs);
      for (unsigned long long r = 0; r < runs; ++r) whole[r] = r + 1;
      EXPECT_EQ(done, whole) << n << " shards, " << runs << " runs";
    }
  }
}

}  // namespace
