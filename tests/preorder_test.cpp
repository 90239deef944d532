// The preorder programs as processes: the input format and worked examples of both, the number
// of calls preorder_brute makes, their agreement on every short admissible word and on random
// ones, preorder_greedy against a quadratic model of its scan on random words of all bytes, and
// very deep recursion.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/process.h"
#include "tools/instances/instances.h"

namespace {

using namespace std::string_literals;
using testing_support::process_options;
using testing_support::run_program;

const std::string brute = "preorder_brute";
const std::string greedy = "preorder_greedy";

#ifdef SANITIZE_BUILD
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// The answer line of `program` on `word`, without its newline, checking for a normal end.
std::string answer_of(const std::string& program, const std::string& word) {
  const auto result = run_program(program, word);
  EXPECT_EQ(result.err, "") << program << " on \"" << word << "\"";
  EXPECT_EQ(result.exit_code, 0) << program << " on \"" << word << "\"";
  EXPECT_TRUE(!result.out.empty() && result.out.back() == '\n') << program << " on " << word;
  return result.out.substr(0, result.out.empty() ? 0 : result.out.size() - 1);
}

struct example {
  const char* name;
  std::string input;
  std::string brute_answer;
  std::string greedy_answer;  // the same as brute_answer wherever the word is admissible
};

const example examples[] = {
    // The input format.
    {"empty input", "", "", ""},
    {"whitespace only", " \t\n\v\f\r", "", ""},
    {"only the first token counts", "  ba  cd\n", "ab", "ab"},
    {"no newline at the end", "cab", "acb", "acb"},
    {"NUL belongs to the word", "b\0a"s, "\0ba"s, "\0ba"s},
    {"0x1C and 0x85 are not whitespace", "\x1c\x85\xa0", "\x1c{", "\x85\x1c\xa0"},
    // Admissible words: both agree.
    {"a", "a", "a", "a"},
    {"ba", "ba", "ab", "ab"},
    {"baa", "baa", "aab", "aab"},
    {"bab", "bab", "abb", "abb"},
    {"cab", "cab", "acb", "acb"},
    {"bca", "bca", "abc", "abc"},
    {"abab", "abab", "aabb", "aabb"},
    {"zyx", "zyx", "xyz", "xyz"},
    {"dcba", "dcba", "abcd", "abcd"},
    {"banana", "banana", "aaabnn", "aaabnn"},
    {"abracadabra", "abracadabra", "aaaaabrcdbr", "aaaaabrcdbr"},
    {"mississippi", "mississippi", "iiiimsssspp", "iiiimsssspp"},
    {"byte order, not letter order", "Ba", "Ba", "Ba"},
    {"digits before letters", "a1", "1a", "1a"},
    // Bytes from "{" up: preorder_brute never goes below its start "{"; preorder_greedy orders
    // them as signed bytes, 0x80..0xFF first.
    {"{", "{", "{", "{"},
    {"{{", "{{", "{", "{{"},
    {"}}", "}}", "{", "}}"},
    {"a|", "a|", "a{", "a|"},
    {"{a", "{a", "a{", "a{"},
    {"}a}", "}a}", "a{{", "a}}"},
    {"a 0x80", "a\x80", "a{",
     "\x80"
     "a"},
    {"0xFF", "\xff", "{", "\xff"},
    {"0xFF 0x80", "\xff\x80", "{", "\x80\xff"},
    // 0x7C..0x7F: ordinary bytes to preorder_greedy, in the same order.
    {"|", "|", "{", "|"},
    {"}a", "}a", "a{", "a}"},
    {"~}|", "~}|", "{", "|}~"},
    {"|}|", "|}|", "{", "||}"},
    {"DEL", "\x7f", "{", "\x7f"},
    {"all of 0x7A..0x80", "z{|}~\x7f\x80", "z{", "\x80z{|}~\x7f"},
};

TEST(Preorder, Examples) {
  for (const example& e : examples) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(answer_of(brute, e.input), e.brute_answer);
    EXPECT_EQ(answer_of(greedy, e.input), e.greedy_answer);
  }
}

TEST(Preorder, EveryWhitespaceByteEndsTheWord) {
  for (const char space : " \t\n\v\f\r"s) {
    SCOPED_TRACE(static_cast<int>(space));
    const std::string input = space + "ba"s + space + "c"s + space;
    EXPECT_EQ(answer_of(brute, input), "ab");
    EXPECT_EQ(answer_of(greedy, input), "ab");
  }
}

