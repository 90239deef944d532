#pragma once
// The cost of one instance: every program runs on it once and is checked as crosscheck checks
// it; then the shared meter measures the first program: its CPU time (the median of --runs runs),
// the instructions it retires (the hardware counter, else valgrind), its peak resident memory, or
// its elapsed time (the median of --runs runs).

#include <string>
#include <vector>

#include "tools/checking/check.h"
#include "tools/meter/meter.h"
#include "tools/slowest/options.h"

namespace slowest {

struct evaluation {
  enum class outcome { measured, failed, cancelled, cannot_run };
  outcome what = outcome::measured;
  double cost = 0;              // the median of `samples`
  std::vector<double> samples;  // one per run measured
  // A failure: what the programs of `checked` did on the instance.
  checking::failure failed;
  checking::check_settings checked;
  std::string problem;  // why a program cannot be run or measured
};

// Whether two measurements of one instance may differ (time), so that a better one is measured
// again before it is believed.
bool noisy(meter::cost cost);

// What counts the cost, for the report: "CPU time (user + system) of the first program, the
// median of 3 runs", "instructions retired in user space by the first program, counted by
// valgrind".
std::string counter_text(const slowest_options& options, const meter::meter& counter);
// The counter for --json: "hardware counter" or "valgrind" for instructions; "rusage" for CPU
// time and memory, "clock" for wall time.
std::string counter_name(const meter::meter& counter);
// A cost as the report shows it: "0.0123 s", "4.1e7 instructions", "2312 KiB".
std::string cost_text(double cost, meter::cost kind);

// One per worker: a checker of its own and an input of its own; the meter is shared.
class evaluator {
 public:
  evaluator(const slowest_options& options, const checking::check_settings& settings,
            const meter::meter& counter);

  // Checks every program on `text` and measures the first; children are registered under `tag`.
  evaluation evaluate(const std::string& text, long long tag);
  // Measures the first program again on `text`, adding to the samples of `found`.
  void measure_again(const std::string& text, evaluation& found, long long tag);

 private:
  // Appends `runs` samples of the first program's cost; false after setting what went wrong.
  bool sample(const std::string& text, long long runs, evaluation& into, long long tag);

  const slowest_options& options_;
  const checking::check_settings& settings_;
  const meter::meter& meter_;
  checking::checker checker_;
  process::child_input input_;
};

}  // namespace slowest
