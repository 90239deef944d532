#pragma once
// One point: every program still in runs on one instance, --runs times, the programs taking turns
// (A B A B). Each run is checked as crosscheck checks an instance: the programs must end well,
// write nothing to standard error and print the same answer. A program that passes the time
// limit is over the limit at this point; the others are measured without it.

#include <optional>
#include <string>
#include <vector>

#include "tools/checking/check.h"

namespace growth {

// A program's figures at one point: the median CPU time of its runs and the largest peak
// resident memory of any of them; its cost, the median of the runs' costs, and every run's cost
// in run order (the cost is the CPU seconds of the run).
struct measured {
  double seconds = 0;
  long long peak_kib = 0;
  double cost = 0;
  std::vector<double> costs;
};

struct point_result {
  enum class outcome { measured, failed, cancelled, cannot_run };
  outcome what = outcome::measured;
  // For each program: its figures, or nothing when it was not run here or passed the limit.
  std::vector<std::optional<measured>> of;
  std::vector<std::size_t> over;  // the programs that passed the time limit here
  // A failure: the check it failed in, on the programs of `checked`.
  crosscheck::failure failed;
  crosscheck::check_settings checked;
  std::string problem;  // why a program cannot be run
};

// Measures the programs `running` (indices into `settings.programs`) on `text`; their groups are
// registered under `tag`.
point_result measure_point(const crosscheck::check_settings& settings,
                           std::vector<std::size_t> running, const std::string& text,
                           long long runs, long long tag);

// The median of the values (the mean of the middle two of an even count); 0 for none.
double median(std::vector<double> values);

// The median CPU time of a program that reads the instance and exits (cat, to /dev/null), over
// `runs` runs; 0 when there is no cat on the PATH.
double reader_seconds(const std::string& text, long long runs, process::child_groups* groups);

}  // namespace growth
