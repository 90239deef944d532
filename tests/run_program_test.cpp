// The runner in-process: whatever the work throws ends in one line on standard error and status
// 1, and nothing escapes run_program.

#include "common/run_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <string>

#include "tests/process.h"

namespace {

// Runs `work` with standard error sent to a file; returns the status and sets `err`.
int run_with_captured_error(int (*work)(), std::string& err) {
  testing_support::temp_file file;
  const int saved = dup(STDERR_FILENO);
  FILE* sink = std::fopen(file.path().c_str(), "w");
  dup2(fileno(sink), STDERR_FILENO);
  const int status = common::run_program("runner", work);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::fclose(sink);
  err = file.read();
  return status;
}

struct thrown {
  const char* name;
  int (*work)();
  const char* line;
};

const thrown cases[] = {
    {"input error", []() -> int { throw common::input_error("n is missing"); },
     "runner: n is missing\n"},
    {"allocation failure", []() -> int { throw std::bad_alloc(); },
     "runner: out of memory: the instance is too large to hold\n"},
    {"other exception", []() -> int { throw std::runtime_error("two\nlines"); },
     "runner: unexpected failure: two lines\n"},
    {"not an exception", []() -> int { throw 42; },
     "runner: unexpected failure: an exception of unknown type\n"},
};

TEST(RunProgram, WhateverTheWorkThrowsEndsInOneLine) {
  for (const thrown& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    EXPECT_EQ(run_with_captured_error(c.work, err), 1);
    EXPECT_EQ(err, c.line);
  }
}

TEST(RunProgram, LongMessageIsCutAndKeepsItsNewline) {
  std::string err;
  EXPECT_EQ(run_with_captured_error(
                []() -> int { throw common::input_error(std::string(5000, 'x')); }, err),
            1);
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.rfind("runner: xxx", 0), 0u);
  EXPECT_EQ(err.back(), '\n');
  EXPECT_LT(err.size(), 1000u);
}

}  // namespace
