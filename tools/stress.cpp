// Runs two or more programs on many random instances of one family and stops at the first
// instance on which they do not agree: their standard outputs or exit statuses differ, or one
// of them writes to standard error, is killed by a signal, runs out of time or out of memory.
// That instance is printed as generated, then shrunk to a small one that fails the same way,
// and printed again with what each program did.
//   stress --family tree --shape random --n 1..60 --runs 10000 --seed 7
//          --programs tree_count_pairs,tree_count_brute,tree_count_mont
//
// Runs go to --jobs workers at once. Run i draws its instance from a generator seeded by the
// seed and i alone, and the run reported is the lowest failing one (every lower run is
// finished first), so the report does not depend on the number of jobs. Shrinking tests its
// candidates in batches on the same workers and takes the first failing one in order.

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/child_process.h"
#include "tools/instance_options.h"
#include "tools/instances.h"
#include "tools/quoted.h"
#include "tools/shrink.h"

namespace {

using instances::child_result;
using seconds_clock = std::chrono::steady_clock;

// Bytes of each program's standard output and error that are held; longer streams are
// compared by their size and a hash of all their bytes.
constexpr std::size_t kept_output_bytes = std::size_t{1} << 20;
// Instances and outputs longer than this are shown cut, with their size.
constexpr std::size_t shown_bytes = 400;

struct program {
  std::string name;  // as given
  std::string path;
};

// The folder that holds this program, where programs given by name are looked up.
std::string own_folder() {
  // readlink does not end the path with a zero byte, so the string is built from the returned
  // length. From /opt/bin/stress the result is /opt/bin; when the link cannot be read, the current
  // folder stands in.
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  std::string folder(path, static_cast<std::size_t>(length));
  return folder.substr(0, folder.rfind('/'));
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is returned.
std::string base_name(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

std::string count_of(unsigned long long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// %g drops trailing zeros: 10 is shown as 10 and 0.5 as 0.5, where std::to_string would print six
// decimals.
std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

// The kinds of failure, which shrinking keeps.
enum class failure_kind {
  timeout,
  out_of_memory,
  crash,
  standard_error,
  different_status,
  different_output
};
// Indexed by the value of failure_kind, so the order here must follow the enumerators above.
constexpr const char* kind_names[] = {"timeout",        "out of memory",    "crash",
                                      "standard error", "different status", "different output"};

// job_pool::first recognises a failure by comparing reasons, so a reason must not hold anything
// that varies between instances. That is why a crash is worded without its signal number and a
// status difference without the statuses; results_text shows those.
struct verdict {
  failure_kind kind;
  std::string reason;  // names the programs too; shrinking keeps it as it stands
};

// What a check of the programs is given besides the instance.
struct check_settings {
  std::vector<program> programs;
  double timeout = 10;
  std::optional<unsigned long long> memory;  // address-space limit in bytes
  // Must be set before job_pool::first is called, which uses it without a test for null.
  instances::child_groups* groups = nullptr;
};

// The time limit is tested first, so that a program killed for its time is described by the limit
// and not by a signal.
std::string how_it_ended(const child_result& r, const check_settings& settings) {
  if (r.timed_out) {
    return "ran longer than " + seconds_text(settings.timeout) + " s and was killed";
  }
  if (r.signal != 0) {
    return "killed by signal " + std::to_string(r.signal) + " (" + strsignal(r.signal) + ")";
  }
  return "exit status " + std::to_string(r.exit_code);
}

// Wider than a failure: a nonzero exit status counts here, though disagreement() accepts one that
// all programs share. It only decides whether a run under a memory limit is worth repeating
// without the limit.
bool abnormal(const child_result& r) {
  return r.timed_out || r.signal != 0 || r.exit_code != 0 || !r.err.empty();
}

// Runs every program on one instance and says how they disagree.
class checker {
 public:
  // With cannot_run, problem() holds the message; with fail, found() holds the verdict.
  enum class outcome { agree, fail, cancelled, cannot_run };

  explicit checker(const check_settings& settings) : settings_(settings) {}

  // Runs the programs one after another on the same input. Only agree and fail leave one result
  // per program and a fresh verdict; the other outcomes return early, so results() may be short
  // and found() may still belong to an earlier instance. The tag is the instance's index in its
  // batch, the number that job_pool later compares through cut_above.
  outcome check(const std::string& text, long long tag) {
    if (const int error = input_.set(text); error != 0) {
      problem_ = std::string("cannot hold an instance: ") + std::strerror(error);
      return outcome::cannot_run;
    }
    results_.clear();
    // A checker serves many instances, so the flags of the previous one are cleared.
    rerun_.assign(settings_.programs.size(), false);
    for (std::size_t i = 0; i < settings_.programs.size(); ++i) {
      results_.push_back(run(settings_.programs[i], tag, settings_.memory));
      child_result& r = results_.back();
      if (!r.start_error.empty()) {
        problem_ = "cannot run " + settings_.programs[i].path + ": " + r.start_error;
        return outcome::cannot_run;
      }
      if (r.cancelled) return outcome::cancelled;
      // Under an address-space limit, a program that fails is run again without it: when it
      // then ends normally, the limit was what it ran into.
      if (settings_.memory && abnormal(r) && !r.timed_out) {
        // Only the flag comes from this second run; results_ keeps the run under the limit, which
        // is the one reported. A timeout is never repeated, as it would cost the full time again.
        const child_result free = run(settings_.programs[i], tag, std::nullopt);
        if (free.cancelled) return outcome::cancelled;
        rerun_[i] = !abnormal(free);
      }
    }
    verdict_ = disagreement();
    return verdict_ ? outcome::fail : outcome::agree;
  }

  const std::vector<child_result>& results() const { return results_; }
  const std::optional<verdict>& found() const { return verdict_; }
  const std::string& problem() const { return problem_; }

 private:
  // The limit is a parameter and not read from settings_, so that check() can repeat a run without
  // it.
  child_result run(const program& p, long long tag, std::optional<unsigned long long> memory) {
    instances::child_options options;
    options.stdin_fd = input_.fd();
    options.timeout_seconds = settings_.timeout;
    options.address_space_limit = memory;
    options.kept_bytes = kept_output_bytes;
    options.groups = settings_.groups;
    options.tag = tag;
    return instances::run_child(p.path, options);
  }

  // Looks first at how each program ended, then compares the programs. With A, B and C, where B
  // prints something else than A and C crashes, the verdict is the crash of C. Equal nonzero
  // statuses with equal outputs and nothing on standard error count as agreement.
  std::optional<verdict> disagreement() const {
    const std::vector<program>& programs = settings_.programs;
    for (std::size_t i = 0; i < programs.size(); ++i) {
      const child_result& r = results_[i];
      const std::string& name = programs[i].name;
      if (r.timed_out) return verdict{failure_kind::timeout, name + " ran out of time"};
      // Comes before the tests for a signal and for standard error, since a program short of
      // memory may end in either way and would otherwise be reported as a crash or as writing to
      // standard error.
      if (rerun_[i]) return verdict{failure_kind::out_of_memory, name + " ran out of memory"};
      if (r.signal != 0) return verdict{failure_kind::crash, name + " was killed by a signal"};
      if (!r.err.empty()) {
        return verdict{failure_kind::standard_error, name + " wrote to standard error"};
      }
    }
    // Comparing each program with the first is enough, as those equal to it are equal to each
    // other. The status is compared before the output, so a pair that differs in both is reported
    // by its status.
    for (std::size_t i = 1; i < programs.size(); ++i) {
      const std::string both = programs[0].name + " and " + programs[i].name;
      if (results_[i].exit_code != results_[0].exit_code) {
        return verdict{failure_kind::different_status, both + " exit with different statuses"};
      }
      if (!(results_[i].out == results_[0].out)) {
        return verdict{failure_kind::different_output, both + " print different outputs"};
      }
    }
    return std::nullopt;
  }

  // Held by reference: the settings must outlive the checker, and a change to them shows in its
  // next check.
  const check_settings& settings_;
  instances::child_input input_;
  std::vector<child_result> results_;
  std::vector<bool> rerun_;  // passed when run again without the memory limit
  std::optional<verdict> verdict_;
  std::string problem_;
};

// The set of signals that interrupt stress; they are taken by a thread of their own. One that
// stress was started with ignored (nohup, a background job of a script) stays ignored.
sigset_t interrupting_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    // A null new action makes sigaction only report the current one. An ignored signal is left out
    // of the set, so it is neither blocked nor waited for and stays without effect.
    if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&set, s);
  }
  return set;
}

// The number of the signal, or 0 while there was none. The signal thread stores it before it stops
// the groups, and it is not cleared afterwards, so code that finds the checks ended can ask here
// for the cause.
std::atomic<int> interrupted_by{0};

// A failing instance with what the programs did on it.
struct failure {
  // Counted from 0 within the batch that was checked; the number of a random run is one more.
  std::size_t index = 0;
  std::string text;
  std::vector<child_result> results;
  verdict why;
};

// The progress line on standard error: rewritten in place on a terminal, otherwise a line
// every ten seconds. The first line, with the seed, is shown at once.
class progress {
 public:
  progress(bool enabled, unsigned long long seed, unsigned long long runs)
      : enabled_(enabled), terminal_(isatty(STDERR_FILENO) == 1), seed_(seed), runs_(runs) {}

