#pragma once
// The sweep: every shape walks the ladder of sizes --runs times, each round running the
// programs still within the time limit once at each size, so that the runs of one point are
// spread over the walk. --jobs shapes are measured at once; the first failure or interruption
// ends every run.

#include <optional>
#include <string>
#include <vector>

#include "tools/checking/check.h"
#include "tools/growth/measure.h"
#include "tools/growth/options.h"
#include "tools/growth/progress.h"

namespace growth {

struct point {
  std::size_t program;
  std::size_t shape;
  long long n;
  measured figures;
};

// A failing instance with where it was found.
struct found_failure {
  std::size_t shape;
  long long n;
  crosscheck::failure failed;
  crosscheck::check_settings checked;
};

struct sweep_result {
  std::vector<point> points;  // by shape, then by size
  // over_at[program][shape]: the size at which the program passed the limit, or 0.
  std::vector<std::vector<long long>> over_at;
  std::optional<found_failure> failure;
  std::string problem;  // a program or a generator that cannot be run: the sweep's end
};

// Measures every shape over `sizes`; `settings` holds the programs, the limits and the groups.
sweep_result sweep(const growth_options& options, const std::vector<long long>& sizes,
                   const crosscheck::check_settings& settings, progress_line& progress);

}  // namespace growth
