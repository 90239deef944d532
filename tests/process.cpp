/*
 * Runs a program as a child process and turns its end into a process_result, with a start failure
 * thrown as an exception and a timeout recorded as a test failure. Input arrives either as a file
 * opened by path or as a string held in a child_input; both routes meet in run_on_fd, which hands
 * the descriptor to the shared runner. Temporary files and a bounded wait for children that a test
 * started itself stand apart from that path.
 */
#include "tests/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tools/process/child_process.h"

namespace testing_support {
namespace {

// Leaves `fd` open on return and on a throw, so the caller keeps ownership of it.
process_result run_on_fd(const std::string& path, const std::vector<std::string>& args, int fd,
                         const process_options& options) {
  process::child_options child;
  child.args = args;
  child.stdin_fd = fd;
  child.close_stdin = options.close_stdin;
  child.address_space_limit = options.address_space_limit;
  child.stdout_path = options.stdout_path;
  child.timeout_seconds = options.timeout_seconds;
  process::child_result ended = process::run_child(path, child);
  if (!ended.start_error.empty()) throw std::runtime_error(path + ": " + ended.start_error);
  // ADD_FAILURE does not leave the function, so the caller still gets the output kept up to the
  // kill.
  if (ended.timed_out) {
    ADD_FAILURE() << path << " did not end within " << options.timeout_seconds
                  << " s and was killed";
  }
  process_result result;
  result.out = std::move(ended.out.kept);
  result.err = std::move(ended.err.kept);
  result.exit_code = ended.exit_code;
  result.signal = ended.signal;
  return result;
}

}  // namespace

temp_file::temp_file(const std::string& content) {
  // A writable array, because mkstemp replaces the X's in place; the name is copied to path_ only
  // afterwards.
  char name[] = "/tmp/solver-test-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("cannot create a temporary file");
  path_ = name;
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t written = write(fd, content.data() + done, content.size() - done);
    if (written <= 0) {
      close(fd);
      throw std::runtime_error("cannot write a temporary file");
    }
    // write may take only part of the data: if 4 of 10 bytes go out, the next round sends 6 from
    // offset 4.
    done += static_cast<std::size_t>(written);
  }
  close(fd);
}

temp_file::~temp_file() {
  unlink(path_.c_str());
}

// Opens the file anew by its path, so it returns what a child has written there since
// construction, not the original content.
std::string temp_file::read() const {
  std::ifstream in(path_, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string program_path(const std::string& program) {
  return std::string(PROGRAM_DIR) + "/" + program;
}

process_result run_program_on_file(const std::string& program, const std::string& input_path,
                                   const process_options& options) {
  // Opening a directory read-only succeeds here, so the error shows up only when the child reads.
  const int fd = open(input_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + input_path + ": " + std::strerror(errno));
  try {
    process_result result = run_on_fd(program_path(program), {}, fd, options);
    close(fd);
    return result;
  } catch (...) {
    close(fd);
    throw;
  }
}

process_result run_path(const std::string& path, const std::vector<std::string>& args,
                        const std::string& input, const process_options& options) {
  // `in` must outlive the run, since the child reads from its descriptor.
  process::child_input in;
  if (const int error = in.set(input); error != 0) {
    throw std::runtime_error(std::string("cannot hold the input: ") + std::strerror(error));
  }
  return run_on_fd(path, args, in.fd(), options);
}

int wait_bounded(pid_t pid, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    // With WNOHANG, 0 means still running. The deadline is checked after this poll, so even a wait
    // of 0 seconds notices a child that has already ended.
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return status;
    if (ended < 0 && errno != EINTR) {
      ADD_FAILURE() << "cannot wait for process " << pid << ": " << std::strerror(errno);
      return -1;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "process " << pid << " did not end within " << seconds << " s and was killed";
  kill(-pid, SIGKILL);  // (when it leads a group of its own)
  // Reaches the child when it leads no group and the call above found nothing to kill.
  kill(pid, SIGKILL);
  int status = 0;
  // Reaps the killed child so that no zombie stays behind, retrying when a signal interrupts the
  // wait.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return -1;
}

process_result run_program(const std::string& program, const std::string& input,
                           const process_options& options) {
  return run_path(program_path(program), {}, input, options);
}

}  // namespace testing_support
