#pragma once
// What the two preorder programs share: the stream set-up, the word they read and the end of the
// answer line. Each program defines solver(), which reads the word with read_word, computes its
// answer and writes the answer's bytes; preorder_main then ends the line. Standard output is not
// flushed by the programs: the stream object flushes it when the process ends normally.

#include <climits>
#include <iostream>
#include <string>

#include "common/run_program.h"

// Reads the word, computes the smallest preorder string of it and writes that string's bytes.
void solver();

// The first whitespace-delimited token of standard input, taken by the formatted extraction of a
// string with the default settings: leading space, tab, line feed, vertical tab, form feed and
// carriage return are skipped, and the word runs up to the next of them or the end of input. Every
// other byte, NUL included, belongs to the word; nothing after it is read. Input of whitespace
// only gives the empty word.
inline std::string read_word() {
  std::string word;
  // Unchecked, a read error or a failed allocation would only end the word early, and the
  // answer would be computed from part of it.
  std::cin.exceptions(std::ios::badbit);
  try {
    std::cin >> word;
  } catch (const std::ios_base::failure& e) {
    throw common::input_error("cannot read standard input: " + e.code().message());
  }
  std::cin.exceptions(std::ios::goodbit);
  if (word.size() > static_cast<std::size_t>(INT_MAX)) {
    throw common::input_error("the word is longer than " + std::to_string(INT_MAX) + " bytes");
  }
  return word;
}

// The work of both programs, run on the large stack: the streams are decoupled from C stdio and
// from each other, solver writes the answer, and the line ends with a newline.
inline int preorder_main() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  std::cout.tie(nullptr);
  solver();
  std::cout << "\n";
  return 0;
}
