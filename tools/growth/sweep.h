#pragma once
// The sweep: every shape walks the ladder of sizes --runs times, each round running the
// programs still within the time limit once at each size, so that the runs of one point are
// spread over the walk. --jobs shapes are measured at once; an interruption ends every run, and
// a failure every run of a larger n, or of the same n on a shape given later.

#include <optional>
#include <string>
#include <vector>

#include "tools/checking/check.h"
#include "tools/growth/measure.h"
#include "tools/growth/options.h"
#include "tools/growth/progress.h"
#include "tools/meter/meter.h"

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
  checking::failure failed;
  checking::check_settings checked;
};

struct sweep_result {
  std::vector<point> points;  // by shape, then by size
  // over_at[program][shape]: the size at which the program passed the limit, or 0.
  std::vector<std::vector<long long>> over_at;
  // The failure of the smallest n, and of the shape given first among those failing there: the
  // same for any --jobs.
  std::optional<found_failure> failure;
  std::string problem;            // a program that cannot be run: the sweep's end
  std::string generator_problem;  // the generator failed at some n: the sweep's end, reported
                                  // after the points measured until then
  // Each program's cost on the smallest instance of all (empty when not measured): its floor is
  // twice as much, when that is above the noise floor.
  std::vector<double> start_up;
};

// Measures every shape over `sizes` with the meter; `settings` holds the programs, the limits
// and the groups. Each walk holds one instance at a time (the one of a --generator each size's),
// which instances_fit counts.
sweep_result sweep(const growth_options& options, const std::vector<long long>& sizes,
                   const checking::check_settings& settings, const meter::meter& meter,
                   progress_line& progress);

}  // namespace growth
