#pragma once
// The command line of growth: the programs, the family and its shapes, the ladder of sizes, and
// how each point is measured.

#include <string>

#include "tools/instances/instances.h"
#include "tools/measuring/options.h"

namespace growth {

// The shared part: the cost is the measure of every point, and --timeout also bounds each run
// of a generator, on the clock; --jobs is 4, or the online cores when fewer, when not given.
struct growth_options : measuring::measured_options {
  instances::int_range sizes{1000, 1000000};  // the ladder's ends (--n)
  long long steps = 1;                        // sizes per doubling of n
  double limit = 0;                           // --limit, 0 when not given
  std::string save_instances;  // the folder that takes every instance measured, or empty
};

// Reads the command line into `options`. Returns -1 when growth should go on; otherwise the exit
// status, after the help or the version was written or a usage error reported in one line.
// `closed_descriptors` holds the standard descriptors that were closed at start (bits 1 << fd).
int parse_options(int argc, char** argv, int closed_descriptors, growth_options& options);

}  // namespace growth