  // Without force, a call before next_ returns at once, so the waiting loop of job_pool may call
  // this as often as it likes.
  void update(unsigned long long done, bool force = false) {
    if (!enabled_) return;
    const double elapsed = seconds();
    if (!force && elapsed < next_) return;
    next_ = elapsed + (terminal_ ? 0.5 : 10);
    std::string line = "stress: seed " + std::to_string(seed_) + ", " + std::to_string(done) +
                       " of " + count_of(runs_, "run", "runs");
    // The rate is a divisor below, so at least one run must be done; the short wait avoids figures
    // from too small a sample. With 300 of 1000 runs done after 2 s the line says 150 runs/s and 5
    // s left (700 / 150 = 4.7, rounded).
    if (elapsed > 0.2 && done > 0) {
      const double rate = static_cast<double>(done) / elapsed;
      char figures[96];
      std::snprintf(figures, sizeof figures, ", %.0f runs/s, %.0f s left", rate,
                    static_cast<double>(runs_ - done) / rate);
      line += figures;
    }
    // On a terminal the cursor goes back to the start and the old line is erased, so a shorter
    // line leaves no remains of a longer one.
    std::fprintf(stderr, "%s%s%s", terminal_ ? "\r\033[K" : "", line.c_str(),
                 terminal_ ? "" : "\n");
    std::fflush(stderr);
    shown_ = true;
  }

  // Ends the rewritten line so that the report starts on a fresh one. Later updates do nothing and
  // a second call prints nothing, so fatal() may call it again.
  void finish() {
    if (shown_ && terminal_) std::fputs("\n", stderr);
    shown_ = false;
    enabled_ = false;
  }

  double seconds() const {
    return std::chrono::duration<double>(seconds_clock::now() - start_).count();
  }

 private:
  bool enabled_;
  bool terminal_;
  unsigned long long seed_;
  unsigned long long runs_;
  bool shown_ = false;
  double next_ = 0;
  seconds_clock::time_point start_ = seconds_clock::now();
};

// The workers: each has a checker of its own and takes the next task in order.
class job_pool {
 public:
  // One checker per job, because a checker holds the input, results and verdict of a single
  // instance and cannot be shared by threads.
  job_pool(std::size_t jobs, const check_settings& settings) : settings_(settings) {
    for (std::size_t j = 0; j < jobs; ++j) checkers_.push_back(std::make_unique<checker>(settings));
  }