TEST(Preorder, UnreadableInputIsReported) {
  for (const std::string& program : {brute, greedy}) {
    const auto result = testing_support::run_program_on_file(program, "/tmp");  // a directory
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, program + ": cannot read standard input: Is a directory\n");
    EXPECT_EQ(result.exit_code, 1);
  }
}

// A word of n bytes makes 3^n calls of make_ans, whatever its bytes.
TEST(PreorderBrute, MakesThreeToTheNCalls) {
  const struct {
    std::string word;
    const char* answer;
    const char* calls;
  } cases[] = {
      {"", "", "1\n"},         {"a", "a", "3\n"},
      {"ba", "ab", "9\n"},     {"edcba", "abcde", "243\n"},
      {"{{{{{", "{", "243\n"}, {"abracada", "aaaabrcd", "6561\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const auto result = run_program("preorder_brute_counting", c.word);
    EXPECT_EQ(result.out, c.answer + "\n"s);
    EXPECT_EQ(result.err, c.calls);
    EXPECT_EQ(result.exit_code, 0);
  }
}

// Both programs agree on every word over a, b and c of the parameter's length (up to 6 in the
// sanitizer build, and one word in seven of length 7).
class PreorderEveryWord : public ::testing::TestWithParam<int> {};

TEST_P(PreorderEveryWord, BothAgree) {
  const int length = GetParam();
  const int stride = sanitized && length == 7 ? 7 : 1;
  int count = 1;
  for (int i = 0; i < length; ++i) count *= 3;
  for (int code = 0; code < count; code += stride) {
    std::string word;
    for (int rest = code, i = 0; i < length; ++i, rest /= 3)
      word += static_cast<char>('a' + rest % 3);
    const std::string answer = answer_of(brute, word);
    ASSERT_EQ(answer_of(greedy, word), answer) << word;
    std::string sorted_answer = answer;
    std::sort(sorted_answer.begin(), sorted_answer.end());
    std::sort(word.begin(), word.end());
    ASSERT_EQ(sorted_answer, word) << "not a rearrangement of the word";
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, PreorderEveryWord, ::testing::Range(0, 8));

// A word of `length` bytes drawn from `bytes`.
std::string random_word(const std::string& bytes, int length, std::mt19937_64& rng) {
  std::string word(length, '\0');
  for (char& c : word) c = bytes[instances::uniform(rng, 0, bytes.size() - 1)];
  return word;
}

// A few distinct bytes of `bytes`, for words with many repeated bytes.
std::string few_of(const std::string& bytes, std::mt19937_64& rng) {
  std::string some;
  const int count = static_cast<int>(instances::uniform(rng, 1, 4));
  for (int i = 0; i < count; ++i) some += bytes[instances::uniform(rng, 0, bytes.size() - 1)];
  return some;
}

TEST(Preorder, BothAgreeOnRandomAdmissibleWords) {
  std::mt19937_64 rng(7);
  const std::string admissible = instances::alphabet_bytes(instances::alphabet::admissible);
  const std::string alphabets[] = {admissible, "ab", "abcd", "0123456789"};
  const int rounds = sanitized ? 60 : 300;
  for (int round = 0; round < rounds; ++round) {
    const std::string& bytes = alphabets[round % 4];
    const std::string from = round % 8 == 0 ? few_of(admissible, rng) : bytes;
    const std::string word =
        random_word(from, static_cast<int>(instances::uniform(rng, 1, 10)), rng);
    ASSERT_EQ(answer_of(greedy, word), answer_of(brute, word)) << word;
  }
}

// The rule preorder_greedy follows, scanned literally: in every interval, starting from the
// minimum `first`, a byte that is smaller (as a signed byte) than the minimum so far or equal
// to it becomes the minimum and its position the chosen one. The minimum is appended, then the
// part left of the chosen position is answered, then the part right of it.
void literal_scan(const std::string& word, signed char first, int start, int end,
                  std::string& answer) {
  while (start < end) {
    signed char m = first;
    int p = -1;
    for (int i = start; i < end; ++i) {
      const signed char c = static_cast<signed char>(word[i]);
      if (c <= m) {  // an equal byte moves the position to the right
        m = c;
        p = i;
      }
    }
    ASSERT_GE(p, start) << "the scan selects no byte";
    answer += static_cast<char>(m);
    if (start + 1 == end) return;
    literal_scan(word, first, start, p, answer);
    start = p + 1;
  }
}

std::string scan_answer(const std::string& word, signed char first) {
  std::string answer;
  literal_scan(word, first, 0, static_cast<int>(word.size()), answer);
  return answer;
}

// Random words of 0 to 2000 bytes from `bytes`: as drawn, from a few of the bytes only, sorted
// either way by unsigned value, or one byte repeated.
std::vector<std::string> random_words(const std::string& bytes, int count, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(instances::uniform(rng, 0, i % 3 == 0 ? 50 : 2000));
    std::string word = random_word(i % 5 == 1 ? few_of(bytes, rng) : bytes, length, rng);
    const auto by_byte = [](char a, char b) {
      return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
    };
    if (i % 5 == 2) std::sort(word.begin(), word.end(), by_byte);
    if (i % 5 == 3) std::sort(word.rbegin(), word.rend(), by_byte);
    if (i % 5 == 4) std::fill(word.begin(), word.end(), word.empty() ? 'a' : word[0]);
    words.push_back(word);
  }
  return words;
}

// Every byte but the six whitespace bytes, and without 0x7C..0x7F when `odd_four` is false.
std::string usable_bytes(bool odd_four) {
  std::string bytes = instances::alphabet_bytes(instances::alphabet::bytes);
  const auto in_odd_four = [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x7c && u <= 0x7f;
  };
  if (!odd_four) std::erase_if(bytes, in_odd_four);
  return bytes;
}

TEST(PreorderGreedy, MatchesTheLiteralScan) {
  for (const std::string& word : random_words(usable_bytes(false), sanitized ? 60 : 400, 11)) {
    ASSERT_EQ(answer_of(greedy, word), scan_answer(word, '{')) << "length " << word.size();
  }
}

// With 0x7C..0x7F the answer is the scan started from the largest byte, 0x7F, instead of "{":
// the smallest byte of every interval at its rightmost occurrence.
TEST(PreorderGreedy, OrdersBytesFrom0x7CTo0x7FLikeTheOthers) {
  for (const std::string& word : random_words(usable_bytes(true), sanitized ? 30 : 200, 13)) {
    ASSERT_EQ(answer_of(greedy, word), scan_answer(word, 0x7f)) << "length " << word.size();
  }
}

// Words whose bytes never fall (by signed value) give themselves; words that never rise give
// their bytes in reverse. A constant or falling word nests its left parts as deep as it is long.
TEST(PreorderGreedy, LongMonotoneWords) {
  const int length = sanitized ? 1'000'000 : 10'000'000;
  std::mt19937_64 rng(5);
  std::string rising = random_word(usable_bytes(true), length / 10, rng);
  std::sort(rising.begin(), rising.end(), [](char a, char b) {
    return static_cast<signed char>(a) < static_cast<signed char>(b);
  });
  const std::string falling(rising.rbegin(), rising.rend());
  EXPECT_EQ(answer_of(greedy, rising), rising);
  EXPECT_EQ(answer_of(greedy, falling), rising);
  const std::string constant(length, 'q');
  EXPECT_EQ(answer_of(greedy, constant), constant);
}

#ifndef SANITIZE_BUILD
// (Limits of the address space do not fit the address sanitizer's shadow memory.)

// A word too large for the memory ends the run with a message, not an answer for part of it.
TEST(Preorder, OutOfMemoryWhileReadingIsReported) {
  const std::string word(150'000'000, 'w');
  process_options limited;
  limited.address_space_limit = 512ull << 20;  // 256 MiB of it for the stack
  for (const std::string& program : {brute, greedy}) {
    const auto result = run_program(program, word, limited);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, program + ": out of memory: the instance is too large to hold\n");
    EXPECT_EQ(result.exit_code, 1);
  }
}

TEST(PreorderGreedy, ExhaustedStackIsReported) {
  process_options limited;
  limited.address_space_limit = 2ull << 30;  // a stack of 512 MiB
  const auto result = run_program(greedy, std::string(10'000'000, 'q'), limited);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            greedy + ": stack exhausted: the recursion is deeper than the memory allows\n");
  EXPECT_EQ(result.exit_code, 1);
}
#endif

}  // namespace
