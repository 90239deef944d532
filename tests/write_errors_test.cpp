// Every program checks that its answer was written: a full device or a closed standard output
// gives one line on standard error and status 1 instead of silence and status 0. A reader of a
// pipe that has gone away still ends the program by SIGPIPE.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/process.h"

namespace {

using testing_support::process_options;
using testing_support::process_result;
using testing_support::program_path;
using testing_support::temp_file;

struct program_case {
  const char* program;
  const char* input;
};

const program_case programs[] = {
    {"tree_count_pairs", "4 3\n1 1 1\n"}, {"tree_count_bounded", "4 3\n1 1 1\n"},
    {"tree_count_brute", "4 3\n1 1 1\n"}, {"tree_count_mont", "4 3\n1 1 1\n"},
    {"preorder_brute", "banana\n"},       {"preorder_greedy", "banana\n"},
};

void PrintTo(const program_case& p, std::ostream* os) {
  *os << p.program;
}

// Runs `program` on `input` with standard output on `out_fd`, or closed when it is negative.
process_result run_with_output_fd(const std::string& program, const std::string& input,
                                  int out_fd) {
  temp_file in(input);
  temp_file err;
  const std::string path = program_path(program);
  const pid_t child = fork();
  if (child == 0) {
    const int in_fd = open(in.path().c_str(), O_RDONLY);
    const int err_fd = open(err.path().c_str(), O_WRONLY | O_TRUNC);
    if (in_fd < 0 || err_fd < 0) _exit(127);
    dup2(in_fd, STDIN_FILENO);
    dup2(err_fd, STDERR_FILENO);
    if (out_fd < 0) {
      close(STDOUT_FILENO);
    } else {
      dup2(out_fd, STDOUT_FILENO);
    }
    signal(SIGPIPE, SIG_DFL);
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const int status = testing_support::wait_bounded(child);
  process_result result;
  result.err = err.read();
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

class WriteErrors : public ::testing::TestWithParam<program_case> {};

TEST_P(WriteErrors, FullDeviceIsReported) {
  const program_case& p = GetParam();
  process_options to_full;
  to_full.stdout_path = "/dev/full";
  const auto result = testing_support::run_program(p.program, p.input, to_full);
  EXPECT_EQ(result.err,
            std::string(p.program) + ": cannot write the answer: No space left on device\n");
  EXPECT_EQ(result.exit_code, 1);
}

TEST_P(WriteErrors, ClosedOutputIsReported) {
  const program_case& p = GetParam();
  const auto result = run_with_output_fd(p.program, p.input, -1);
  EXPECT_EQ(result.err,
            std::string(p.program) + ": cannot write the answer: Bad file descriptor\n");
  EXPECT_EQ(result.exit_code, 1);
}

TEST_P(WriteErrors, ReaderGoneEndsBySigpipe) {
  const program_case& p = GetParam();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const auto result = run_with_output_fd(p.program, p.input, ends[1]);
  close(ends[1]);
  EXPECT_EQ(result.signal, SIGPIPE);
  EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, WriteErrors, ::testing::ValuesIn(programs),
                         [](const auto& info) { return std::string(info.param.program); });

// An answer larger than the output buffer fails while the work still runs; the check at the
// end still reports it, with its cause.
TEST(WriteErrorsOfLongAnswers, AreReportedWithTheirCause) {
  process_options to_full;
  to_full.stdout_path = "/dev/full";
  const auto result =
      testing_support::run_program("preorder_greedy", std::string(1 << 20, 'q') + "\n", to_full);
  EXPECT_EQ(result.err, "preorder_greedy: cannot write the answer: No space left on device\n");
  EXPECT_EQ(result.exit_code, 1);
}

}  // namespace
