#pragma once
// The launcher of own_peak_memory: this executable, run afresh, forks the program, waits for it
// and hands its resource usage on through a pipe, then ends as the program ended. It is entered
// before main in every executable that links the child runner.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/process/child_process.h"

namespace process {

// What the launcher hands on.
struct usage_report {
  long long cpu_microseconds;
  long long peak_kib;
  long long wall_nanoseconds;  // from the program's start until it was reaped
  long long instructions;      // -1 when not counted
  bool cpu_limit_passed;       // killed by the launcher at the CPU limit
};

// The launcher's arguments, before the program's argv: the executable's name (`path`), the mark
// that makes it the launcher, the descriptor that reports a start failure (an error number), the
// one that takes the program's resource usage, the address-space limit in bytes or none, then the
// program's path.
std::vector<std::string> launcher_arguments(const std::string& path, int report_fd, int usage_fd,
                                            const child_options& options);

// Writes all of `data`, unless the descriptor fails; safe between vfork and exec.
void write_all(int fd, const void* data, std::size_t size);

}  // namespace process
