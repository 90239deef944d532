// The cherry counters as processes: the instance format, worked examples, malformed input,
// agreement with an exhaustive count on many random trees, and very deep trees.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/process.h"
#include "tests/tree_model.h"
#include "tools/instances/instances.h"

namespace {

using instances::tree_shape;
using testing_support::process_options;
using testing_support::run_program;

constexpr unsigned long long mod = 1000000007;

// A program that counts sets of disjoint cherries: its name; the K that makes it count cherries,
// written into every instance (none when it ignores K, and the tests vary K); and whether its
// work at a vertex grows with the cube of the number of children, which keeps the vertices of
// many children in its instances fewer.
struct cherry_counter {
  cherry_counter(const char* program, std::optional<int> k = std::nullopt, bool cubic = false)
      : name(program), fixed_k(k), cubic(cubic) {}
  std::string name;
  std::optional<int> fixed_k;
  bool cubic;
};

// Names the program in the test output.
void PrintTo(const cherry_counter& counter, std::ostream* out) {
  *out << counter.name;
}

constexpr std::nullopt_t any_k = std::nullopt;
constexpr bool cubic = true;

const std::vector<cherry_counter> cherry_counters = {
    "tree_count_pairs",
    {"tree_count_brute", any_k, cubic},
    {"tree_count_bounded", 3},  // stars of 2 to K - 1 children
    "tree_count_mont",
};

// `input` with its second integer, K, replaced by `k`; the layout is kept.
std::string with_k(const std::string& input, int k) {
  const char* space = " \t\n\v\f\r";
  const std::size_t begin = input.find_first_not_of(space, input.find_first_of(space));
  if (begin == std::string::npos) return input;
  const std::size_t end = std::min(input.find_first_of(space, begin), input.size());
  return input.substr(0, begin) + std::to_string(k) + input.substr(end);
}

class CherryCounter : public ::testing::TestWithParam<cherry_counter> {
 protected:
  const std::string& program() const { return GetParam().name; }
  bool cubic() const { return GetParam().cubic; }
  // The K to write into an instance: the program's own, else `k`.
  long long k_for(long long k) const { return GetParam().fixed_k.value_or(k); }
  // `input` with the program's own K, if it needs one.
  std::string instance(const std::string& input) const {
    const auto& fixed_k = GetParam().fixed_k;
    return fixed_k ? with_k(input, *fixed_k) : input;
  }

  void expect_answer(const std::string& input, const std::string& answer) {
    const auto result = run_program(program(), input);
    EXPECT_EQ(result.out, answer + "\n") << "input: " << input;
    EXPECT_EQ(result.err, "") << "input: " << input;
    EXPECT_EQ(result.exit_code, 0) << "input: " << input;
  }

  // A run that ended with the one line "<program>: <message>" and status 1, and no answer.
  void expect_rejected(const testing_support::process_result& result, const std::string& message) {
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, program() + ": " + message + "\n");
    EXPECT_EQ(result.exit_code, 1);
  }
};

struct example {
  const char* name;
  const char* input;
  const char* answer;
};

const example cherry_examples[] = {
    {"single vertex", "1 3\n", "1"},
    {"single vertex, K ignored", "1 -7", "1"},
    {"two vertices", "2 3\n1\n", "1"},
    {"path", "6 3\n1 2 3 4 5\n", "1"},
    {"root with three leaves", "4 3\n1 1 1\n", "4"},
    {"root with four leaves", "5 3\n1 1 1 1\n", "7"},
    {"root with four leaves, K ignored", "5 1000000\n1 1 1 1\n", "7"},
    {"complete binary tree of 7", "7 3\n1 1 2 2 3 3\n", "5"},
    {"five vertices", "5 3\n1 1 2 2\n", "3"},
    {"one child with two leaves", "4 3\n1 2 2\n", "2"},
    {"all on one line", "7 3 1 1 2 2 3 3", "5"},
    {"one integer per line, tabs and CRs", "7\r\n3\n1\n1\n\t2\n2\n3\n3\n", "5"},
    {"child numbered below its parent", "3 3\n3 1\n", "1"},
    {"parent above its children", "4 3\n4 4 1\n", "2"},
    {"integers after the last parent ignored", "4 3\n1 1 1 9 9 x\n", "4"},
    {"a cycle below the root is not reached", "5 3\n1 1 5 4\n", "2"},
    {"root with many leaves", nullptr, nullptr},  // 2000 leaves, 300 for a cubic counter
};

