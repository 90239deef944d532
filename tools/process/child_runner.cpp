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
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "tools/process/child_process.h"
#include "tools/process/cpu_time.h"
#include "tools/process/launcher.h"

extern char** environ;

namespace process {
namespace {

using clock = std::chrono::steady_clock;

std::string cause(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

void close_if_open(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// In the child, between vfork and exec: only calls that are safe there. Reports the error
// number of a failure on `report` and ends. `parent` is the pid of this process, `input` the
// descriptor to read standard input from (or -1).
[[noreturn]] void become_program(const char* path, char* const* argv, const child_options& options,
                                 const char* stdout_path, int input, int out, int err, int report,
                                 int usage_fd, pid_t parent) {
  // The child is killed when its parent goes, however the parent ends, SIGKILL included. The
  // kernel sends the signal when the thread that started the child ends, not the process: the
  // thread that runs run_child waits there until the child is reaped, so it outlives the child
  // and the signal never comes early. A parent that ended before the request took effect has
  // handed the child on to another: then the child leaves at once.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
  setpgid(0, 0);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int s = 1; s < NSIG; ++s) sigaction(s, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int error = 0;
  if (options.close_stdin) {
    close(STDIN_FILENO);
  } else if (input >= 0) {
    if (dup2(input, STDIN_FILENO) < 0) error = errno;
  } else {
    const int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, STDIN_FILENO) < 0) error = errno;
    if (null > STDIN_FILENO) close(null);  // the program gets standard input alone
  }
  if (error == 0 && stdout_path != nullptr) {
    const int file = open(stdout_path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (file < 0 || dup2(file, STDOUT_FILENO) < 0) error = errno;
    if (file > STDOUT_FILENO) close(file);
  } else if (error == 0 && dup2(out, STDOUT_FILENO) < 0) {
    error = errno;
  }
  if (error == 0 && dup2(err, STDERR_FILENO) < 0) error = errno;
  if (usage_fd >= 0) {
    // The launcher keeps both report descriptors; the limit is the program's, set by it.
    if (error == 0 && (fcntl(report, F_SETFD, 0) != 0 || fcntl(usage_fd, F_SETFD, 0) != 0)) {
      error = errno;
    }
  } else if (error == 0 && options.address_space_limit) {
    const rlimit limit{*options.address_space_limit, *options.address_space_limit};
    if (setrlimit(RLIMIT_AS, &limit) != 0) error = errno;
  }
  if (error == 0) {
    execve(usage_fd >= 0 ? "/proc/self/exe" : path, argv, environ);
    error = errno;
  }
  write_all(report, &error, sizeof error);
  _exit(127);
}

// Starts the child with vfork, which, unlike fork, does not copy this process's memory map
// and does not stall the other threads while it does. The child shares the memory until it
// execs, so it only makes system calls; every signal is blocked meanwhile in this thread, and
// the child resets their handling before it takes them again. When vfork returns here, the
// child has made its process group (or ended).
pid_t start_child(const char* path, char* const* argv, const child_options& options,
                  const char* stdout_path, int input, int out, int err, int report, int usage_fd) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t parent = getpid();
  const pid_t child = vfork();
  if (child == 0) {
    become_program(path, argv, options, stdout_path, input, out, err, report, usage_fd, parent);
  }
  const int error = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return child;
}

// A new open file description of the file that `fd` reads, at offset 0 and closed on exec, so
// that what another process does with the offset of `fd` does not move it. Without /proc the
// file cannot be opened again: then a copy of `fd` itself, rewound to its start.
int open_again(int fd) {
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  int again = -1;
  while ((again = open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
  }
  if (again < 0 && errno == ENOENT && fcntl(fd, F_GETFD) >= 0 && access("/proc/self", F_OK) != 0) {
    if (lseek(fd, 0, SEEK_SET) < 0) return -1;
    again = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  }
  return again;
}

// True when the child has ended (it stays a zombie, so that its group id stays taken).
bool has_ended(pid_t child) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == child;
}

}  // namespace

void stream_capture::add(const char* bytes, std::size_t count, std::size_t keep) {
  for (std::size_t i = 0; i < count; ++i) {
    hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ULL;
  }
  if (kept.size() < keep) kept.append(bytes, std::min(count, keep - kept.size()));
  size += count;
}

child_result run_child(const std::string& path, const child_options& options) {
  child_result result;
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  int report_pipe[2] = {-1, -1};
  int usage_pipe[2] = {-1, -1};
  int input = -1;
  auto close_all = [&] {
    for (int* ends : {out_pipe, err_pipe, report_pipe, usage_pipe}) {
      close_if_open(ends[0]);
      close_if_open(ends[1]);
    }
    close_if_open(input);
  };
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0 ||
      pipe2(report_pipe, O_CLOEXEC) != 0 ||
      (options.own_peak_memory && pipe2(usage_pipe, O_CLOEXEC | O_NONBLOCK) != 0)) {
    result.start_error = cause("cannot make a pipe", errno);
    close_all();
    return result;
  }
  if (options.stdin_fd >= 0 && !options.close_stdin) {
    input = open_again(options.stdin_fd);
    if (input < 0) {
      result.start_error = cause("cannot open its input again", errno);
      close_all();
      return result;
    }
  }
  // The launcher's arguments come first (see run_launcher), the program's path as its name.
  std::vector<std::string> launcher_args;
  if (options.own_peak_memory) {
    launcher_args = launcher_arguments(path, report_pipe[1], usage_pipe[1], options);
  }
  std::vector<char*> argv;
  for (const std::string& arg : launcher_args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const char* stdout_path = options.stdout_path.empty() ? nullptr : options.stdout_path.c_str();

  auto start = [&] {
    return start_child(path.c_str(), argv.data(), options, stdout_path, input, out_pipe[1],
                       err_pipe[1], report_pipe[1], usage_pipe[1]);
  };
  const pid_t child = options.groups != nullptr ? options.groups->add(start, options.tag) : start();
  if (child < 0) {
    result.start_error = cause("cannot start it", errno);
    close_all();
    return result;
  }
  close_if_open(out_pipe[1]);
  close_if_open(err_pipe[1]);
  close_if_open(report_pipe[1]);
  close_if_open(usage_pipe[1]);
  close_if_open(input);
  int start_errno = 0;
  ssize_t got = 0;
  while ((got = read(report_pipe[0], &start_errno, sizeof start_errno)) < 0 && errno == EINTR) {
  }
  close_if_open(report_pipe[0]);
  if (got == static_cast<ssize_t>(sizeof start_errno)) {
    result.start_error = cause("cannot start it", start_errno);
  }

  // The streams are read until both are closed and the child has ended, which its pidfd tells
  // (without a pidfd, on old kernels, the child is looked at every 10 ms). Past the deadline
  // the group is killed; once the child has ended, the streams get a short grace.
  const auto now = clock::now();
  const auto deadline =
      now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(
                options.timeout_seconds > 0 ? options.timeout_seconds : 0));
  const bool limited = options.timeout_seconds > 0;
  auto grace_end = now;
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  pollfd watched[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {pidfd, POLLIN, 0}};
  stream_capture* captured[2] = {&result.out, &result.err};
  int open_streams = 2;
  bool ended = false;
  std::vector<char> buffer(1 << 16);
  auto read_stream = [&](int i) {
    const ssize_t count = read(watched[i].fd, buffer.data(), buffer.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return count;
    if (count <= 0) {
      close(watched[i].fd);
      watched[i].fd = -1;
      --open_streams;
    } else {
      captured[i]->add(buffer.data(), static_cast<std::size_t>(count), options.kept_bytes);
      if (i == 0 && result.out.size > options.stop_after_bytes && !result.output_cut) {
        kill(-child, SIGKILL);
        result.output_cut = true;
      }
    }
    return count;
  };
  for (;;) {
    const auto current = clock::now();
    if (ended && (open_streams == 0 || current >= grace_end)) break;
    if (!ended && limited && current >= deadline && !result.timed_out) {
      kill(-child, SIGKILL);
      result.timed_out = true;
    }
    long long wait_ms = -1;
    if (ended) {
      wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(grace_end - current).count();
    } else if (limited && !result.timed_out) {
      wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - current).count();
    }
    if (!ended && pidfd < 0) wait_ms = wait_ms < 0 ? 10 : std::min(wait_ms, 10LL);
    if (wait_ms > 3'600'000) wait_ms = 3'600'000;  // poll takes an int; a long limit is re-waited
    const int ready = poll(watched, 3, static_cast<int>(std::max(wait_ms + (wait_ms >= 0), -1LL)));
    if (ready < 0 && errno != EINTR) break;
    if (!ended && ((pidfd >= 0 && watched[2].revents != 0) || (pidfd < 0 && has_ended(child)))) {
      ended = true;
      watched[2].fd = -1;
      grace_end = clock::now() + std::chrono::duration_cast<clock::duration>(
                                     std::chrono::duration<double>(stream_grace_seconds));
    }
    if (ready <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (watched[i].fd >= 0 && watched[i].revents != 0) read_stream(i);
    }
  }
  // Whatever the program left behind goes with its group; then what is still in the pipes is
  // read, up to what they can hold, without waiting for a writer that escaped the group.
  kill(-child, SIGKILL);
  for (int i = 0; i < 2; ++i) {
    if (watched[i].fd < 0) continue;
    fcntl(watched[i].fd, F_SETFL, O_NONBLOCK);
    for (std::size_t drained = 0; watched[i].fd >= 0 && drained < (std::size_t{1} << 20);) {
      const ssize_t count = read_stream(i);
      if (count < 0) break;
      drained += static_cast<std::size_t>(count);
    }
    if (watched[i].fd >= 0) close(watched[i].fd);
  }
  if (pidfd >= 0) close(pidfd);
  if (options.groups != nullptr && options.groups->finish(child)) result.cancelled = true;
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (options.groups != nullptr) options.groups->remove(child);
  result.cpu_seconds = static_cast<double>(microseconds_of_cpu(usage)) / 1e6;
  result.peak_kib = usage.ru_maxrss;
  result.wall_seconds = std::chrono::duration<double>(clock::now() - now).count();
  if (options.own_peak_memory) {
    // The launcher wrote the program's figures before it ended; a launcher that was killed
    // wrote none, and its own stand.
    usage_report figures{};
    if (read(usage_pipe[0], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures)) {
      result.cpu_seconds = static_cast<double>(figures.cpu_microseconds) / 1e6;
      result.peak_kib = figures.peak_kib;
      result.wall_seconds = static_cast<double>(figures.wall_nanoseconds) / 1e9;
      result.instructions = figures.instructions;
      if (figures.cpu_limit_passed) result.timed_out = true;
    }
    close_if_open(usage_pipe[0]);
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace process
