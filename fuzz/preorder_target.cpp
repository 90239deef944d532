// Fuzzes one preorder program (compiled into this target with -Dmain=program_main). For every
// input the word is its first whitespace-delimited token, and:
//   - nothing crashes, leaks or trips a sanitizer; the status is 0;
//   - the answer line is a rearrangement of the word's bytes and a newline (preorder_greedy), or
//     equals a model of the preorder rule on every word (preorder_brute);
//   - on an admissible word (every byte below 0x7B), the answer equals the model.
// The model computes the smallest string of every interval once, from the shorter ones.
// PREORDER_PROGRAM names the program; PREORDER_MAX_LENGTH bounds the words tried.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/in_process.h"

namespace {

// The smallest string that the preorder rule forms from `word`: some byte first, then the
// answer for the part to its left, then for the part to its right; strings compare by unsigned
// byte value, and an interval starts from "{" as its best string.
std::string model(const std::string& word) {
  const int n = static_cast<int>(word.size());
  // best[start][length]
  std::vector<std::vector<std::string>> best(n + 1, std::vector<std::string>(n + 1));
  for (int length = 1; length <= n; ++length) {
    for (int start = 0; start + length <= n; ++start) {
      std::string smallest = "{";
      for (int i = start; i < start + length; ++i) {
        const std::string candidate =
            word[i] + best[start][i - start] + best[i + 1][start + length - i - 1];
        if (candidate < smallest) smallest = candidate;
      }
      best[start][length] = smallest;
    }
  }
  return best[0][n];
}

std::string first_token(const std::string& input) {
  std::size_t start = 0;
  while (start < input.size() && fuzz::is_space(static_cast<unsigned char>(input[start]))) ++start;
  std::size_t end = start;
  while (end < input.size() && !fuzz::is_space(static_cast<unsigned char>(input[end]))) ++end;
  return input.substr(start, end - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string word = first_token(input);
  if (word.size() > PREORDER_MAX_LENGTH) return -1;
  const fuzz::run_result result = fuzz::run_captured(input);
  fuzz::require(result.status == 0 && result.message.empty(), "every word is answered", input,
                result);
  fuzz::require(!result.out.empty() && result.out.back() == '\n', "the answer ends the line", input,
                result);
  const std::string answer = result.out.substr(0, result.out.size() - 1);
  const bool admissible = std::all_of(word.begin(), word.end(),
                                      [](char c) { return static_cast<unsigned char>(c) < 0x7B; });
#ifdef PREORDER_BRUTE
  fuzz::require(answer == model(word), "the answer equals the model", input, result);
#else
  std::string sorted_word = word;
  std::string sorted_answer = answer;
  std::sort(sorted_word.begin(), sorted_word.end());
  std::sort(sorted_answer.begin(), sorted_answer.end());
  fuzz::require(sorted_answer == sorted_word, "the answer rearranges the word", input, result);
  if (admissible && word.size() <= 48) {
    fuzz::require(answer == model(word), "on an admissible word the answer equals the model", input,
                  result);
  }
#endif
  (void)admissible;
  return 0;
}
