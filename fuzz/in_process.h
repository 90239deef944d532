#pragma once
// Runs the main of a program linked into a fuzz target on the current thread, with standard
// input read from a string and standard output written to a string. The program's main is
// compiled under another name (-Dmain=program_main).

#include <string>

int program_main();

namespace fuzz {

struct run_result {
  int status = -1;
  std::string out;
  std::string message;  // the line an input_error would have written, or empty
};

// Runs program_main on `input`. The first call decouples the standard streams from C stdio,
// so that a program that does the same leaves the redirection in place.
run_result run_captured(const std::string& input);

// The whitespace bytes of the default locale, which end a token.
inline bool is_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Fails the run, with the input shown, when `holds` is false: libFuzzer records the input.
void require(bool holds, const char* what, const std::string& input, const run_result& result);

}  // namespace fuzz
