#pragma once
// The peers that slowest's search is set against, at the same budget of evaluations and on the
// same cost: random sampling, a byte-level search of the instance's text (random digit or letter
// edits, an invalid instance rejected without being measured), and a plain hill climber over
// parent arrays or bytes. Each measures one instance at a time through the cost given.

#include <functional>
#include <random>

#include "tools/checking/sources.h"

namespace peers {

// The instances searched: trees of n vertices (K = 3) or words of n bytes of `kind`.
struct family {
  bool trees = true;
  long long n = 0;
  instances::alphabet kind = instances::alphabet::letters;
};

// The cost of an instance, below 0 when it could not be measured.
using cost_function = std::function<double(const checking::instance&)>;

// A random tree (the random shape) or a random word.
checking::instance random_instance(const family& f, std::mt19937_64& rng);

// The best cost of `budget` random instances.
double random_sampling(const family& f, const cost_function& cost, long long budget, unsigned seed);

// One to four edits of the text's digits (trees) or letters (words), each to another of its
// kind; the text read back, an invalid one rejected unmeasured, kept when it costs at least as
// much. The best cost.
double byte_search(const family& f, const cost_function& cost, long long budget, unsigned seed);

// One parent entry (a uniform vertex's, to a uniform vertex) or one byte changed; kept when it
// costs at least as much. The best cost.
double hill_climber(const family& f, const cost_function& cost, long long budget, unsigned seed);

}  // namespace peers
