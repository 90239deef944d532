#pragma once
// The launcher of own_peak_memory: this executable, run afresh, forks the program, waits for it
// and hands its resource usage on through a pipe, then ends as the program ended. It is entered
// before main in every executable that links the child runner.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace process {

// What the launcher hands on.
struct usage_report {
  long long cpu_microseconds;
  long long peak_kib;
};

// The launcher's arguments, before the program's argv: the executable's name (`path`), the mark
// that makes it the launcher, the descriptor that reports a start failure (an error number), the
// one that takes the program's resource usage, the address-space limit in bytes or none, then the
// program's path.
std::vector<std::string> launcher_arguments(const std::string& path, int report_fd, int usage_fd,
                                            std::optional<unsigned long long> address_space_limit);

// Writes all of `data`, unless the descriptor fails; safe between vfork and exec.
void write_all(int fd, const void* data, std::size_t size);

}  // namespace process
