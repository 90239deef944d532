#pragma once
// Draws from the 64-bit words of a std::mt19937_64. The engine's words are the same under any
// standard library, but each library maps them to a range in its own way; these mappings are the
// project's, so that a seed gives the same instances, mutations and choices wherever it is built.

#include <cstdint>
#include <iterator>
#include <random>
#include <utility>

namespace sampling {

// A uniform integer in [0, bound), for bound > 0: the high word of word * bound, with the low
// word's few biased values drawn again (multiply-and-reject).
inline std::uint64_t below(std::mt19937_64& rng, std::uint64_t bound) {
  unsigned __int128 product = static_cast<unsigned __int128>(rng()) * bound;
  if (static_cast<std::uint64_t>(product) < bound) {
    // 2^64 mod bound: the low words below it belong to a high word that takes one value more.
    const std::uint64_t threshold = (0 - bound) % bound;
    while (static_cast<std::uint64_t>(product) < threshold) {
      product = static_cast<unsigned __int128>(rng()) * bound;
    }
  }
  return static_cast<std::uint64_t>(product >> 64);
}

// A uniform integer in [low, high], for low <= high; the whole 64-bit range is one word.
inline long long uniform(std::mt19937_64& rng, long long low, long long high) {
  const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
  const std::uint64_t offset = span == UINT64_MAX ? rng() : below(rng, span + 1);
  return static_cast<long long>(static_cast<std::uint64_t>(low) + offset);
}

// A uniform real in [0, 1): the top 53 bits of a word.
inline double unit(std::mt19937_64& rng) {
  return static_cast<double>(rng() >> 11) * 0x1.0p-53;
}

// The number of failures before the first success of trials that each succeed with
// probability p, for 0 < p <= 1.
inline long long geometric(std::mt19937_64& rng, double p) {
  long long failures = 0;
  while (unit(rng) >= p) ++failures;
  return failures;
}

// Puts [first, last) in a uniform random order (Fisher-Yates, from the back).
template <class RandomIt>
void shuffle(RandomIt first, RandomIt last, std::mt19937_64& rng) {
  for (auto i = last - first; i > 1; --i) {
    const auto j = static_cast<decltype(i)>(below(rng, static_cast<std::uint64_t>(i)));
    using std::swap;
    swap(first[i - 1], first[j]);
  }
}

}  // namespace sampling
