/*
 * Runs each configured program on one instance text and turns the results into a verdict. A check
 * loads the text into the shared input, runs the programs one after another, repeats some failed
 * runs without the memory limit, and then judges the collected results together. Results and rerun
 * flags are indexed like the program list, so the judging step relies on a complete pass over it.
 */
#include "tools/checking/check.h"

#include <string.h>

#include <cstring>

#include "tools/text/text.h"

namespace checking {
namespace {

bool abnormal(const child_result& r) {
  return r.timed_out || r.signal != 0 || r.exit_code != 0 || !r.err.empty();
}

}  // namespace

void set_run_limits(check_settings& settings, bool wall_clock, double timeout, double backstop,
                    long long memory_mib) {
  // With a timeout of 10 and a backstop of 3, CPU mode allows 10 s of CPU time and 30 s on the
  // clock; wall-clock mode allows 10 s and turns the CPU limit off.
  settings.timeout = wall_clock ? timeout : backstop * timeout;
  settings.cpu_timeout = wall_clock ? 0 : timeout;
  settings.own_peak_memory = true;
  if (memory_mib > 0) settings.memory = static_cast<unsigned long long>(memory_mib) << 20;
}

std::string how_it_ended(const child_result& r, const check_settings& settings) {
  // Both limits set `timed_out`, so the CPU time used tells them apart; this test must precede the
  // general one.
  if (r.timed_out && settings.cpu_timeout > 0 && r.cpu_seconds >= settings.cpu_timeout) {
    return "took more than " + text::seconds_text(settings.cpu_timeout) +
           " s of CPU time and was killed";
  }
  if (r.timed_out) {
    return "ran longer than " + text::seconds_text(settings.timeout) + " s and was killed";
  }
  if (r.signal != 0) {
    return "killed by signal " + std::to_string(r.signal) + " (" + strsignal(r.signal) + ")";
  }
  return "exit status " + std::to_string(r.exit_code);
}

// The verdict is replaced only after every program has run: on cancelled or cannot_run, `found()`
// keeps its earlier value and `results()` may be partial.
checker::outcome checker::check(const std::string& text, long long tag) {
  if (const int error = input_.set(text); error != 0) {
    problem_ = std::string("cannot hold an instance: ") + std::strerror(error);
    return outcome::cannot_run;
  }
  results_.clear();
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
      const child_result free = run(settings_.programs[i], tag, std::nullopt);
      if (free.cancelled) return outcome::cancelled;
      // Only the flag is kept from the second run; `results_` still holds the limited one. A
      // program that exits with status 1 both times stays unflagged.
      rerun_[i] = !abnormal(free);
    }
  }
  verdict_ = disagreement();
  return verdict_ ? outcome::fail : outcome::agree;
}

child_result checker::run(const program& p, long long tag,
                          std::optional<unsigned long long> memory) {
  process::child_options options;
  options.stdin_fd = input_.fd();
  options.timeout_seconds = settings_.timeout;
  options.address_space_limit = memory;
  options.kept_bytes = kept_output_bytes;
  options.groups = settings_.groups;
  options.tag = tag;
  options.own_peak_memory = settings_.own_peak_memory;
  options.cpu_timeout_seconds = settings_.cpu_timeout;
  return settings_.run ? settings_.run(p.path, options) : process::run_child(p.path, options);
}

// Failures of single programs come before comparisons, and the earliest program in the list wins.
// A nonzero status alone is no failure: programs that all exit with 1 and print the same output
// agree.
std::optional<verdict> checker::disagreement() const {
  const std::vector<program>& programs = settings_.programs;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const child_result& r = results_[i];
    const std::string& name = programs[i].name;
    if (r.timed_out) return verdict{failure_kind::timeout, name + " ran out of time"};
    // Tested before the signal, since a program that hits the limit may die by one and would count
    // as a crash.
    if (rerun_[i]) return verdict{failure_kind::out_of_memory, name + " ran out of memory"};
    if (r.signal != 0) return verdict{failure_kind::crash, name + " was killed by a signal"};
    if (!r.err.empty()) {
      return verdict{failure_kind::standard_error, name + " wrote to standard error"};
    }
  }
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

}  // namespace checking
