#include "tools/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace instances {
namespace {

// More than this on one stream is a failure of its own; the rest is read and dropped.
constexpr std::size_t max_kept_output = std::size_t{64} << 20;

std::string cause(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

}  // namespace

child_input::child_input() {
  fd_ = memfd_create("stress-instance", MFD_CLOEXEC);
}

child_input::~child_input() {
  if (fd_ >= 0) close(fd_);
}

bool child_input::set(const std::string& content) {
  if (fd_ < 0 || ftruncate(fd_, 0) != 0) return false;
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t written =
        pwrite(fd_, content.data() + done, content.size() - done, static_cast<off_t>(done));
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

child_result run_child(const std::string& path, const child_input& input, double timeout_seconds,
                       const std::vector<std::string>& args) {
  child_result result;
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    result.start_error = cause("cannot make a pipe", errno);
    return result;
  }
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    result.start_error = cause("cannot make a pipe", errno);
    close(out_pipe[0]);
    close(out_pipe[1]);
    return result;
  }
  // The children share the input's offset with this process; each starts reading at 0, and
  // they run one after the other.
  lseek(input.fd(), 0, SEEK_SET);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.fd(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  // The child starts with the default handling of every signal, SIGPIPE included.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attributes, &all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) {
    result.start_error = cause("cannot start it", spawned);
    close(out_pipe[0]);
    close(err_pipe[0]);
    return result;
  }

  // The streams are read until both are closed and the child has ended, which its pidfd
  // tells; past the deadline the child is killed. (Without a pidfd, on old kernels, the child
  // is waited for without limit once its streams are closed.)
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                           std::chrono::duration<double>(timeout_seconds));
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  pollfd watched[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {pidfd, POLLIN, 0}};
  std::string* kept[2] = {&result.out, &result.err};
  int open_streams = 2;
  bool ended = pidfd < 0;
  char buffer[1 << 16];
  while (open_streams > 0 || !ended) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left <= 0 && !result.timed_out) {
      kill(child, SIGKILL);
      result.timed_out = true;
    }
    const int ready = poll(watched, 3, result.timed_out ? -1 : static_cast<int>(left) + 1);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (watched[2].revents != 0) {
      ended = true;
      watched[2].fd = -1;
    }
    for (int i = 0; i < 2; ++i) {
      if (watched[i].fd < 0 || watched[i].revents == 0) continue;
      const ssize_t got = read(watched[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        close(watched[i].fd);
        watched[i].fd = -1;
        --open_streams;
      } else if (kept[i]->size() + static_cast<std::size_t>(got) <= max_kept_output) {
        kept[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        result.too_much_output = true;
      }
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (watched[i].fd >= 0) close(watched[i].fd);
  }
  if (pidfd >= 0) close(pidfd);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace instances
