#pragma once
// The cost of one instance: every program runs on it once and is checked as crosscheck checks
// it; then the first program's cost is measured: its CPU time (the median of --runs runs), the
// instructions it retires (counted by valgrind), its peak resident memory, or its elapsed time
// (the median of --runs runs).

#include <memory>
#include <string>
#include <vector>

#include "tools/checking/check.h"
#include "tools/slowest/options.h"

namespace slowest {

struct evaluation {
  enum class outcome { measured, failed, cancelled, cannot_run };
  outcome what = outcome::measured;
  double cost = 0;              // the median of `samples`
  std::vector<double> samples;  // one per run measured
  // A failure: what the programs of `checked` did on the instance.
  crosscheck::failure failed;
  crosscheck::check_settings checked;
  std::string problem;  // why a program cannot be run or measured
};

// Whether two measurements of one instance may differ (time), so that a better one is measured
// again before it is believed.
bool noisy(cost_kind cost);

// What counts the cost, for the report: "CPU time (user + system), the median of 3 runs",
// "valgrind (cachegrind, instructions of the program and its children)".
std::string counter_text(const slowest_options& options);
// The counter's short name for --json: "cpu time", "valgrind", "peak resident set", "clock".
std::string counter_name(cost_kind cost);
// A cost as the report shows it: "0.0123 s", "4.1e7 instructions", "2312 KiB".
std::string cost_text(double cost, cost_kind kind);

// One per worker: a checker of its own, and a folder of its own for the counter's files.
class meter {
 public:
  meter(const slowest_options& options, const crosscheck::check_settings& settings);
  ~meter();
  meter(const meter&) = delete;
  meter& operator=(const meter&) = delete;

  // Checks every program on `text` and measures the first; children are registered under `tag`.
  evaluation evaluate(const std::string& text, long long tag);
  // Measures the first program again on the instance of `found`, adding to its samples.
  void measure_again(const std::string& text, evaluation& found, long long tag);

 private:
  // Appends `runs` samples of the first program's cost; false after setting what went wrong.
  bool sample(long long runs, evaluation& into, long long tag);
  double instructions(evaluation& into, long long tag);

  const slowest_options& options_;
  const crosscheck::check_settings& settings_;
  crosscheck::checker checker_;
  process::child_input input_;
  std::string folder_;  // for valgrind's files, or empty
};

}  // namespace slowest
