/*
 * Turns a seed and a run number into an instance; each call seeds a fresh engine, so no run
 * depends on those made before it.
 */
#include "tools/checking/sources.h"

#include <cstdint>

#include "tools/shrinking/shrink.h"

namespace checking {

std::string instance::text() const {
  return is_tree ? instances::tree_text(tree.parents, tree.k) : shrinking::word_text(word);
}

std::mt19937_64 generator_of_run(unsigned long long seed, unsigned long long run) {
  // seed_seq keeps 32 bits of each value, so both numbers go in as halves: run 2^32 + 1 gives 1, 1
  // and run 1 gives 1, 0.
  std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                         static_cast<std::uint32_t>(run), static_cast<std::uint32_t>(run >> 32)};
  return std::mt19937_64(sequence);
}

instance generate(const family_settings& family, unsigned long long seed, unsigned long long run) {
  std::mt19937_64 rng = generator_of_run(seed, run);
  instance made;
  made.is_tree = family.trees;
  if (family.trees) {
    made.tree = instances::make_tree_instance(family.tree, rng);
  } else {
    made.word = instances::make_word(family.word, rng);
  }
  return made;
}

}  // namespace checking