  std::size_t size() const { return checkers_.size(); }

  // Checks the instances make(0..count-1), several at once, and returns the lowest index that
  // fails (with `expected` as its reason, when given) once every lower index has passed.
  // Nothing when all pass, or when the run was stopped before (see stopped() and problem()):
  // then what failed so far is returned. `progress_line`, when given, is updated meanwhile.
  std::optional<failure> first(unsigned long long count,
                               const std::function<std::string(unsigned long long)>& make,
                               const std::optional<std::string>& expected,
                               progress* progress_line = nullptr,
                               std::optional<seconds_clock::time_point> deadline = {}) {
    // The same groups serve one call after another, so they are reset before any worker can ask
    // whether they are stopped.
    settings_.groups->reset();
    out_of_time_ = false;
    std::atomic<unsigned long long> next{0};
    // Starts at count, so that one comparison ends a worker both at the end of the batch and
    // beyond a failure. With a failure at 40 of 100, a worker that draws 41 stops, while one still
    // busy with 12 finishes it.
    std::atomic<unsigned long long> lowest{count};
    std::atomic<unsigned long long> done{0};
    std::optional<failure> found;
    std::mutex mutex;
    std::condition_variable finished;
    // Guarded by mutex, as is found.
    std::size_t running = 0;
    auto work = [&](checker& check) {
      try {
        for (;;) {
          // Indexes are handed out in rising order, so when index i fails, every lower one has
          // already been given to a worker. This is what makes the reported failure the lowest.
          const unsigned long long i = next.fetch_add(1);
          if (i >= lowest.load() || settings_.groups->stopped()) break;
          const std::string text = make(i);
          const checker::outcome got = check.check(text, static_cast<long long>(i));
          if (got == checker::outcome::cannot_run) {
            fail(check.problem());
            break;
          }
          // A cancelled check is neither a pass nor a failure; the test at the top of the loop
          // then decides whether this worker ends.
          if (got == checker::outcome::cancelled) continue;
          // A failure for another reason than the expected one counts as done, so that shrinking
          // cannot slide from one failure to a different one.
          if (got == checker::outcome::fail && (!expected || check.found()->reason == *expected)) {
            const std::lock_guard<std::mutex> lock(mutex);
            // Tested again under the lock, since another worker may have stored a lower index
            // meanwhile. If 7 fails and then 5, 5 replaces it; if 9 fails after that, it is
            // dropped.
            if (i < lowest.load()) {
              lowest.store(i);
              found = failure{i, text, check.results(), *check.found()};
              // Instances with higher tags can no longer change the answer; lower ones must still
              // run to their end.
              settings_.groups->cut_above(static_cast<long long>(i));
            }
          } else {
            done.fetch_add(1);
          }
        }
      } catch (const std::bad_alloc&) {
        // An exception that left the thread function would terminate the process. Lack of memory
        // only sets a flag, which needs no memory itself; length_error is caught too, as a string
        // beyond its maximum size throws that instead of bad_alloc.
        out_of_memory_.store(true);
        settings_.groups->stop_all();
      } catch (const std::length_error&) {
        out_of_memory_.store(true);
        settings_.groups->stop_all();
      } catch (const std::runtime_error& error) {
        // make may throw this as well, as the reader of corpus files does; the text becomes
        // problem().
        fail(error.what());
      }
      // Reached on the normal way out and after each exception caught above. A worker that left
      // without counting itself out would keep the loop below waiting forever.
      const std::lock_guard<std::mutex> lock(mutex);
      --running;
      finished.notify_all();
    };
    std::vector<std::thread> threads;
    try {
      // No more threads than instances. An empty batch starts none and returns nothing at once,
      // and a batch of one always runs on checkers_[0], on which first_checker() relies.
      const std::size_t wanted =
          static_cast<std::size_t>(std::min<unsigned long long>(checkers_.size(), count));
      for (std::size_t j = 0; j < wanted; ++j) {
        {
          // Counted before the thread exists: a quick worker could otherwise subtract itself first
          // and wrap the unsigned count.
          const std::lock_guard<std::mutex> lock(mutex);
          ++running;
        }
        try {
          threads.emplace_back(work, std::ref(*checkers_[j]));
        } catch (...) {
          // No worker will subtract this count, so it is taken back before the exception goes on.
          const std::lock_guard<std::mutex> lock(mutex);
          --running;
          throw;
        }
      }
    } catch (const std::system_error&) {
      // Too few threads is no error as long as one has started: with 3 of 8 running, those 3 take
      // all the instances.
      if (threads.empty()) fail("cannot start a thread");
    }
    // What programs left behind outside their groups is ended every second.
    auto next_sweep = seconds_clock::now() + std::chrono::seconds(1);
    {
      // The calling thread does no checks itself; it watches over time, signals and leftovers
      // until the last worker has counted itself out.
      std::unique_lock<std::mutex> lock(mutex);
      while (running > 0) {
        // The lock is released during the wait. The limit of 100 ms is what lets the deadline and
        // a signal be noticed while no worker ends.
        finished.wait_for(lock, std::chrono::milliseconds(100));
        if (deadline && seconds_clock::now() >= *deadline && !out_of_time_) {
          out_of_time_ = true;
          // Tags start at 0, so a cut above -1 covers the whole batch. Setting lowest to 0 ends
          // the workers at their next index and also keeps a late failure from being stored, as no
          // index is below 0.
          settings_.groups->cut_above(-1);
          lowest.store(0);
        }
        // Asked on each pass, and not left to the signal thread alone: a signal that came before
        // the reset at the start of this call would otherwise be lost.
        if (interrupted_by.load() != 0) settings_.groups->stop_all();
        if (seconds_clock::now() >= next_sweep) {
          next_sweep = seconds_clock::now() + std::chrono::seconds(1);
          settings_.groups->end_orphans();
        }
        if (progress_line != nullptr) {
          // Writing to the terminal can block, and workers need the mutex to record a failure or
          // to end.
          lock.unlock();
          progress_line->update(done.load());
          lock.lock();
        }
      }
    }
    // The count reaches 0 slightly before the threads have returned, and a std::thread must be
    // joined before it is destroyed. After this the workers touch none of the local variables any
    // more.
    for (std::thread& t : threads) t.join();
    passed_ = done.load();
    // A failure found before the deadline is dropped, since lower indexes may have been cut off
    // unchecked.
    if (out_of_time_) return std::nullopt;
    return found;
  }

