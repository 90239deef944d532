/*
 * Counts user-space instructions with a perf event, armed for a child's exec or switched on around
 * a test loop. Either way the event is opened disabled, and close_instruction_counter reads the
 * total and releases the descriptor.
 */
#include "tools/process/instruction_counter.h"

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace process {
namespace {

int open_counter(pid_t pid, bool on_exec) {
  perf_event_attr attributes{};
  attributes.type = PERF_TYPE_HARDWARE;
  attributes.size = sizeof attributes;
  attributes.config = PERF_COUNT_HW_INSTRUCTIONS;
  attributes.disabled = 1;
  attributes.enable_on_exec = on_exec ? 1 : 0;
  attributes.inherit = 1;
  attributes.exclude_kernel = 1;
  attributes.exclude_hv = 1;
  return static_cast<int>(
      syscall(SYS_perf_event_open, &attributes, pid, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

}  // namespace

int open_instruction_counter(pid_t pid) {
  return open_counter(pid, true);
}

long long close_instruction_counter(int fd) {
  // Lets the result of a failed open be passed straight in.
  if (fd < 0) return -1;
  std::uint64_t count = 0;
  const bool got = read(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
  close(fd);
  return got ? static_cast<long long>(count) : -1;
}

bool instruction_counter_works() {
  const int fd = open_counter(0, false);
  if (fd < 0) return false;
  ioctl(fd, PERF_EVENT_IOC_ENABLE, 0);
  // volatile keeps the loop from being optimised away.
  volatile unsigned sum = 0;
  for (unsigned i = 0; i < 100000; ++i) sum = sum + i;
  ioctl(fd, PERF_EVENT_IOC_DISABLE, 0);
  // A counter that opens but stays at 0 counts as not working.
  return close_instruction_counter(fd) > 0;
}

}  // namespace process
