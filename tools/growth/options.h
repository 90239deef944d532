#pragma once
// The command line of growth: the programs, the family and its shapes, the ladder of sizes, and
// how each point is measured.

#include <string>
#include <vector>

#include "tools/instances/instances.h"
#include "tools/meter/cost.h"

namespace growth {

struct growth_options {
  std::vector<std::string> programs;  // as given
  bool trees = true;
  // The shapes of the trees, or the orders of the words, by name; "generator" alone with
  // --generator.
  std::vector<std::string> shapes;
  instances::int_range sizes{1000, 1000000};  // the ladder's ends (--n)
  long long steps = 1;                        // sizes per doubling of n
  instances::int_range k{3, 3};
  bool k_is_n = false;  // --k n: K is the size of each instance
  long long leaves = 0;
  instances::alphabet kind = instances::alphabet::letters;
  std::vector<std::string> generator_words;  // the user's generator, split into words, or empty
  unsigned long long seed = 1;
  long long runs = 3;
  meter::cost cost = meter::cost::cpu;  // what a run costs: the measure of every point
  // The limit of a run: CPU seconds of the program (wall-clock seconds under --cost wall), with a
  // wall-clock backstop of timeout_backstop times as much; the wall-clock limit of a generator.
  double timeout = 10;
  long long jobs = 4;          // 4, or the online cores when fewer, when not given
  long long memory_mib = 0;    // 0: no limit
  double limit = 0;            // --limit, 0 when not given
  std::string json;            // or empty
  std::string plot;            // or empty
  std::string save;            // or empty
  std::string save_instances;  // the folder that takes every instance measured, or empty
  bool quiet = false;
};

// Under a limit of CPU time, a run also ends when it takes this many times the limit on the clock.
inline constexpr double timeout_backstop = 3;

// Reads the command line into `options`. Returns -1 when growth should go on; otherwise the exit
// status, after the help or the version was written or a usage error reported in one line.
// `closed_descriptors` holds the standard descriptors that were closed at start (bits 1 << fd).
int parse_options(int argc, char** argv, int closed_descriptors, growth_options& options);

}  // namespace growth
