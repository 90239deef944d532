/*
 * Turns the text of one instance into a cost, and says how costs are worded and compared. An
 * evaluation starts with the check of every program; the check's own run of the first program
 * serves as a sample where it can, `sample` makes the runs still needed, and the median is the
 * cost. Under instructions, a hook placed in the check's settings sends that one run through the
 * meter, armed by `counting_`, and `counter_failure` then tells a failure of the counter from one
 * of the program. `counting_` and `input_` change during a call, so calls on one evaluator must
 * not overlap.
 */
#include "tools/slowest/cost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/fitting/fit.h"
#include "tools/text/text.h"

namespace slowest {
namespace {

// Elapsed seconds that a run under valgrind may take: it runs a program many times slower than
// the program runs alone, which the check has limited already.
double counted_timeout(double timeout) {
  // The floor matters for limits below 0.6 s: a limit of 0.1 s gives 60 s, while one of 2 s gives
  // 200 s.
  return std::max(60.0, 100 * timeout);
}

// Peak memory moves by some pages from run to run: gains within this many KiB are ties.
constexpr double memory_slack_kib = 256;
// The hardware counter moves by some hundred instructions from run to run, until measured.
constexpr double hardware_tolerance = 1e-4;

}  // namespace

// Peak memory is not noisy in this sense although it moves a little: `comparison_of` gives it a
// slack instead.
bool noisy(meter::cost cost) {
  return cost == meter::cost::cpu || cost == meter::cost::wall;
}

std::string counter_text(const slowest_options& options, const meter::meter& counter) {
  std::string text = std::string(meter::description_of(options.cost)) + " of the first program";
  // Returns before the median is mentioned, as the check's single counted run gives this cost.
  if (options.cost == meter::cost::instructions)
    return text + ", counted by " + (counter.counting() == meter::counter::hardware ? "the " : "") +
           counter.counter_name();
  if (noisy(options.cost)) {
    text += ", the median of " +
            text::count_of(static_cast<unsigned long long>(options.runs), "run", "runs");
  }
  return text;
}

std::string counter_name(const meter::meter& counter) {
  switch (counter.what()) {
    case meter::cost::instructions:
      return counter.counter_name();
    case meter::cost::wall:
      return "clock";
    default:
      return "rusage";
  }
}

std::string cost_text(double cost, meter::cost kind) {
  if (kind != meter::cost::instructions) return meter::value_text(kind, cost);
  // Two significant digits with a plain exponent: 4.1e7.
  char text[64];
  // For 41234567 this writes "4.1e+07"; `atoi` then reads "+07" as 7, which drops the sign and the
  // leading zero and leaves "4.1e7".
  std::snprintf(text, sizeof text, "%.1e", cost);
  const std::string written = text;
  const std::size_t e = written.find('e');
  return written.substr(0, e) + "e" + std::to_string(std::atoi(written.c_str() + e + 1)) +
         " instructions";
}

comparison comparison_of(const meter::meter& counter) {
  comparison c;
  c.noisy = noisy(counter.what());
  if (counter.what() == meter::cost::memory) c.slack = memory_slack_kib;
  // Valgrind and the time costs keep a tolerance of zero, so under valgrind one instruction more
  // is already a gain.
  if (counter.counting() == meter::counter::hardware) c.tolerance = hardware_tolerance;
  return c;
}

comparison spread_comparison(const std::vector<double>& counts) {
  comparison c;
  if (counts.empty()) return c;
  const auto [least, most] = std::minmax_element(counts.begin(), counts.end());
  // Counts of 1000 and 1002 give a tolerance of 0.002. The guard avoids a division by zero and
  // leaves the comparison exact.
  if (*least > 0) c.tolerance = (*most - *least) / *least;
  return c;
}

// `options` and `counter` are kept by reference and must outlive the evaluator. `checker_` is
// built from the member `settings_`, the object that receives the hook below, not from the
// parameter.
evaluator::evaluator(const slowest_options& options, const checking::check_settings& settings,
                     const meter::meter& counter)
    : options_(options), meter_(counter), settings_(settings), checker_(settings_) {
  if (options.cost != meter::cost::instructions) return;
  // The caller's own hook is captured as `base` before the member is overwritten, so that runs
  // which are not counted still go through it.
  settings_.run = [this, base = settings.run](const std::string& path,
                                              const process::child_options& child) {
    if (!counting_ || path != settings_.programs[0].path) {
      return base ? base(path, child) : process::run_child(path, child);
    }
    // Disarmed before the run, so that one check counts at most one run, even if another program
    // has the same path.
    counting_ = false;
    process::child_options counted = child;
    // The limits in `child` are meant for the program alone and valgrind's slowdown could use them
    // up, so the longer elapsed limit takes their place. A run under the hardware counter keeps
    // them.
    if (meter_.counting() == meter::counter::valgrind) {
      counted.timeout_seconds = counted_timeout(options_.timeout);
      counted.cpu_timeout_seconds = 0;
    }
    return meter_.run(path, counted);
  };
}

// Finds the culprit by running the program once more without the meter and comparing how the two
// runs ended. An empty result means that the counter is not blamed, and `evaluate` goes on with
// the check's outcome.
std::string evaluator::counter_failure(const std::string& text,
                                       const process::child_result& counted, long long tag) {
  const bool no_count = meter_.value(counted) < 0;
  if (!no_count && counted.exit_code == 0 && counted.signal == 0 && !counted.timed_out) return "";
  const checking::program& first = settings_.programs[0];
  process::child_options alone;
  if (const int error = input_.set(text); error != 0) {
    return std::string("cannot hold an instance: ") + std::strerror(error);
  }
  alone.stdin_fd = input_.fd();
  alone.stdout_path = "/dev/null";
  alone.timeout_seconds = settings_.timeout;
  alone.cpu_timeout_seconds = settings_.cpu_timeout;
  alone.address_space_limit = settings_.memory;
  alone.own_peak_memory = true;
  alone.groups = settings_.groups;
  alone.tag = tag;
  const process::child_result r = process::run_child(first.path, alone);
  // A rerun that was cancelled or never started shows nothing about the counter.
  if (r.cancelled || !r.start_error.empty()) return "";
  const bool same_end = r.exit_code == counted.exit_code && r.signal == counted.signal &&
                        r.timed_out == counted.timed_out;
  // If both runs exit with code 1 and a count was given, the program itself fails and the check's
  // verdict stands. A missing count is reported even when both ended alike.
  if (same_end && !no_count) return "";
  std::string why = "cannot measure " + first.path + ": " + meter_.counter_name();
  if (options_.memory_mib > 0 && meter_.counting() == meter::counter::valgrind) {
    return why + " cannot run it within --memory " + std::to_string(options_.memory_mib) +
           " MiB (its own memory counts); raise --memory or leave it out";
  }
  return why + (no_count ? " gave no count of its instructions"
                         : " ended otherwise than the program alone: " +
                               checking::how_it_ended(counted, settings_));
}

evaluation evaluator::evaluate(const std::string& text, long long tag) {
  evaluation result;
  const bool counted = options_.cost == meter::cost::instructions;
  counting_ = counted;
  const checking::checker::outcome checked = checker_.check(text, tag);
  // Cleared here as well, because the check may end before it runs the first program.
  counting_ = false;
  // The other two outcomes skip this test, as there is no finished check to explain; the switch
  // below handles them.
  if (counted && (checked == checking::checker::outcome::fail ||
                  checked == checking::checker::outcome::agree)) {
    // A run that failed under the counter is never a count: the counter's failure, or the
    // program's when it fails alone too.
    result.problem = counter_failure(text, checker_.results()[0], tag);
    if (!result.problem.empty()) {
      result.what = evaluation::outcome::cannot_run;
      return result;
    }
  }
  switch (checked) {
    case checking::checker::outcome::cannot_run:
      result.what = evaluation::outcome::cannot_run;
      result.problem = checker_.problem();
      return result;
    case checking::checker::outcome::cancelled:
      result.what = evaluation::outcome::cancelled;
      return result;
    case checking::checker::outcome::fail:
      result.what = evaluation::outcome::failed;
      result.failed = {0, text, checker_.results(), *checker_.found()};
      result.checked = settings_;
      // Under instructions the hook holds a pointer to this evaluator, and the returned evaluation
      // may outlive it.
      result.checked.run = nullptr;
      return result;
    case checking::checker::outcome::agree:
      break;
  }
  // The check's own run of the first program is a sample of every cost: the counted run under
  // instructions, the first of --runs under time.
  const process::child_result& first = checker_.results()[0];
  long long runs = 0;
  // With --runs 3, CPU time takes the check's run and makes 2 more, while wall time takes nothing
  // from the check and makes 3. Memory and instructions leave `runs` at 0, so their single sample
  // is the cost.
  if (options_.cost == meter::cost::cpu) {
    result.samples.push_back(first.cpu_seconds);
    runs = options_.runs - 1;
  } else if (options_.cost == meter::cost::memory) {
    result.samples.push_back(static_cast<double>(first.peak_kib));
  } else if (counted) {
    result.samples.push_back(meter_.value(first));
  } else {
    runs = options_.runs;
  }
  // On failure `sample` has already set the outcome and what went with it; the cost stays 0 and
  // must not be read.
  if (!sample(text, runs, result, tag)) return result;
  result.cost = fitting::median(result.samples);
  return result;
}

// On failure the old cost stays in `into`, so callers must look at `into.what` first. Success does
// not reset `into.what` either: pass a fresh evaluation to be able to trust it.
void evaluator::measure_again(const std::string& text, long long runs, evaluation& into,
                              long long tag) {
  into.samples.clear();
  if (sample(text, runs, into, tag)) into.cost = fitting::median(into.samples);
}

bool evaluator::sample(const std::string& text, long long runs, evaluation& into, long long tag) {
  // No runs to make is a success, which lets `evaluate` call this for every kind of cost.
  if (runs <= 0) return true;
  if (const int error = input_.set(text); error != 0) {
    into.what = evaluation::outcome::cannot_run;
    into.problem = std::string("cannot hold an instance: ") + std::strerror(error);
    return false;
  }
  const checking::program& first = settings_.programs[0];
  const bool counted = options_.cost == meter::cost::instructions;
  for (long long run = 0; run < runs; ++run) {
    process::child_options child;
    child.stdin_fd = input_.fd();
    child.stdout_path = "/dev/null";
    child.timeout_seconds = counted ? counted_timeout(options_.timeout) : settings_.timeout;
    child.cpu_timeout_seconds = counted ? 0 : settings_.cpu_timeout;
    child.address_space_limit = settings_.memory;
    child.groups = settings_.groups;
    child.tag = tag;
    child.kept_bytes = checking::kept_output_bytes;
    const process::child_result r = meter_.run(first.path, child);
    // Tested before the other endings, so that a run stopped from outside is not reported as a
    // failure of the program or the meter.
    if (r.cancelled) {
      into.what = evaluation::outcome::cancelled;
      return false;
    }
    if (!r.start_error.empty() || (counted && meter_.value(r) < 0)) {
      into.what = evaluation::outcome::cannot_run;
      into.problem =
          "cannot measure " + first.path + ": " +
          (r.start_error.empty() ? meter_.counter_name() + " gave no count of it" : r.start_error);
      return false;
    }
    // A program that passed the check can still exceed its limit in a later run; that is a failure
    // of the instance, not of the measurement.
    if (r.timed_out && !counted) {
      into.what = evaluation::outcome::failed;
      into.checked = settings_;
      // Cut down to the one program that ran, so that the settings match the single result in
      // `failed` and its index 0. The evaluator's own hook cannot be in this copy, since it is
      // installed only under instructions.
      into.checked.programs = {first};
      into.failed = {0,
                     text,
                     {r},
                     {checking::failure_kind::timeout,
                      first.name + " " + checking::how_it_ended(r, into.checked)}};
      return false;
    }
    into.samples.push_back(meter_.value(r));
  }
  return true;
}

}  // namespace slowest