  // True when the checks were ended early: interrupted, out of time or a fatal problem.
  bool stopped() const { return settings_.groups->stopped() || out_of_time_; }
  bool out_of_time() const { return out_of_time_; }
  bool out_of_memory() const { return out_of_memory_.load(); }
  const std::string& problem() const { return problem_; }
  // Counts from the latest call of first() only, and includes instances that failed for another
  // reason than the expected one.
  unsigned long long passed() const { return passed_; }
  // After a batch of one this is the checker that ran it, so its results are those of that
  // instance even when nothing failed.
  checker& first_checker() { return *checkers_[0]; }

 private:
  // The first problem is kept, as later ones may only follow from it. Called from workers and from
  // the calling thread, hence a mutex of its own.
  void fail(const std::string& problem) {
    const std::lock_guard<std::mutex> lock(problem_mutex_);
    if (problem_.empty()) problem_ = problem;
    settings_.groups->stop_all();
  }

  const check_settings& settings_;
  std::vector<std::unique_ptr<checker>> checkers_;
  std::mutex problem_mutex_;
  // Neither this nor out_of_memory_ is cleared between calls: once set they stay, and callers test
  // them after each batch before they use its result.
  std::string problem_;
  std::atomic<bool> out_of_memory_{false};
  // Used only by the thread that calls first(), so unlike out_of_memory_ it need not be atomic.
  bool out_of_time_ = false;
  unsigned long long passed_ = 0;
};

// One generated instance of either family.
struct instance {
  // Selects which of the two members below holds the instance; the other keeps its default.
  bool is_tree = true;
  instances::tree_instance tree;
  std::string word;

  // The exact text that the programs read; it is also what is saved, shown and later shrunk, so a
  // failure needs no other form of its instance.
  std::string text() const {
    return is_tree ? instances::tree_text(tree.parents, tree.k) : instances::word_text(word);
  }
};

struct family_settings {
  bool trees = true;
  instances::tree_settings tree;
  instances::word_settings word;
};

// The generator of run `run` (counted from 1): seeded by the seed and the run alone.
std::mt19937_64 generator_of_run(unsigned long long seed, unsigned long long run) {
  // seed_seq uses only 32 bits of each value, so both numbers are passed as two halves. Without
  // the upper halves, seeds 1 and 4294967297 would give the same instances.
  std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                         static_cast<std::uint32_t>(run), static_cast<std::uint32_t>(run >> 32)};
  return std::mt19937_64(sequence);
}

// The generator is local to the call, so workers can draw any runs in any order and get the same
// instances.
instance generate(const family_settings& family, unsigned long long seed, unsigned long long run) {
  std::mt19937_64 rng = generator_of_run(seed, run);
  instance made;
  made.is_tree = family.trees;
  if (family.trees) {
    made.tree = instances::make_tree_instance(family.tree, rng);
  } else {
    made.word = instances::make_word(family.word, rng);
  }
  return made;
}

// The size of an instance from its text: the vertices of a tree, the bytes of a word.
std::string size_of(const std::string& text, bool trees) {
  // The text of a word ends with a newline that is not part of it: four bytes of text are a word
  // of three.
  if (!trees) return count_of(text.empty() ? 0 : text.size() - 1, "byte", "bytes");
  // A tree's text starts with its number of vertices, and strtoull stops at the first byte after
  // it.
  return count_of(std::strtoull(text.c_str(), nullptr, 10), "vertex", "vertices");
}

// The instance as shown: a tree instance as its text, a word quoted; cut when long.
std::string shown(const std::string& text, bool trees) {
  if (!trees) {
    // The final newline is taken off before quoting, so that it does not show up as a byte of the
    // word.
    const bool newline = !text.empty() && text.back() == '\n';
    return instances::quoted(newline ? text.substr(0, text.size() - 1) : text, shown_bytes) + "\n";
  }
  // Cut only beyond twice the length that is then shown: a text of 700 bytes is printed whole, one
  // of 900 as its first 400 bytes and its size.
  if (text.size() <= 2 * shown_bytes) return text;
  return text.substr(0, shown_bytes) + "... (" + std::to_string(text.size()) + " bytes)\n";
}

std::string results_text(const std::vector<child_result>& results, const check_settings& settings) {
  std::string text;
  // results[i] belongs to programs[i]; going by the number of results keeps this valid for a check
  // that ended early.
  for (std::size_t i = 0; i < results.size(); ++i) {
    const child_result& r = results[i];
    text += settings.programs[i].name + ": " + how_it_ended(r, settings) + "\n";
    // The full size is passed besides the kept bytes, as a long output is held only in part.
    text += "  standard output: " + instances::quoted(r.out.kept, shown_bytes, r.out.size) + "\n";
    if (!r.err.empty()) {
      text += "  standard error: " + instances::quoted(r.err.kept, shown_bytes, r.err.size) + "\n";
    }
  }
  return text;
}

