// The lexicographically smallest string that the preorder rule forms from a word, built
// directly: every interval starts with its smallest byte at that byte's rightmost occurrence,
// followed by the answer for the part to its left and then the answer for the part to its right.
// Bytes compare as signed values, so 0x80..0xFF come before 0x00..0x7F. The rightmost minimum of
// every interval is looked up in a table built once, so the whole answer takes linear time.

#include <string>
#include <vector>

#include "common/run_program.h"
#include "preorder/frame.h"

// The order of the bytes: as signed 8-bit values.
inline signed char rank(char c) {
  return static_cast<signed char>(c);
}

// The rightmost minimum of every interval the answer is built from. Those intervals are the whole
// word and, for an interval with rightmost minimum p, its parts left and right of p; each one is
// known by its own rightmost minimum.
//   left[p]   the rightmost minimum of the part left of p, or -1 when that part is empty;
//             left[n] is the rightmost minimum of the whole word (-1 when the word is empty)
//   right[p]  the same for the part right of p
struct minima {
  std::vector<int> left;
  std::vector<int> right;
};

// One pass from left to right with a stack of the positions seen so far whose byte is smaller
// than every byte seen after it. A new byte, and a virtual smallest byte at position n, take off
// every position whose byte is not smaller; the last one taken off heads the part left of the new
// position, and the new position heads the part right of the one below it.
minima find_minima(const std::string& word) {
  const int n = static_cast<int>(word.size());
  minima m{std::vector<int>(word.size() + 1, -1), std::vector<int>(word.size(), -1)};
  std::vector<int> stack;
  for (int i = 0; i <= n; ++i) {
    int last = -1;
    while (!stack.empty() && (i == n || rank(word[stack.back()]) >= rank(word[i]))) {
      last = stack.back();
      stack.pop_back();
    }
    m.left[i] = last;
    if (i == n) break;
    if (!stack.empty()) m.right[stack.back()] = i;
    stack.push_back(i);
  }
  return m;
}

// Appends the answer for [start, end) to `answer`: its smallest byte at the rightmost
// occurrence p, then the answer for [start, p) by a nested call, then the answer for
// [p + 1, end) in this same call. [start, end) is the whole word or the part left of end in
// the interval where end was chosen, so its rightmost minimum is m.left[end]. Only left parts
// nest, up to the length of the word deep.
void make_ans(const std::string& word, std::vector<char>& answer, const minima& m, int start,
              int end) {
  int p = m.left[end];
  while (start < end) {
    answer.push_back(word[p]);
    if (start + 1 == end) return;
    make_ans(word, answer, m, start, p);
    start = p + 1;
    p = m.right[p];
  }
}

void solver() {
  const std::string word = read_word();
  std::vector<char> answer;
  make_ans(word, answer, find_minima(word), 0, static_cast<int>(word.size()));
  for (const char c : answer) std::cout << c;
}

int main() {
  return common::run_program("preorder_greedy", preorder_main);
}
