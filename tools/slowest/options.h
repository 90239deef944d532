#pragma once
// The command line of slowest: the programs, the family and its starting shapes, the size, the
// cost to maximise and the bounds of the search.

#include <string>
#include <vector>

#include "tools/instances/instances.h"
#include "tools/meter/cost.h"

namespace slowest {

// A wall-clock limit of this many times --timeout backs up the CPU-time limit, for a program
// that waits.
inline constexpr double timeout_backstop = 3;

struct slowest_options {
  bool walks() const { return sizes.low < sizes.high; }

  std::vector<std::string> programs;  // as given; the first one's cost is maximised
  bool trees = true;
  // The starting shapes of the trees, or orders of the words, by name; "generator" alone with
  // --generator.
  std::vector<std::string> shapes;
  long long n = 1000;  // vertices of a tree, bytes of a word; the largest of --n LOW..HIGH
  // --n LOW..HIGH with LOW < HIGH: a walk over the sizes of growth's ladder, --steps per doubling.
  instances::int_range sizes{1000, 1000};
  long long steps = 1;
  double limit = 0;            // --limit, 0 when not given
  std::string save_instances;  // the folder of the instances found at every size, or empty
  instances::int_range k{3, 3};
  bool k_is_n = false;  // --k n: K is n
  long long leaves = 0;
  instances::alphabet kind = instances::alphabet::letters;
  std::vector<std::string> generator_words;  // the user's generator, split into words, or empty
  unsigned long long seed = 1;
  meter::cost cost = meter::cost::cpu;  // what is maximised
  long long runs = 3;  // runs of the first program per evaluation under cpu and wall
  long long evaluations = 2000;
  double time = 0;  // --time, 0 when not given
  double timeout = 10;
  long long jobs = 1;        // the online cores when not given
  long long memory_mib = 0;  // 0: no limit
  std::string save;          // or empty
  std::string json;          // or empty
  std::string plot;          // or empty
  std::string dot;           // or empty
  bool quiet = false;
};

// Reads the command line into `options`. Returns -1 when slowest should go on; otherwise the
// exit status, after the help or the version was written or a usage error reported in one line.
// `closed_descriptors` holds the standard descriptors that were closed at start (bits 1 << fd).
int parse_options(int argc, char** argv, int closed_descriptors, slowest_options& options);

}  // namespace slowest
