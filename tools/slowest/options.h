#pragma once
// The command line of slowest: the programs, the family and its starting shapes, the size, the
// cost to maximise and the bounds of the search.

#include <string>

#include "tools/measuring/options.h"

namespace slowest {

// The shared part: the first program's cost is maximised, the shapes are where the search
// starts, --runs are the first program's runs per evaluation under cpu and wall, and --jobs is
// the online cores when not given.
struct slowest_options : measuring::measured_options {
  bool walks() const { return sizes.low < sizes.high; }

  long long n = 1000;  // vertices of a tree, bytes of a word; the largest of --n LOW..HIGH
  // --n LOW..HIGH with LOW < HIGH: a walk over the sizes of growth's ladder, --steps per doubling.
  instances::int_range sizes{1000, 1000};
  long long steps = 1;
  double limit = 0;            // --limit, 0 when not given
  std::string save_instances;  // the folder of the instances found at every size, or empty
  long long evaluations = 2000;
  double time = 0;  // --time, 0 when not given
  std::string dot;  // or empty
};

// Reads the command line into `options`. Returns -1 when slowest should go on; otherwise the
// exit status, after the help or the version was written or a usage error reported in one line.
// `closed_descriptors` holds the standard descriptors that were closed at start (bits 1 << fd).
int parse_options(int argc, char** argv, int closed_descriptors, slowest_options& options);

}  // namespace slowest
