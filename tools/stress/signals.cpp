/*
 * Turns an interrupting signal into a value that other threads can poll in interrupted_by.
 * watch_interruptions has to run before other threads are started, since they inherit its signal
 * mask.
 */
#include "tools/stress/signals.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <thread>

namespace stress {
namespace {

// The interrupting signals that stress was not started with ignored.
sigset_t interrupting_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&set, s);
  }
  return set;
}

}  // namespace

std::atomic<int> interrupted_by{0};

void watch_interruptions(instances::child_groups& groups) {
  const sigset_t interrupting = interrupting_signals();
  pthread_sigmask(SIG_BLOCK, &interrupting, nullptr);
  // The detached thread keeps a reference to `groups`, which must outlive it. It takes one signal
  // and ends.
  std::thread([&groups, interrupting] {
    int signal_number = 0;
    while (sigwait(&interrupting, &signal_number) != 0) {
    }
    // Stored before the groups are stopped, so that code seeing a program end because of it
    // already finds the signal recorded.
    interrupted_by.store(signal_number);
    groups.stop_all();
  }).detach();
}

std::string interrupted_text() {
  const int signal_number = interrupted_by.load();
  return std::string("stress: interrupted by ") + (signal_number == SIGINT    ? "SIGINT"
                                                   : signal_number == SIGTERM ? "SIGTERM"
                                                                              : "SIGHUP");
}

int interrupted_status() {
  const int signal_number = interrupted_by.load();
  std::fflush(stdout);
  return 128 + signal_number;
}

}  // namespace stress
