#pragma once
// The cost of one instance: every program runs on it once and is checked as crosscheck checks
// it, and the shared meter measures the first program: its CPU time (the median of --runs runs,
// the check's the first), the instructions it retires (the check's run is the counted one, by the
// hardware counter, else valgrind), its peak resident memory (the check's run), or its elapsed
// time (the median of --runs runs).

#include <cmath>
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

// How the search compares two costs: a cost that varies (time) is believed only when measured
// again; a count is compared within `tolerance` (relative) and `slack` (in the cost's unit).
struct comparison {
  bool noisy = false;
  double tolerance = 0;
  double slack = 0;

  // Whether `a` exceeds `b` by more than the counter's own spread.
  bool above(double a, double b) const {
    return noisy ? a > b : a > b + std::abs(b) * tolerance + slack;
  }
};

// The comparison of `counter`'s costs: valgrind's count is the same from run to run and every
// gain counts; peak memory moves by some pages. The hardware counter's count moves by some
// hundred instructions: its tolerance is measured (spread_comparison), 1e-4 until then.
comparison comparison_of(const meter::meter& counter);

// Runs of one instance counted again under the hardware counter, to measure its spread.
inline constexpr long long spread_runs = 7;
// The comparison of counts of one instance that move from run to run: within their relative
// spread, (largest - smallest) / smallest; exact when they do not move.
comparison spread_comparison(const std::vector<double>& counts);

// The cost of an instance, as the search asks for it; the search's own tests give it costs of
// their own, without processes.
class instance_cost {
 public:
  virtual ~instance_cost() = default;
  // Checks every program on `text` and measures the first; children are registered under `tag`.
  virtual evaluation evaluate(const std::string& text, long long tag) = 0;
  // Measures the first program on `text` again, `runs` times: the samples and cost of `into`.
  virtual void measure_again(const std::string& text, long long runs, evaluation& into,
                             long long tag) = 0;
};

// One per worker: a checker of its own and an input of its own; the meter is shared.
class evaluator : public instance_cost {
 public:
  evaluator(const slowest_options& options, const checking::check_settings& settings,
            const meter::meter& counter);
  // Its check runs through a hook that holds it.
  evaluator(const evaluator&) = delete;
  evaluator& operator=(const evaluator&) = delete;

  evaluation evaluate(const std::string& text, long long tag) override;
  void measure_again(const std::string& text, long long runs, evaluation& into,
                     long long tag) override;

 private:
  // Appends `runs` samples of the first program's cost; false after setting what went wrong.
  bool sample(const std::string& text, long long runs, evaluation& into, long long tag);

  // Under a counter of instructions, a counted run that did not end as the program ends alone:
  // "cannot measure" when the program alone ends otherwise (the counter's failure), else empty.
  std::string counter_failure(const std::string& text, const process::child_result& counted,
                              long long tag);

  const slowest_options& options_;
  const meter::meter& meter_;
  // The settings of the check: under instructions, the check's run of the first program is the
  // counted run.
  checking::check_settings settings_;
  bool counting_ = false;  // the next run of the first program is counted
  checking::checker checker_;
  process::child_input input_;
};

}  // namespace slowest
