// A planted slow program on words: work L^3, where L is the half of the longest block repeated
// right after itself (a square). A random word has only short ones, and a rising, falling or
// constant one either none or the whole word; a constant word is costly too, so the program
// counts only squares whose block holds two different bytes. Prints L.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

int main() {
  std::string w;
  if (!std::getline(std::cin, w)) return 1;
  std::size_t longest = 0;
  for (std::size_t half = w.size() / 2; half > 0 && longest == 0; --half) {
    for (std::size_t i = 0; i + 2 * half <= w.size(); ++i) {
      const bool mixed = w.find_first_not_of(w[i], i) < i + half;
      if (mixed && w.compare(i, half, w, i + half, half) == 0) {
        longest = half;
        break;
      }
    }
  }
  volatile unsigned long long work = 0;
  for (unsigned long long i = 0; i < longest * longest * longest * 8; ++i) work = work + i;
  std::printf("%zu\n", longest);
  return 0;
}
