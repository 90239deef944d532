#pragma once
// Runs a program as a child process: in a process group of its own, on a given standard input,
// with a time limit and an address-space limit, killed by the kernel if the caller dies first, and
// collects its standard output, standard error and how it ended. The tools and the tests share this
// one runner.
//
// The child cannot hold the caller up: at the deadline its whole group is killed, and once the
// program itself has ended its streams are read for a short grace only, so that a background
// process that keeps them open does not stall the run. Whatever is still left in the group then
// is killed too.

#include <sys/types.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace process {

// How long the streams of a program that has ended are still read.
inline constexpr double stream_grace_seconds = 0.1;

// What a child wrote on one of its streams: the first `kept` bytes of it (all of it when it is
// no longer), its size and a hash of all of it, so that long streams compare without being held.
struct stream_capture {
  std::string kept;
  unsigned long long size = 0;
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // 64-bit FNV-1a of every byte

  bool whole() const { return kept.size() == size; }
  bool empty() const { return size == 0; }
  void add(const char* bytes, std::size_t count, std::size_t keep);
  friend bool operator==(const stream_capture& a, const stream_capture& b) {
    return a.size == b.size && a.hash == b.hash && a.kept == b.kept;
  }
};

struct child_result {
  stream_capture out;
  stream_capture err;
  int exit_code = -1;       // the exit status, or -1 when the process did not exit
  int signal = 0;           // the signal that ended the process, or 0
  bool timed_out = false;   // killed after running longer than the limit
  bool cancelled = false;   // killed because its caller no longer needed it (child_groups)
  bool output_cut = false;  // killed once its standard output passed stop_after_bytes
  std::string start_error;  // why the process could not be started, or empty
  // What the kernel counted for the process and every descendant it waited for, as wait4
  // reports it: CPU time (user and system) and the largest resident set of any of them. Without
  // own_peak_memory the kernel counts in that peak the address space the child leaves when it
  // execs, which for a child started by vfork is the caller's.
  double cpu_seconds = 0;
  long long peak_kib = 0;
  // The time from the start until the process was reaped (with own_peak_memory, the program's).
  double wall_seconds = 0;
  // The user-space instructions the program retired, with count_instructions; -1 otherwise, or
  // when the counter could not be opened.
  long long instructions = -1;
};

// The process groups of the children that are running, so that another thread can end them:
// every child is started with a tag, and every group whose tag lies above a cut is killed, at
// once or as soon as it starts.
class child_groups {
 public:
  // Kills every group tagged above `tag`, and every such group that starts later, until reset.
  void cut_above(long long tag);
  // Ends the cut of cut_above (not that of stop_all).
  void reset();
  // Kills every group, and every group that starts from now on.
  void stop_all();
  bool stopped() const;

  // Kills and reaps the processes that this process has adopted (see adopt_orphans) and that
  // belong to no registered group: what programs left behind outside their group.
  void end_orphans();

  // For run_child: starts a child, as start() does, and records its group under `tag`; the
  // child is killed at once when the tag lies above the cut.
  template <class Start>
  pid_t add(const Start& start, long long tag) {
    const std::shared_lock<std::shared_mutex> starting(starting_);
    const pid_t child = start();
    if (child > 0) add_started(child, tag);
    return child;
  }
  // For run_child: the group no longer needs killing; true when this object killed it.
  bool finish(pid_t group);
  // For run_child, once the child has been reaped: forgets its group.
  void remove(pid_t group);

 private:
  struct entry {
    pid_t group;
    long long tag;
    bool killed;  // by this object
    bool ended;
  };
  void add_started(pid_t group, long long tag);
  bool below_cut(long long tag) const { return !stopped_ && tag <= cut_; }
  mutable std::mutex mutex_;
  std::shared_mutex starting_;  // held exclusively while orphans are looked for
  std::vector<entry> running_;
  long long cut_ = LLONG_MAX;
  bool stopped_ = false;
};

struct child_options {
  std::vector<std::string> args;  // after the program's own name
  double timeout_seconds = 0;     // 0: no limit
  // Address-space limit (as `ulimit -v` sets it) for the child, in bytes.
  std::optional<unsigned long long> address_space_limit;
  // Standard input: the file that this descriptor reads (a regular file or a memfd), from its
  // start, through an open file description of the child's own, so that no other process can
  // move its offset (without /proc, which that takes, the descriptor itself, rewound); -1 gives
  // /dev/null. With close_stdin the child starts with standard input closed instead.
  int stdin_fd = -1;
  bool close_stdin = false;
  // Where standard output goes; empty means it is captured.
  std::string stdout_path;
  // Bytes kept of each captured stream; the rest is only counted and hashed.
  std::size_t kept_bytes = SIZE_MAX;
  // The group is killed once the captured standard output grows past this many bytes, so that
  // endless output ends at once rather than at the deadline.
  unsigned long long stop_after_bytes = ULLONG_MAX;
  // When given, the child's group is registered there under `tag` while it runs.
  child_groups* groups = nullptr;
  long long tag = 0;
  // Gives cpu_seconds and peak_kib of the program alone: it is started by a small launcher (this
  // executable, run afresh) that forks it, waits for it, hands its resource usage on and ends as
  // it ended. The program's peak then does not include this process's memory. The launcher is
  // entered before main in every executable that links this runner.
  bool own_peak_memory = false;
  // With own_peak_memory: the launcher counts the program's user-space instructions with the
  // kernel's hardware counter (see instruction_counter.h) ...
  bool count_instructions = false;
  // ... and kills the program once its threads have taken this many seconds of CPU time (0: no
  // such limit), which is then timed_out too. The CPU time of a child of the program counts
  // only in the figures after the child has ended; timeout_seconds stays the wall-clock limit.
  double cpu_timeout_seconds = 0;
};

// The program that a name without a / stands for, as a shell looks it up: the first regular file
// of that name that may be run in the folders of PATH, in order (an empty entry is the current
// folder; without PATH, /usr/local/bin:/usr/bin:/bin). Empty when there is none.
std::string find_in_path(const std::string& name);

// Runs the program at `path` and waits until it has ended and its group is gone.
child_result run_child(const std::string& path, const child_options& options);

// Holds the standard input of the children: one anonymous file, rewritten per instance.
class child_input {
 public:
  child_input();
  ~child_input();
  child_input(const child_input&) = delete;
  child_input& operator=(const child_input&) = delete;

  // Replaces the content; returns 0, or the error number when it cannot be written.
  int set(const std::string& content);
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Opens /dev/null on any of the descriptors 0, 1 and 2 that is closed, so that no file opened
// later takes its place. Returns the descriptors that were closed, as bits 1 << fd. Call it
// before anything else opens a file.
int open_standard_descriptors();

// Makes this process the one that inherits the orphans of its children's descendants, so that a
// process that leaves its group (setsid, double fork) can still be ended by end_strays.
void adopt_orphans();
// Kills and reaps every remaining child of this process and whatever they started. Call it when
// no run_child is running.
void end_strays();

}  // namespace process