// Writes `content` to `path`; the error number, or 0.
int write_file(const std::string& path, const std::string& content) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  std::size_t done = 0;
  int error = 0;
  while (done < content.size()) {
    const ssize_t written = write(fd, content.data() + done, content.size() - done);
    // A signal may interrupt the write before any byte is taken; it is simply tried again. A short
    // write goes on from where it stopped.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that takes nothing does not set errno, so it is reported as a full disk.
      error = written < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  // Some file systems report a failed write only at close; an earlier error takes precedence.
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

// Success may mean only that the text is in the buffer. Callers may ignore the result, because the
// stream remembers an error and finish_report() asks for it.
bool print(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// Everything a report needs besides the failure itself.
struct report_context {
  const check_settings* settings;
  bool trees;
  std::string command;  // the command line, quoted for a shell
  unsigned long long seed;
  std::string save;    // or empty
  std::string corpus;  // or empty
  // A file that cannot be written does not stop the report; it only turns the final status from 1
  // into 2.
  bool write_failed = false;
  bool saved = false;  // something was written to `save`
};

// Writes the failing instance into the corpus folder, with a text file beside it.
void keep_in_corpus(report_context& context, const std::string& name, const failure& f,
                    const std::string& where) {
  if (context.corpus.empty()) return;
  // The name begins with tree- or word-, by which corpus_files later leaves out the instances of
  // the other family.
  const std::string base = context.corpus + "/" + name;
  std::string about = "command: " + context.command + "\n";
  about += "seed: " + std::to_string(context.seed) + "\n";
  about += where + "\n";
  about += "kind: " + std::string(kind_names[static_cast<int>(f.why.kind)]) + "\n";
  about += "failure: " + f.why.reason + "\n";
  about += "instance: " + size_of(f.text, context.trees) + ", " + name + ".in\n";
  about += results_text(f.results, *context.settings);
  // The pairs refer to the two contents without copying them. Both files are tried even if the
  // first cannot be written.
  for (const auto& [path, content] :
       {std::pair<std::string, const std::string&>{base + ".in", f.text}, {base + ".txt", about}}) {
    if (const int error = write_file(path, content); error != 0) {
      std::fprintf(stderr, "stress: cannot write %s: %s\n", path.c_str(), std::strerror(error));
      context.write_failed = true;
    }
  }
}

void save_instance(report_context& context, const std::string& text) {
  if (context.save.empty()) return;
  // Set before the write, so that a file written only in part is not removed at the end as unused.
  context.saved = true;
  if (const int error = write_file(context.save, text); error != 0) {
    std::fprintf(stderr, "stress: cannot write %s: %s\n", context.save.c_str(),
                 std::strerror(error));
    context.write_failed = true;
  }
}

// The status after a report: 1, or 2 when it could not be written whole.
int finish_report(const report_context& context) {
  // The flush brings out what is still buffered, and ferror tells of any earlier print that
  // failed.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "stress: cannot write the result: %s\n", std::strerror(errno));
    return 2;
  }
  return context.write_failed ? 2 : 1;
}

// Call only after a signal has been noticed. The result follows the convention of shells: SIGINT,
// number 2, gives 130.
int interrupted_status() {
  const int signal_number = interrupted_by.load();
  std::fflush(stdout);
  return 128 + signal_number;
}

std::string interrupted_text() {
  const int signal_number = interrupted_by.load();
  return std::string("stress: interrupted by ") + (signal_number == SIGINT    ? "SIGINT"
                                                   : signal_number == SIGTERM ? "SIGTERM"
                                                                              : "SIGHUP");
}

// Reports a failing run: as generated, checked once more, then shrunk within --shrink-time.
int report_failure(job_pool& pool, const family_settings& family, report_context& context,
                   failure found, unsigned long long run, unsigned long long runs, bool no_shrink,
                   double shrink_time) {
  // Returns the exit status, or -1 when the pool met a fatal problem, which the caller then prints
  // through fatal().
  const check_settings& settings = *context.settings;
  const std::string run_text = "run " + std::to_string(run) + " of " + std::to_string(runs);
  const std::string name = std::string(family.trees ? "tree" : "word") + "-seed" +
                           std::to_string(context.seed) + "-run" + std::to_string(run);
  print("stress: " + found.why.reason + " on " + run_text + " (seed " +
        std::to_string(context.seed) + ")\n");
  print("instance as generated, " + size_of(found.text, family.trees) + ":\n" +
        shown(found.text, family.trees) + results_text(found.results, settings));
  // The failure is shown, saved and kept before anything else runs, so that it is not lost if the
  // replay or the shrinking is interrupted.
  std::fflush(stdout);
  save_instance(context, found.text);
  // substr(4) removes the leading "run ", so the line reads "run: 42 of 1000".
  keep_in_corpus(context, name, found, "run: " + run_text.substr(4));

  // A failure that does not come back is not shrunk.
  const auto again = pool.first(
      1, [&](unsigned long long) { return found.text; }, found.why.reason);
  // This and the next test must come before the look at again: a replay that was stopped returns
  // nothing as well and would be taken for a flaky failure.
  if (interrupted_by.load() != 0) {
    print(interrupted_text() + " before shrinking (seed " + std::to_string(context.seed) + ")\n");
    finish_report(context);
    return interrupted_status();
  }
  if (!pool.problem().empty() || pool.out_of_memory()) return -1;
  if (!again) {
    print(
        "stress: the failure did not come back when the instance was run again: flaky, not "
        "shrunk; on the second run:\n" +
        results_text(pool.first_checker().results(), settings));
    return finish_report(context);
  }
  if (no_shrink) return finish_report(context);

  // Starts as the replayed failure, so that text and results belong together even if no candidate
  // fails.
  failure best = *again;
  unsigned long long tried = 0;
  const auto deadline = seconds_clock::now() + std::chrono::duration_cast<seconds_clock::duration>(
                                                   std::chrono::duration<double>(shrink_time));
  // Thrown by the test to leave shrink_tree or shrink_word from within; best lies outside them and
  // keeps the smallest failure reached so far.
  struct stop_shrinking {};
  const instances::first_failing test =
      [&](const std::vector<std::string>& texts) -> std::optional<std::size_t> {
    if (seconds_clock::now() >= deadline) throw stop_shrinking{};
    auto failing = pool.first(
        texts.size(), [&](unsigned long long i) { return texts[i]; }, found.why.reason, nullptr,
        deadline);
    // Must come before the result is used: a batch that was stopped may return a failure that is
    // not its lowest, and the shrinking would then depend on timing.
    if (pool.stopped()) throw stop_shrinking{};
    // Counts as if the candidates were tried one by one: a first failure at index 2 of 8 adds 3,
    // not 8, so the figure does not depend on how many ran at once.
    tried += failing ? failing->index + 1 : texts.size();
    if (!failing) return std::nullopt;
    best = std::move(*failing);
    return best.index;
  };
  bool complete = true;
  try {
    if (family.trees) {
      // The tree is rebuilt from its text: n, then k, then n - 1 parents. The guard on n avoids a
      // wrapped size, and a single vertex has no parents.
      instances::tree_instance tree;
      std::istringstream in(found.text);
      int n = 0;
      in >> n >> tree.k;
      tree.parents.resize(n > 0 ? static_cast<std::size_t>(n) - 1 : 0);
      for (int& p : tree.parents) in >> p;
      instances::shrink_tree(std::move(tree), family.tree.k, test, pool.size());
    } else {
      // The newline at the end is not part of the word and is left off.
      instances::shrink_word(found.text.substr(0, found.text.size() - 1),
                             instances::alphabet_bytes(family.word.kind), test, pool.size());
    }
  } catch (const stop_shrinking&) {
    complete = false;
  }
  // A fatal problem also ends the shrinking through stop_shrinking, so it is told apart here,
  // before anything is printed.
  if (!pool.problem().empty() || pool.out_of_memory()) return -1;
  std::string how = "instance shrunk from " + size_of(found.text, family.trees) + " to " +
                    size_of(best.text, family.trees) + " (" +
                    count_of(tried, "candidate", "candidates") + " tried";
  // An interruption also leaves complete false, so it is tested before the time limit is blamed.
  if (interrupted_by.load() != 0) {
    how =
        interrupted_text() + " while shrinking (seed " + std::to_string(context.seed) + "); " + how;
  } else if (!complete) {
    how += ", stopped by --shrink-time " + seconds_text(shrink_time) + " s";
  }
  print(how + "), on which " + best.why.reason + ":\n" + shown(best.text, family.trees) +
        results_text(best.results, settings));
  // Replaces the instance as generated in the --save file, while the corpus gets the shrunk one
  // under a name of its own.
  save_instance(context, best.text);
  keep_in_corpus(context, name + "-shrunk", best, "run: " + run_text.substr(4) + ", shrunk");
  // Called even after an interruption, so that a failed write is still reported; the signal then
  // decides the status.
  const int status = finish_report(context);
  return interrupted_by.load() != 0 ? interrupted_status() : status;
}

// The instance files (regular files named *.in) of a corpus folder that suit the family, in
// name order.
std::vector<std::string> corpus_files(const std::string& folder, bool trees) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  // Only the prefix of the other family excludes a file: for trees word-a.in is skipped, while
  // tree-a.in and other.in are both taken.
  const std::string other = trees ? "word-" : "tree-";
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat info {};
    // The length test keeps the position passed to compare valid and leaves out a file named just
    // .in.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".in") == 0 &&
        name.rfind(other, 0) != 0 && stat((folder + "/" + name).c_str(), &info) == 0 &&
        S_ISREG(info.st_mode)) {
      names.push_back(name);
    }
  }
  closedir(dir);
  // readdir gives no fixed order; sorted names make the lowest failing index mean the same file
  // each time.
  std::sort(names.begin(), names.end());
  return names;
}

