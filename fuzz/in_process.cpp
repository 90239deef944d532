// The fuzz targets' stand-in for common::run_program: the work runs on the current thread and
// an input_error becomes status 1 with its message kept; everything else (a crash, an
// allocation failure, a sanitizer report) ends the process, which is a finding.

#include "fuzz/in_process.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "common/run_program.h"
#include "tools/text/quoted.h"

namespace fuzz {
namespace {
std::string message;
}

run_result run_captured(const std::string& input) {
  static const bool decoupled = std::ios::sync_with_stdio(false) || true;
  (void)decoupled;
  std::stringbuf in(input, std::ios::in);
  std::stringbuf out(std::ios::out);
  std::streambuf* const old_in = std::cin.rdbuf(&in);
  std::streambuf* const old_out = std::cout.rdbuf(&out);
  std::cin.exceptions(std::ios::goodbit);
  message.clear();
  run_result result;
  result.status = program_main();
  std::cout.flush();
  std::cin.rdbuf(old_in);
  std::cout.rdbuf(old_out);
  result.out = out.str();
  result.message = message;
  return result;
}

void require(bool holds, const char* what, const std::string& input, const run_result& result) {
  if (holds) return;
  std::fprintf(stderr,
               "fuzz: does not hold: %s\n  input %s\n  status %d\n  output %s\n  message %s\n",
               what, text::quoted(input).c_str(), result.status, text::quoted(result.out).c_str(),
               text::quoted(result.message).c_str());
  std::abort();
}

}  // namespace fuzz

namespace common {

int run_program(const char* program, int (*work)()) {
  try {
    return work();
  } catch (const input_error& e) {
    fuzz::message = std::string(program) + ": " + e.what();
    return 1;
  }
}

}  // namespace common