TEST_P(CherryCounter, WorkedExamples) {
  for (const example& e : cherry_examples) {
    SCOPED_TRACE(e.name);
    if (e.input != nullptr) {
      expect_answer(instance(e.input), e.answer);
    } else {
      const long long leaves = cubic() ? 300 : 2000;
      std::mt19937_64 rng(1);
      expect_answer(
          instances::tree_text(instances::make_tree(tree_shape::star, leaves + 1, rng), 3),
          std::to_string(1 + leaves * (leaves - 1) / 2));
    }
  }
}

struct malformed {
  const char* input;
  const char* message;  // after "<program>: "
};

// Run as written by every program, K included: a malformed K is rejected alike by the programs
// that use K and those that ignore it.
const malformed malformed_inputs[] = {
    {"", "input ends before n"},
    {"  \n\t", "input ends before n"},
    {"3", "input ends before K"},
    {"3 3 1", "input ends before parent of vertex 3"},
    {"0 3", "n is 0, but a tree has at least 1 vertex"},
    {"-4 3 1", "n is -4, but a tree has at least 1 vertex"},
    {"7 3 1 1 2 9 3 3", "parent of vertex 5 is 9, outside 1..7"},
    {"3 3 0 1", "parent of vertex 2 is 0, outside 1..3"},
    {"3 3 1 -1", "parent of vertex 3 is -1, outside 1..3"},
    {"x 3", "n is not an integer: \"x\""},
    {"3 3 1 2a", "parent of vertex 3 is not an integer: \"2a\""},
    {"3 K 1 1", "K is not an integer: \"K\""},
    {"3 3 1 -", "parent of vertex 3 is not an integer: \"-\""},
    {"3 3 1 0x2", "parent of vertex 3 is not an integer: \"0x2\""},
    {"3 3 1 \x01\xff", "parent of vertex 3 is not an integer: \"\\x01\\xFF\""},
    {"3 3 1 1.5", "parent of vertex 3 is not an integer: \"1.5\""},
    {"2147483648 3", "n is outside the signed 32-bit range"},
    {"3 -2147483649 1 1", "K is outside the signed 32-bit range"},
    {"3 3 1 99999999999999999999999", "parent of vertex 3 is outside the signed 32-bit range"},
};

TEST_P(CherryCounter, MalformedInputIsRejected) {
  for (const malformed& m : malformed_inputs) {
    SCOPED_TRACE(m.input);
    const auto result = run_program(program(), m.input);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, program() + ": " + m.message + "\n");
    EXPECT_EQ(result.exit_code, 1);
  }
}

// The token of a bad integer as it stands in the input, with what the extraction had already
// taken of it (a sign, leading zeros, digits) before it stopped.
const malformed shown_tokens[] = {
    {"3 3 1 -x", "parent of vertex 3 is not an integer: \"-x\""},
    {"3 3 1 +5a\n", "parent of vertex 3 is not an integer: \"+5a\""},
    {"3 3 1 007a 1", "parent of vertex 3 is not an integer: \"007a\""},
    {"3 3 1 +", "parent of vertex 3 is not an integer: \"+\""},
    {"3 3 1 - 1", "parent of vertex 3 is not an integer: \"-\""},
    {"3 3 1 99999999999x", "parent of vertex 3 is not an integer: \"99999999999x\""},
    {"-x 3", "n is not an integer: \"-x\""},
    {"3 -0000000000000000000000000000009x 1 1",
     "K is not an integer: \"-00000000000000000000000...\""},
    // 24 bytes are shown whole; of a longer token the first 24 and "...".
    {"3 3 1 abcdefghijklmnopqrstuvwx",
     "parent of vertex 3 is not an integer: \"abcdefghijklmnopqrstuvwx\""},
    {"3 3 1 abcdefghijklmnopqrstuvwxy 1",
     "parent of vertex 3 is not an integer: \"abcdefghijklmnopqrstuvwx...\""},
    {"3 3 1 12345678901234567890123x",
     "parent of vertex 3 is not an integer: \"12345678901234567890123x\""},
};

TEST_P(CherryCounter, BadTokenIsShownAsItWas) {
  for (const malformed& m : shown_tokens) {
    SCOPED_TRACE(m.input);
    expect_rejected(run_program(program(), m.input), m.message);
  }
}

