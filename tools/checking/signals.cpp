#include "tools/checking/signals.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>

#include "tools/checking/threads.h"

namespace checking {
namespace {

// The signals that end the tool, by their names. SIGUSR1 and SIGUSR2, which would otherwise end
// it at once, end it as the others do.
constexpr struct {
  int number;
  const char* name;
} interrupting[] = {{SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},
                    {SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}};

// A shell starts a background job of a script with SIGINT and SIGQUIT ignored, so that the keys
// of the terminal reach only the script; a process that sends one of them still means this one.
bool ignored_for_the_terminal(int s) {
  return s == SIGINT || s == SIGQUIT;
}

// The interrupting signals to watch: those the tool was not started with ignored, and SIGINT
// and SIGQUIT even then. With `ignored_only`, the watched ones that it was started with ignored.
sigset_t interrupting_signals(bool ignored_only) {
  sigset_t set;
  sigemptyset(&set);
  for (const auto& [s, name] : interrupting) {
    struct sigaction current {};
    const bool ignored = sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
    if (ignored ? ignored_for_the_terminal(s) : !ignored_only) sigaddset(&set, s);
  }
  return set;
}

}  // namespace

std::atomic<int> interrupted_by{0};

void watch_interruptions(process::child_groups& groups) {
  // A blocked signal is kept for sigwaitinfo even while its action is to ignore it.
  const sigset_t watched = interrupting_signals(false);
  const sigset_t ignored = interrupting_signals(true);
  pthread_sigmask(SIG_BLOCK, &watched, nullptr);
  const bool watching = start_small_thread([&groups, watched, ignored] {
    for (;;) {
      siginfo_t info{};
      const int signal_number = sigwaitinfo(&watched, &info);
      if (signal_number <= 0) continue;
      // SIGINT or SIGQUIT that the tool was started with ignored stays ignored when the kernel
      // sends it for the terminal (si_code above 0), and counts when a process sends it (kill).
      if (sigismember(&ignored, signal_number) == 1 && info.si_code > 0) continue;
      interrupted_by.store(signal_number);
      groups.stop_all();
      return;
    }
  });
  // Without a thread to take them, the signals keep their own actions.
  if (!watching) pthread_sigmask(SIG_UNBLOCK, &watched, nullptr);
}

std::string interruption() {
  const int signal_number = interrupted_by.load();
  std::string name = "signal " + std::to_string(signal_number);
  for (const auto& [s, known] : interrupting) {
    if (s == signal_number) name = known;
  }
  return "interrupted by " + name;
}

std::string interrupted_text(const char* program) {
  return std::string(program) + ": " + interruption();
}

int interrupted_status() {
  const int signal_number = interrupted_by.load();
  std::fflush(stdout);
  return 128 + signal_number;
}

}  // namespace checking
