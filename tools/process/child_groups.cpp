/*
 * Keeps the running process groups in one list under a mutex, so that a thread other than the one
 * waiting on a child can kill it, and sweeps up children outside that list. An entry is added at
 * the start, marked by finish before the child is reaped and erased by remove afterwards. The cuts
 * signal a group only while its entry is unmarked, when its id cannot yet have been reused.
 */
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "tools/process/child_process.h"

namespace process {
namespace {

// The children of every thread of this process.
std::vector<pid_t> children_of_this_process() {
  std::vector<pid_t> children;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* task = readdir(tasks)) {
      if (task->d_name[0] == '.') continue;
      // The kernel lists children per thread, so one thread's file would miss those started by
      // another.
      std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
      for (pid_t pid = 0; list >> pid;) children.push_back(pid);
    }
    closedir(tasks);
  }
  return children;
}

}  // namespace

void child_groups::cut_above(long long tag) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // A cut only gets lower until reset: after 5, a call with 9 leaves it at 5, where tag 5 lives
  // and 6 is killed.
  cut_ = std::min(cut_, tag);
  for (entry& e : running_) {
    if (!below_cut(e.tag) && !e.killed && !e.ended) {
      kill(-e.group, SIGKILL);
      e.killed = true;
    }
  }
}

void child_groups::reset() {
  const std::lock_guard<std::mutex> lock(mutex_);
  cut_ = LLONG_MAX;
}

void child_groups::stop_all() {
  const std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  for (entry& e : running_) {
    if (!e.killed && !e.ended) kill(-e.group, SIGKILL);
    e.killed = true;
  }
}

bool child_groups::stopped() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return stopped_;
}

void child_groups::add_started(pid_t group, long long tag) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const bool keep = below_cut(tag);
  // The child has made its group by the time vfork returns, so the negative id already finds it.
  if (!keep) kill(-group, SIGKILL);
  running_.push_back({group, tag, !keep, false});
}

bool child_groups::finish(pid_t group) {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (entry& e : running_) {
    if (e.group == group) {
      e.ended = true;
      return e.killed;
    }
  }
  return false;
}

void child_groups::remove(pid_t group) {
  const std::lock_guard<std::mutex> lock(mutex_);
  running_.erase(std::remove_if(running_.begin(), running_.end(),
                                [group](const entry& e) { return e.group == group; }),
                 running_.end());
}

void child_groups::end_orphans() {
  // Waits out any add in progress; otherwise a child started but not yet listed would be taken for
  // an orphan.
  const std::unique_lock<std::shared_mutex> no_start(starting_);
  std::vector<pid_t> known;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const entry& e : running_) known.push_back(e.group);
  }
  for (const pid_t pid : children_of_this_process()) {
    if (std::find(known.begin(), known.end(), pid) != known.end()) continue;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, WNOHANG);
  }
}

void adopt_orphans() {
  prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
}

void end_strays() {
  // A killed child's own children come to this process in turn: repeat until none is left.
  for (int round = 0; round < 1000; ++round) {
    const std::vector<pid_t> children = children_of_this_process();
    if (children.empty()) return;
    for (const pid_t pid : children) {
      // The second kill reaches a child that leads no group of its own.
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
    }
    for (const pid_t pid : children) {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
}

}  // namespace process
