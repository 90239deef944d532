#pragma once
// Counting a program's instructions under valgrind, where the machine has no hardware counter:
// the program runs under cachegrind without its cache simulation, children traced, and each
// process it becomes writes its count to a file of its own in a private folder, which is summed
// and removed after the run.

#include <atomic>
#include <string>

#include "tools/process/child_process.h"

namespace meter {

class valgrind_counter {
 public:
  // Looks valgrind up on the PATH and makes the private folder; problem() says what failed.
  valgrind_counter();
  ~valgrind_counter();
  valgrind_counter(const valgrind_counter&) = delete;
  valgrind_counter& operator=(const valgrind_counter&) = delete;

  // Empty when valgrind counts here: it ran /bin/true (or true on the PATH) and counted it.
  const std::string& problem() const { return problem_; }

  // Runs the program at `path` under valgrind; its count is in the result's instructions, or -1
  // when valgrind wrote none (a run that was killed).
  process::child_result run(const std::string& path, process::child_options options);

 private:
  std::string valgrind_;
  std::string folder_;
  std::string problem_;
  std::atomic<unsigned long long> next_run_{0};
};

// The total of instructions of a cachegrind output file: the first number of its "summary:" line;
// -1 when it has none.
long long summary_instructions(const std::string& text);

}  // namespace meter
