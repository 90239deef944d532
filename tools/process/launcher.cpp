#include "tools/process/launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "tools/process/cpu_time.h"
#include "tools/process/instruction_counter.h"

extern char** environ;

namespace process {
namespace {

constexpr const char* launcher_mark = "--process-launcher:own-peak-memory";

long long now_nanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// The CPU time that the threads of `program` have taken so far, in microseconds.
long long cpu_microseconds_so_far(pid_t program) {
  clockid_t clock{};
  timespec used{};
  if (clock_getcpuclockid(program, &clock) != 0 || clock_gettime(clock, &used) != 0) return 0;
  return used.tv_sec * 1'000'000LL + used.tv_nsec / 1000;
}

// Waits until `program` has ended (it stays a zombie), killing it once its threads have taken
// `limit` microseconds of CPU time; true when it was killed so.
bool wait_within_cpu_limit(pid_t program, long long limit) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, program, 0));
  for (;;) {
    const long long left = limit - cpu_microseconds_so_far(program);
    if (left <= 0) {
      kill(program, SIGKILL);
      if (pidfd >= 0) close(pidfd);
      return true;
    }
    // A program of many threads takes CPU time faster than the clock: look again well before
    // the rest of the limit would pass on one thread.
    const int wait_ms = static_cast<int>(std::clamp(left / 4000, 1LL, 50LL));
    pollfd ended{pidfd, POLLIN, 0};
    if (pidfd >= 0 ? poll(&ended, 1, wait_ms) > 0 : (poll(nullptr, 0, wait_ms), false)) break;
    siginfo_t info{};
    if (pidfd < 0 &&
        waitid(P_PID, static_cast<id_t>(program), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == program) {
      break;
    }
  }
  if (pidfd >= 0) close(pidfd);
  return false;
}

[[noreturn]] void run_launcher(char** argv) {
  const int report = std::atoi(argv[2]);
  const int usage_fd = std::atoi(argv[3]);
  const bool limited = std::strcmp(argv[4], "-") != 0;
  const rlim_t bytes = limited ? std::strtoull(argv[4], nullptr, 10) : 0;
  const bool cpu_limited = std::strcmp(argv[5], "-") != 0;
  const long long cpu_limit = cpu_limited ? std::atoll(argv[5]) : 0;
  bool count = std::strcmp(argv[6], "1") == 0;
  fcntl(report, F_SETFD, FD_CLOEXEC);
  fcntl(usage_fd, F_SETFD, FD_CLOEXEC);
  // With a counter, the program waits before its exec until the counter is open on it.
  int go[2] = {-1, -1};
  if (count && pipe2(go, O_CLOEXEC) != 0) count = false;
  const pid_t launcher = getpid();
  const long long started = now_nanoseconds();
  const pid_t program = fork();
  if (program == 0) {
    int error = 0;
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != launcher) _exit(127);
    if (count) {
      close(go[1]);
      char byte = 0;
      while (read(go[0], &byte, 1) < 0 && errno == EINTR) {
      }
    }
    const rlimit limit{bytes, bytes};
    if (limited && setrlimit(RLIMIT_AS, &limit) != 0) error = errno;
    if (error == 0) {
      execve(argv[7], argv + 8, environ);
      error = errno;
    }
    write_all(report, &error, sizeof error);
    _exit(127);
  }
  if (program < 0) {
    const int error = errno;
    write_all(report, &error, sizeof error);
    _exit(127);
  }
  close(report);
  const int counter = count ? open_instruction_counter(program) : -1;
  if (count) {
    close(go[0]);
    close(go[1]);  // the program reads the end of the pipe and execs
  }
  const bool passed = cpu_limited && wait_within_cpu_limit(program, cpu_limit);
  int status = 0;
  rusage usage{};
  while (wait4(program, &status, 0, &usage) < 0) {
    if (errno != EINTR) _exit(127);
  }
  const usage_report figures{microseconds_of_cpu(usage), usage.ru_maxrss,
                             now_nanoseconds() - started, close_instruction_counter(counter),
                             passed};
  write_all(usage_fd, &figures, sizeof figures);
  if (WIFSIGNALED(status)) {
    // Ends by the same signal, without leaving a core of its own.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    const int s = WTERMSIG(status);
    signal(s, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, s);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(s);
    _exit(128 + s);
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

// Before main (and before the other static constructors), so that the launcher runs nothing of
// the executable it is.
__attribute__((constructor(101))) void launcher_at_start(int argc, char** argv, char**) {
  if (argc >= 9 && argv != nullptr && std::strcmp(argv[1], launcher_mark) == 0) {
    run_launcher(argv);
  }
}

}  // namespace

std::vector<std::string> launcher_arguments(const std::string& path, int report_fd, int usage_fd,
                                            const child_options& options) {
  const long long cpu_limit = std::llround(options.cpu_timeout_seconds * 1e6);
  return {path,
          launcher_mark,
          std::to_string(report_fd),
          std::to_string(usage_fd),
          options.address_space_limit ? std::to_string(*options.address_space_limit) : "-",
          options.cpu_timeout_seconds > 0 ? std::to_string(std::max(cpu_limit, 1LL)) : "-",
          options.count_instructions ? "1" : "0",
          path};
}

void write_all(int fd, const void* data, std::size_t size) {
  while (write(fd, data, size) < 0 && errno == EINTR) {
  }
}

}  // namespace process