std::string shell_quoted(const std::string& word) {
  // An empty word must be quoted, or it would vanish from the command line.
  if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789_-+=.,/:@%") == std::string::npos) {
    return word;
  }
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so the string is closed, an escaped quote is
  // added and the string is opened again.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Creates the folder if it does not exist; the error number, or 0.
int prepare_folder(const std::string& folder) {
  // EEXIST is also the answer for a plain file of that name, hence the checks below. Only the last
  // folder of the path is created; a missing parent is an error.
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  // Creating files in a folder takes both write and search permission.
  if (access(folder.c_str(), W_OK | X_OK) != 0) return errno;
  return 0;
}

int run_stress(int argc, char** argv, int closed_descriptors) {
  CLI::App app{
      "Runs two or more programs on random instances of one family and stops at the first\n"
      "instance on which their standard outputs or exit statuses differ, or one of them writes\n"
      "to standard error, is killed by a signal or runs out of time or memory. Prints that\n"
      "instance as generated, then shrunk to a small one that fails the same way, with what\n"
      "each program did.\n"
      "Exit status: 0 no difference found, 1 a difference found, 2 a usage error, a program\n"
      "that cannot be run, a result that cannot be written or no memory left for stress;\n"
      "130, 143 or 129 after SIGINT, SIGTERM or SIGHUP."};
  std::string family;
  std::vector<std::string> names;
  long long runs = 1000;
  unsigned long long seed = std::random_device{}();
  double timeout = 10;
  // sysconf returns -1 when it cannot tell, which must not become the number of jobs.
  long long jobs = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  // 0 means no limit; the option itself accepts only values from 1.
  long long memory_mib = 0;
  double shrink_time = 60;
  bool quiet = false;
  bool no_shrink = false;
  std::string save;
  std::string corpus;
  app.add_option("--family", family,
                 "instances: tree (for the tree counters) or word (for the preorder programs)")
      ->required()
      ->check(CLI::IsMember({"tree", "word"}));
  app.add_option("--programs", names,
                 "two or more programs, comma-separated: names in the folder of stress, or paths "
                 "(with a /)")
      ->required()
      ->delimiter(',')
      ->type_name("PROGRAM,PROGRAM[,...]");
  instances::add_integer_option(app, "--runs", runs, 1, LLONG_MAX, "number of random instances");
  instances::add_integer_option(app, "--seed", seed, 0, ULLONG_MAX,
                                "seed of the random generator; the same seed repeats a run, for "
                                "any --jobs (default: drawn, and printed)")
      ->default_str("");
  instances::add_seconds_option(app, "--timeout", timeout, 0.001, 1e9,
                                "seconds a program may run on one instance");
  instances::add_integer_option(app, "--jobs", jobs, 1, 1024,
                                "programs run at once (default: the number of online cores)")
      ->default_str("");
  instances::add_integer_option(app, "--memory", memory_mib, 1, 1LL << 30,
                                "address-space limit of each program run, in MiB (as ulimit -v "
                                "sets it); running out of it is a failure of its own")
      ->default_str("");
  instances::add_seconds_option(app, "--shrink-time", shrink_time, 0, 1e9,
                                "seconds that shrinking may take at most");
  app.add_option("--save", save,
                 "write the failing instance to this file: as generated, then shrunk");
  app.add_option("--corpus", corpus,
                 "folder of kept failures: its instances are checked first, and every failure "
                 "found is written there");
  app.add_flag("--no-shrink", no_shrink, "report the failing instance as it was generated");
  app.add_flag("--quiet", quiet, "no progress line on standard error");
  instances::add_version_flag(app);

  family_settings family_of_instances;
  instances::tree_settings& tree = family_of_instances.tree;
  // All shapes are the default, which the options added below may replace.
  tree.shapes.clear();
  for (std::size_t i = 0; i < std::size(instances::tree_shape_names); ++i) {
    tree.shapes.push_back(static_cast<instances::tree_shape>(i));
  }
  tree.n = {1, 60};
  instances::add_tree_options(app, tree, "Trees (--family tree)");
  instances::word_settings& word = family_of_instances.word;
  word.kind = instances::alphabet::admissible;
  word.length = {0, 10};
  instances::add_word_options(app, word, "Words (--family word)");
  app.footer(std::string(instances::tree_shapes_help) + "\n" + instances::alphabets_help +
             "\n"
             "Every program reads the same instance text. tree_count_bounded honours K and agrees\n"
             "with the cherry counters (tree_count_pairs, tree_count_brute, tree_count_mont) only\n"
             "for K = 3, the default. preorder_brute and preorder_greedy agree on admissible\n"
             "words, the default alphabet, and differ by design on bytes from 0x7B on. A failing\n"
             "instance shrinks within the family asked for: K stays in its range, and the bytes\n"
             "of a word in the alphabet.\n"
             "\n"
             "Example:\n"
             "  stress --family tree --shape random --n 1..60 --runs 10000 --seed 7 \\\n"
             "      --programs tree_count_pairs,tree_count_brute,tree_count_mont\n");
  // A negative value means that the run goes on; any other is the exit status.
  if (const int status = instances::parse_arguments(app, argc, argv); status >= 0) return status;

  const bool trees = family == "tree";
  family_of_instances.trees = trees;
  for (const char* option : {"--shape", "--n", "--k", "--leaves", "--relabel"}) {
    if (!trees && app.count(option) > 0) {
      std::fprintf(stderr, "stress: %s applies to --family tree\n", option);
      return 2;
    }
  }
  for (const char* option : {"--alphabet", "--order", "--length"}) {
    if (trees && app.count(option) > 0) {
      std::fprintf(stderr, "stress: %s applies to --family word\n", option);
      return 2;
    }
  }
  // An empty path stands for no file further on, so one that was given empty must be refused here.
  if (app.count("--save") > 0 && save.empty()) {
    std::fputs("stress: --save: the path is empty\n", stderr);
    return 2;
  }
  if (app.count("--corpus") > 0 && corpus.empty()) {
    std::fputs("stress: --corpus: the path is empty\n", stderr);
    return 2;
  }
  // closed_descriptors has bit 1 << fd set for a standard stream that was closed at the start.
  if ((closed_descriptors & (1 << STDOUT_FILENO)) != 0) {
    std::fputs("stress: cannot write the result: standard output is closed\n", stderr);
    return 2;
  }

  if (names.size() < 2) {
    std::fputs("stress: --programs takes two or more programs, to compare\n", stderr);
    return 2;
  }
  check_settings settings;
  const std::string folder = own_folder();
  for (const std::string& name : names) {
    // A bare name is looked up beside stress and not in PATH; anything with a slash is used as it
    // is.
    const std::string path = name.find('/') == std::string::npos ? folder + "/" + name : name;
    if (access(path.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "stress: cannot run %s: %s\n", path.c_str(), std::strerror(errno));
      return 2;
    }
    settings.programs.push_back({name, path});
  }
  // Compared by the last part of the path, so the notes also appear for programs given with a
  // folder. They are only notes; the run goes on.
  std::vector<std::string> bases;
  for (const program& p : settings.programs) bases.push_back(base_name(p.path));
  auto has = [&](const char* base) {
    return std::find(bases.begin(), bases.end(), base) != bases.end();
  };
  if (trees && has("tree_count_bounded") && (tree.k.low != 3 || tree.k.high != 3)) {
    std::fputs(
        "stress: note: tree_count_bounded honours K; the cherry counters agree with it "
        "only for K = 3\n",
        stderr);
  }
  if (!trees && has("preorder_brute") && has("preorder_greedy") &&
      word.kind == instances::alphabet::bytes) {
    std::fputs(
        "stress: note: preorder_brute and preorder_greedy agree on admissible words only "
        "(bytes below 0x7B)\n",
        stderr);
  }

  // The files that a failure goes to must be writable before the first run.
  bool save_created = false;
  if (!save.empty()) {
    // Asked before open, which creates the file. Without O_TRUNC an existing file keeps its
    // content until a failure is saved.
    save_created = access(save.c_str(), F_OK) != 0;
    const int fd = open(save.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      std::fprintf(stderr, "stress: cannot write %s: %s\n", save.c_str(), std::strerror(errno));
      return 2;
    }
    close(fd);
  }
  if (!corpus.empty()) {
    if (const int error = prepare_folder(corpus); error != 0) {
      std::fprintf(stderr, "stress: cannot write to the corpus folder %s: %s\n", corpus.c_str(),
                   std::strerror(error));
      return 2;
    }
  }

  // From here on children run: an interruption ends them before stress ends.
  const sigset_t interrupting = interrupting_signals();
  // Done before any thread starts, since threads inherit the mask; a signal left unblocked in one
  // of them could end the process instead of reaching sigwait.
  pthread_sigmask(SIG_BLOCK, &interrupting, nullptr);
  // Writing to a closed pipe then fails with an error that finish_report() can report, instead of
  // killing stress.
  std::signal(SIGPIPE, SIG_IGN);
  instances::adopt_orphans();
  instances::child_groups groups;
  std::thread([&groups, interrupting] {
    int signal_number = 0;
    // sigwait returns nonzero on an error and is then called again. One signal is enough to end
    // the run, so the thread does not wait for a second.
    while (sigwait(&interrupting, &signal_number) != 0) {
    }
    interrupted_by.store(signal_number);
    groups.stop_all();
  }).detach();
  settings.timeout = timeout;
  settings.groups = &groups;
  // MiB to bytes: 512 becomes 536870912. Without --memory the optional stays empty.
  if (memory_mib > 0) settings.memory = static_cast<unsigned long long>(memory_mib) << 20;

  std::string command;
  for (int i = 0; i < argc; ++i) command += (i > 0 ? " " : "") + shell_quoted(argv[i]);
  report_context context{&settings, trees, command, seed, save, corpus};
  // A --save file made by the check up front goes again when nothing was written to it.
  struct remove_unused_save {
    const report_context& context;
    bool created;
    // A destructor, so that it acts on every return below. An existing file was not created here
    // and is left alone.
    ~remove_unused_save() {
      if (created && !context.saved) unlink(context.save.c_str());
    }
  } unused_save{context, save_created};
  // The pool keeps a reference to settings, so they are completed above before it is used.
  job_pool pool(static_cast<std::size_t>(jobs), settings);
  progress shown_progress(!quiet, seed, static_cast<unsigned long long>(runs));
  auto fatal = [&]() {
    shown_progress.finish();
    if (pool.out_of_memory()) {
      std::fputs("stress: out of memory: an instance or an output is too large to hold\n", stderr);
    } else {
      std::fprintf(stderr, "stress: %s\n", pool.problem().c_str());
    }
    return 2;
  };
  auto stopped_early = [&]() { return !pool.problem().empty() || pool.out_of_memory(); };

  shown_progress.update(0, true);
  // The kept failures come first.
  if (!corpus.empty()) {
    const std::vector<std::string> files = corpus_files(corpus, trees);
    // Runs on the workers; the exception it throws is caught in first() and ends stress with
    // status 2.
    auto read_file = [&](unsigned long long i) {
      const std::string path = corpus + "/" + files[i];
      std::ifstream in(path, std::ios::binary);
      std::ostringstream content;
      if (in) content << in.rdbuf();
      // Tests in and not content, because inserting an empty file sets the fail bit of content
      // only; such a file is read as an empty text.
      if (!in || in.bad()) throw std::runtime_error("cannot read " + path);
      return content.str();
    };
    const auto failing = pool.first(files.size(), read_file, std::nullopt);
    if (stopped_early()) return fatal();
    if (failing) {
      shown_progress.finish();
      print("stress: " + failing->why.reason + " on the corpus instance " + corpus + "/" +
            files[failing->index] + "\ninstance of " + size_of(failing->text, trees) + ":\n" +
            shown(failing->text, trees) + results_text(failing->results, settings));
      // A corpus failure is neither shrunk nor saved again, as its file is already there.
      return interrupted_by.load() != 0 ? interrupted_status() : finish_report(context);
    }
    if (interrupted_by.load() != 0) {
      shown_progress.finish();
      print(interrupted_text() + " while checking the corpus (seed " + std::to_string(seed) +
            ")\n");
      return interrupted_status();
    }
  }

  // Indexes count from 0, runs from 1.
  auto make_run = [&](unsigned long long i) {
    return generate(family_of_instances, seed, i + 1).text();
  };
  auto failing =
      pool.first(static_cast<unsigned long long>(runs), make_run, std::nullopt, &shown_progress);
  // A fatal problem goes before a failure, since lower runs may then be unfinished.
  if (stopped_early()) return fatal();
  // Forced, so that the last progress line shows the final count.
  if (!failing && interrupted_by.load() == 0) shown_progress.update(pool.passed(), true);
  shown_progress.finish();
  if (failing) {
    const unsigned long long run = failing->index + 1;
    const int status =
        report_failure(pool, family_of_instances, context, std::move(*failing), run,
                       static_cast<unsigned long long>(runs), no_shrink, shrink_time);
    return status < 0 ? fatal() : status;
  }
  if (interrupted_by.load() != 0) {
    print(interrupted_text() + " after " + count_of(pool.passed(), "run", "runs") + " of " +
          std::to_string(runs) + ", no difference so far (seed " + std::to_string(seed) + ")\n");
    return interrupted_status();
  }
  print("stress: no difference in " +
        count_of(static_cast<unsigned long long>(runs), "run", "runs") + " (seed " +
        std::to_string(seed) + ")\n");
  // finish_report() is not used here, as it returns 1 for a difference found.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "stress: cannot write the result: %s\n", std::strerror(errno));
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else is opened, so that no file takes the place of a closed standard stream.
  const int closed = instances::open_standard_descriptors();
  int status = 2;
  try {
    // Memory may also run out outside the workers, for instance while a report is put together;
    // that ends here. The cleanup below runs in both cases.
    status = run_stress(argc, argv, closed);
  } catch (const std::bad_alloc&) {
    std::fputs("stress: out of memory: an instance or an output is too large to hold\n", stderr);
    status = 2;
  }
  instances::end_strays();
  return status;
}