// Where the stream buffer of a program refills (every 4 KiB or 8 KiB of a file), the part of a
// token taken before the refill is read again from the file: the quote is the same as anywhere
// else, its first bytes and no more, however far back the token begins.
TEST_P(CherryCounter, BadTokenAcrossABufferRefillIsShownWhole) {
  const struct {
    std::string token;
    std::string shown;
    std::size_t step;  // between the places of the token tried
  } tokens[] = {{"+000000000000012x", "+000000000000012x", 1},
                {std::string(100, '7') + "x", std::string(24, '7') + "...", 9}};
  for (const auto& t : tokens) {
    for (std::size_t boundary : {4096, 8191, 8192}) {
      for (std::size_t start = boundary - t.token.size(); start <= boundary + 1; start += t.step) {
        const std::string input = "3 3 1" + std::string(start - 5, ' ') + t.token + "\n";
        SCOPED_TRACE(start);
        const auto result = run_program(program(), input);
        ASSERT_EQ(result.err,
                  program() + ": parent of vertex 3 is not an integer: \"" + t.shown + "\"\n");
      }
    }
  }
}

// Through a pipe as from a file, the quote holds bytes of the program's own input only, and
// "..." only where bytes of the token are left out. A token that began before a later read of a
// pipe cannot be known: no quote then, never a guess. "$0" is the program.
TEST_P(CherryCounter, BadTokenIsQuotedFromTheProgramsOwnInput) {
  const testing_support::temp_file file("12345x 3\n");
  const struct {
    std::string script;
    std::string message;
  } cases[] = {
      {"printf 'x 3' | \"$0\"", "n is not an integer: \"x\""},
      // The end of the input empties the buffer: the sign alone before it is not known.
      {"printf '2 3 +' | \"$0\"", "parent of vertex 2 is not an integer"},
      {"printf '3 -5a 1 1' | \"$0\"", "K is not an integer: \"-5a\""},
      {"printf '3 3 1 %s 1' abcdefghijklmnopqrstuvwxyz | \"$0\"",
       "parent of vertex 3 is not an integer: \"abcdefghijklmnopqrstuvwx...\""},
      {"\"$0\" < " + file.path(), "n is not an integer: \"12345x\""},
      {"{ dd bs=1 count=3 2> /dev/null > /dev/null; exec \"$0\"; } < " + file.path(),
       "n is not an integer: \"45x\""},
      {"{ printf '3 123'; sleep 0.5; printf '45x 1 1'; } | \"$0\"", "K is not an integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    expect_rejected(testing_support::run_path(
                        "/bin/sh", {"-c", c.script, testing_support::program_path(program())}),
                    c.message);
  }
}

// A read that fails is not the end of the input: the cause is named.
TEST_P(CherryCounter, ReadErrorIsReportedWithItsCause) {
  expect_rejected(testing_support::run_program_on_file(program(), "/"),
                  "cannot read standard input: Is a directory");
  process_options closed;
  closed.close_stdin = true;
  expect_rejected(run_program(program(), "4 3 1 1 1", closed),
                  "cannot read standard input: Bad file descriptor");
}

TEST_P(CherryCounter, ExtremeIntegersAreAccepted) {
  expect_answer("1 2147483647", "1");
  expect_answer("1 -2147483648", "1");
  expect_answer("3 3 +1 +1", "2");
}

// Random trees of every shape, small enough for the exhaustive count.
TEST_P(CherryCounter, AgreesWithExhaustiveCountOnRandomTrees) {
  std::mt19937_64 rng(20261220);
  int checked = 0;
  for (int n = 1; n <= 14; ++n) {
    for (tree_shape shape :
         {tree_shape::random, tree_shape::path, tree_shape::star, tree_shape::caterpillar,
          tree_shape::broom, tree_shape::binary, tree_shape::hubs}) {
      for (int round = 0; round < 3; ++round) {
        instances::parent_list parents = instances::make_tree(shape, n, rng);
        if (round > 0) parents = instances::relabel(parents, rng);
        const long long k = k_for(instances::uniform(rng, -5, 10));
        const std::string input = instances::tree_text(parents, k);
        const auto expected = testing_support::count_star_sets(parents, 2) % mod;
        SCOPED_TRACE(input);
        expect_answer(input, std::to_string(expected));
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0);
}

// Parent entries in any order, cycles included: only what the root reaches counts.
TEST_P(CherryCounter, AgreesWithExhaustiveCountOnArbitraryParentEntries) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 150; ++round) {
    const int n = static_cast<int>(instances::uniform(rng, 1, 12));
    instances::parent_list parents(n - 1);
    for (int& p : parents) p = static_cast<int>(instances::uniform(rng, 1, n));
    const std::string input = instances::tree_text(parents, 3);
    SCOPED_TRACE(input);
    expect_answer(input, std::to_string(testing_support::count_star_sets(parents, 2) % mod));
  }
}

