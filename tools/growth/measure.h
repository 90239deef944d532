#pragma once
// One point: every program still in runs on one instance, --runs times, the programs taking turns
// (A B A B). Each run is checked as crosscheck checks an instance: the programs must end well,
// write nothing to standard error and print the same answer. A program that passes the time
// limit is over the limit at this point; the others are measured without it.

#include <optional>
#include <string>
#include <vector>

#include "tools/checking/check.h"
#include "tools/meter/meter.h"

namespace growth {

// A program's figures at one point: the median cost of its runs, every run's cost, the largest
// peak resident memory of any of them, and the median CPU and wall-clock time.
struct measured {
  double cost = 0;            // in the meter's unit
  std::vector<double> costs;  // every run's, in run order
  long long peak_kib = 0;
  double seconds = 0;       // CPU seconds
  double wall_seconds = 0;  // wall-clock seconds
};

// The run of one program at one point: what it cost and took.
struct run_figures {
  double cost;
  double seconds;
  double wall_seconds;
  long long peak_kib;
};

// The figures of a program's runs at one point: medians and the largest peak.
measured figures_of(const std::vector<run_figures>& runs);

struct point_result {
  enum class outcome { measured, failed, cancelled, cannot_run };
  outcome what = outcome::measured;
  // For each program: its figures, or nothing when it was not run here or passed the limit.
  std::vector<std::optional<measured>> of;
  std::vector<std::size_t> over;  // the programs that passed the time limit here
  // A failure: the check it failed in, on the programs of `checked`.
  checking::failure failed;
  checking::check_settings checked;
  std::string problem;  // why a program cannot be run
};

// Measures the programs `running` (indices into `settings.programs`) on `text` with the meter;
// their groups are registered under `tag`.
point_result measure_point(const checking::check_settings& settings, const meter::meter& meter,
                           std::vector<std::size_t> running, const std::string& text,
                           long long runs, long long tag);

// The median cost of a program that reads the instance and exits (cat, to /dev/null), over
// `runs` runs; 0 when there is no cat on the PATH.
double reader_cost(const meter::meter& meter, const std::string& text, long long runs,
                   process::child_groups* groups);

// Each program's median cost on `text`, the smallest instance of all, over `runs` runs: what it
// costs to start. 0 for every program when they do not all run well on it.
std::vector<double> start_up_costs(const checking::check_settings& settings,
                                   const meter::meter& meter, const std::string& text,
                                   long long runs);

}  // namespace growth
