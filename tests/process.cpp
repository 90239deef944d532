#include "tests/process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

temp_file::temp_file(const std::string& content) {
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
    done += static_cast<std::size_t>(written);
  }
  close(fd);
}

temp_file::~temp_file() {
  unlink(path_.c_str());
}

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
  const std::string path = program_path(program);
  temp_file out;
  temp_file err;
  const std::string& out_path = options.stdout_path.empty() ? out.path() : options.stdout_path;

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int in_fd = open(input_path.c_str(), O_RDONLY);
    const int out_fd = open(out_path.c_str(), O_WRONLY | O_TRUNC);
    const int err_fd = open(err.path().c_str(), O_WRONLY | O_TRUNC);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(127);
    dup2(in_fd, STDIN_FILENO);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    if (options.close_stdin) close(STDIN_FILENO);
    if (options.address_space_limit) {
      const rlimit limit{*options.address_space_limit, *options.address_space_limit};
      setrlimit(RLIMIT_AS, &limit);
    }
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  process_result result;
  if (options.stdout_path.empty()) result.out = out.read();
  result.err = err.read();
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

process_result run_program(const std::string& program, const std::string& input,
                           const process_options& options) {
  temp_file in(input);
  return run_program_on_file(program, in.path(), options);
}

}  // namespace testing_support
