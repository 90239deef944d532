#include "tools/checking/signals.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <thread>

namespace checking {
namespace {

// The signals that end the tool, by their names. SIGUSR1 and SIGUSR2, which would otherwise end
// it at once, end it as the others do.
constexpr struct {
  int number;
  const char* name;
} interrupting[] = {{SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},
                    {SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}};

// The interrupting signals that the tool was not started with ignored.
sigset_t interrupting_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const auto& [s, name] : interrupting) {
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&set, s);
  }
  return set;
}

}  // namespace

std::atomic<int> interrupted_by{0};

void watch_interruptions(process::child_groups& groups) {
  const sigset_t watched = interrupting_signals();
  pthread_sigmask(SIG_BLOCK, &watched, nullptr);
  std::thread([&groups, watched] {
    int signal_number = 0;
    while (sigwait(&watched, &signal_number) != 0) {
    }
    interrupted_by.store(signal_number);
    groups.stop_all();
  }).detach();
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
