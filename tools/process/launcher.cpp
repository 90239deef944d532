#include "tools/process/launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/process/cpu_time.h"

extern char** environ;

namespace process {
namespace {

constexpr const char* launcher_mark = "--process-launcher:own-peak-memory";

[[noreturn]] void run_launcher(char** argv) {
  const int report = std::atoi(argv[2]);
  const int usage_fd = std::atoi(argv[3]);
  const bool limited = std::strcmp(argv[4], "-") != 0;
  const rlim_t bytes = limited ? std::strtoull(argv[4], nullptr, 10) : 0;
  fcntl(report, F_SETFD, FD_CLOEXEC);
  fcntl(usage_fd, F_SETFD, FD_CLOEXEC);
  const pid_t launcher = getpid();
  const pid_t program = fork();
  if (program == 0) {
    int error = 0;
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != launcher) _exit(127);
    const rlimit limit{bytes, bytes};
    if (limited && setrlimit(RLIMIT_AS, &limit) != 0) error = errno;
    if (error == 0) {
      execve(argv[5], argv + 6, environ);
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
  int status = 0;
  rusage usage{};
  while (wait4(program, &status, 0, &usage) < 0) {
    if (errno != EINTR) _exit(127);
  }
  const usage_report figures{microseconds_of_cpu(usage), usage.ru_maxrss};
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
  if (argc >= 7 && argv != nullptr && std::strcmp(argv[1], launcher_mark) == 0) {
    run_launcher(argv);
  }
}

}  // namespace

std::vector<std::string> launcher_arguments(const std::string& path, int report_fd, int usage_fd,
                                            std::optional<unsigned long long> address_space_limit) {
  return {path,
          launcher_mark,
          std::to_string(report_fd),
          std::to_string(usage_fd),
          address_space_limit ? std::to_string(*address_space_limit) : "-",
          path};
}

void write_all(int fd, const void* data, std::size_t size) {
  while (write(fd, data, size) < 0 && errno == EINTR) {
  }
}

}  // namespace process
