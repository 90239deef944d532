#pragma once
// Runs a program of the project as a separate process, with a given standard input, and
// captures its standard output, standard error and exit status (through the runner that the
// tools use, tools/process/child_process.h).

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct process_result {
  std::string out;
  std::string err;
  int exit_code = -1;  // the exit status, or -1 when a signal ended the process
  int signal = 0;      // the signal that ended the process, or 0
};

struct process_options {
  // Address-space limit (as `ulimit -v` sets it) for the child, in bytes.
  std::optional<unsigned long long> address_space_limit;
  // Where standard output goes; empty means it is captured.
  std::string stdout_path;
  // The child starts with standard input closed (the input given is not used).
  bool close_stdin = false;
  // Seconds the child may run: past them its process group is killed and the test fails, so
  // that a program that hangs fails the test well before CTest's limit ends it.
  double timeout_seconds = 120;
};

// The path of a program in the build's bin folder.
std::string program_path(const std::string& program);

// Runs `program` (a name in the bin folder) with `input` on standard input.
process_result run_program(const std::string& program, const std::string& input,
                           const process_options& options = {});

// Runs `program` with the file `input_path` on standard input.
process_result run_program_on_file(const std::string& program, const std::string& input_path,
                                   const process_options& options = {});

// Runs the program at `path` with arguments and `input` on standard input.
process_result run_path(const std::string& path, const std::vector<std::string>& args,
                        const std::string& input = "", const process_options& options = {});

// Waits at most `seconds` for the child `pid` (started by the test) to end, and returns its wait
// status. When it has not ended by then, the test fails, the child and its process group are
// killed, and the status is -1 (which is neither an exit nor a signal a test expects).
int wait_bounded(pid_t pid, double seconds = 60);

// A temporary file holding `content`, removed when the object goes away.
class temp_file {
 public:
  explicit temp_file(const std::string& content = "");
  ~temp_file();
  temp_file(const temp_file&) = delete;
  temp_file& operator=(const temp_file&) = delete;
  const std::string& path() const { return path_; }
  std::string read() const;

 private:
  std::string path_;
};

}  // namespace testing_support
