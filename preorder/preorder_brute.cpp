// The lexicographically smallest string that the preorder rule forms from a word, by trying
// every choice: for every interval, every position is taken as the first character in turn, and
// both sub-answers are computed afresh. A word of n bytes makes 3^n calls of make_ans.

#include <string>

#include "common/run_program.h"
#include "preorder/frame.h"

#ifdef PREORDER_BRUTE_COUNT_CALLS  // a test build: reports the number of calls on standard error
long long make_ans_calls = 0;
#endif

// The smallest string for [start, end): the byte at some position i, then the answer for
// [start, i), then the answer for [i + 1, end); strings compare by unsigned byte value, a prefix
// first. The search starts from "{", so an interval whose bytes are all "{" or above gives "{".
std::string make_ans(const std::string& word, int start, int end) {
#ifdef PREORDER_BRUTE_COUNT_CALLS
  ++make_ans_calls;
#endif
  if (start >= end) return std::string();
  std::string best = "{";
  for (int i = start; i < end; ++i) {
    const std::string left = make_ans(word, start, i);
    const std::string right = make_ans(word, i + 1, end);
    std::string candidate(1, word[i]);
    candidate += left;
    candidate += right;
    if (candidate < best) best = candidate;  // a tie keeps the earlier position
  }
  return best;
}

void solver() {
  const std::string word = read_word();
  const std::string answer = make_ans(word, 0, static_cast<int>(word.size()));
  std::cout << answer;
#ifdef PREORDER_BRUTE_COUNT_CALLS
  std::cerr << make_ans_calls << '\n';
#endif
}

int main() {
  return common::run_program("preorder_brute", preorder_main);
}