TEST_P(CherryCounter, RenumberingKeepsTheAnswer) {
  std::mt19937_64 rng(99);
  for (tree_shape shape : {tree_shape::random, tree_shape::hubs, tree_shape::caterpillar}) {
    const auto parents = instances::make_tree(shape, cubic() ? 300 : 3000, rng);
    const auto first = run_program(program(), instances::tree_text(parents, 3));
    ASSERT_EQ(first.exit_code, 0);
    for (int round = 0; round < 3; ++round) {
      const auto again =
          run_program(program(), instances::tree_text(instances::relabel(parents, rng), 3));
      EXPECT_EQ(again.out, first.out);
    }
  }
}

// A path of ten million vertices recurses ten million levels deep. Under the sanitizers, whose
// frames and shadow memory take several times the space, a million levels prove the same.
TEST_P(CherryCounter, DeepPathGivesItsAnswer) {
#ifdef SANITIZE_BUILD
  const int n = 1'000'000;
#else
  const int n = 10'000'000;
#endif
  std::mt19937_64 rng(1);
  expect_answer(instances::tree_text(instances::make_tree(tree_shape::path, n, rng), 3), "1");
}

#ifndef SANITIZE_BUILD
// (The address sanitizer reports a failed allocation itself, and limits of the address space do
// not fit its shadow memory, so these run in the release build only.)
TEST_P(CherryCounter, OutOfMemoryIsReported) {
  const auto result = run_program(program(), "2000000000 3 1 1 1");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, program() + ": out of memory: the instance is too large to hold\n");
  EXPECT_EQ(result.exit_code, 1);
}

// Under an address-space limit the stack shrinks to a quarter of it.
TEST_P(CherryCounter, DeepPathUnderAnAddressSpaceLimit) {
  std::mt19937_64 rng(1);
  const std::string deep =
      instances::tree_text(instances::make_tree(tree_shape::path, 1'000'000, rng), 3);
  process_options limited;
  limited.address_space_limit = 1ull << 30;
  const auto result = run_program(program(), deep, limited);
  EXPECT_EQ(result.out, "1\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_code, 0);
}

// A vertex count too large to hold is refused by memory while the lists are sized, before any
// parent entry is read: the bad parent here is never seen.
TEST_P(CherryCounter, HugeVertexCountIsRefusedBeforeItsParents) {
  process_options limited;
  limited.address_space_limit = 1ull << 30;
  expect_rejected(run_program(program(), "2147483647 3 1 0", limited),
                  "out of memory: the instance is too large to hold");
}

// Under any address-space limit a run ends with the answer, or with one line and status 1, and
// never by a signal: not when the tables hold all the memory as the failure is reported, nor
// when the stack cannot be as large as without a limit, nor when it cannot be reserved at all.
// The limits run from a few MiB (a quarter of the limit for the stack) through those at which
// the tables of a million vertices fill what is left beside a 256 MiB stack.
TEST_P(CherryCounter, EveryAddressSpaceLimitEndsCleanly) {
  std::mt19937_64 rng(5);
  const std::string input =
      instances::tree_text(instances::make_tree(tree_shape::random, 1'000'000, rng), 3);
  const auto unlimited = run_program(program(), input);
  ASSERT_EQ(unlimited.exit_code, 0);
  for (unsigned long long mib : {8, 16, 48, 80, 112, 280, 290, 300}) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    process_options limited;
    limited.address_space_limit = mib << 20;
    const auto result = run_program(program(), input, limited);
    EXPECT_EQ(result.signal, 0) << result.err;
    if (result.exit_code == 0) {
      EXPECT_EQ(result.out, unlimited.out);
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(result.exit_code, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err.rfind(program() + ": ", 0), 0u) << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
  }
  // A small instance needs little stack and is answered under a small limit.
  process_options small;
  small.address_space_limit = 16ull << 20;
  EXPECT_EQ(run_program(program(), "4 3 1 1 1", small).out, "4\n");
}

TEST_P(CherryCounter, ExhaustedStackIsReported) {
  std::mt19937_64 rng(1);
  const std::string deep =
      instances::tree_text(instances::make_tree(tree_shape::path, 8'000'000, rng), 3);
  process_options limited;
  limited.address_space_limit = 2ull << 30;  // a stack of 512 MiB
  const auto result = run_program(program(), deep, limited);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            program() + ": stack exhausted: the recursion is deeper than the memory allows\n");
  EXPECT_EQ(result.exit_code, 1);
}
#endif

INSTANTIATE_TEST_SUITE_P(Programs, CherryCounter, ::testing::ValuesIn(cherry_counters),
                         [](const auto& info) { return info.param.name; });

}  // namespace
