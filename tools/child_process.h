#pragma once
// Runs a program as a child process on a given standard input, with a time limit, and
// collects its standard output, standard error and how it ended.

#include <string>
#include <vector>

namespace instances {

struct child_result {
  std::string out;
  std::string err;
  int exit_code = -1;            // the exit status, or -1 when the process did not exit
  int signal = 0;                // the signal that ended the process, or 0
  bool timed_out = false;        // killed after running longer than the limit
  bool too_much_output = false;  // wrote more than the kept maximum to a stream
  std::string start_error;       // why the process could not be started, or empty
};

// Holds the standard input of the children: one anonymous file, rewritten per instance.
class child_input {
 public:
  child_input();
  ~child_input();
  child_input(const child_input&) = delete;
  child_input& operator=(const child_input&) = delete;

  // Replaces the content; returns false when it cannot be written.
  bool set(const std::string& content);
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Runs the program at `path` with the arguments `args`, its standard input reading `input`
// from the start. A run longer than `timeout_seconds` is killed.
child_result run_child(const std::string& path, const child_input& input, double timeout_seconds,
                       const std::vector<std::string>& args = {});

}  // namespace instances
