// preorder_greedy with the plain scan in place of the table of minima, for timing only: every
// pass of make_ans scans its whole interval for the rightmost smallest byte, so a rising,
// falling or constant word of n bytes costs n(n + 1)/2 byte visits. The scan starts from the
// largest byte, 0x7F, which makes it select 0x7C..0x7F as well; a start from "{" would leave an
// interval of only those bytes without a position. On every other word both starts agree.

#include <string>
#include <vector>

#include "common/run_program.h"
#include "preorder/frame.h"

void make_ans(const std::string& word, std::vector<char>& answer, int start, int end) {
  while (start < end) {
    signed char m = 0x7f;
    int p = start;
    for (int i = start; i < end; ++i) {
      const signed char c = static_cast<signed char>(word[i]);
      if (c <= m) {  // an equal byte moves the position to the right
        m = c;
        p = i;
      }
    }
    answer.push_back(static_cast<char>(m));
    if (start + 1 == end) return;
    make_ans(word, answer, start, p);
    start = p + 1;
  }
}

void solver() {
  const std::string word = read_word();
  std::vector<char> answer;
  make_ans(word, answer, 0, static_cast<int>(word.size()));
  for (const char c : answer) std::cout << c;
}

int main() {
  return common::run_program("preorder_greedy_scan", preorder_main);
}
