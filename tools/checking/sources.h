#pragma once
// Where the instances of a campaign come from: run r (counted from 1) of a random family draws
// its instance from a generator seeded by the seed and r alone.

#include <random>
#include <string>

#include "tools/instances/instances.h"

namespace checking {

// The family of the campaign and how its random instances are made.
struct family_settings {
  bool trees = true;
  instances::tree_settings tree;
  instances::word_settings word;
};

// One generated instance of either family.
struct instance {
  bool is_tree = true;
  instances::tree_instance tree;
  std::string word;

  std::string text() const;
};

// The generator of run `run` (counted from 1): seeded by the seed and the run alone.
std::mt19937_64 generator_of_run(unsigned long long seed, unsigned long long run);

// The instance of run `run`.
instance generate(const family_settings& family, unsigned long long seed, unsigned long long run);

}  // namespace checking
