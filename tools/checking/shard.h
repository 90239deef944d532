#pragma once
// One shard of a campaign (--shard I/N): the runs r, numbered from 1 as in the whole campaign,
// with r ≡ I (mod N). The N shards together do every run exactly once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace checking {

struct shard {
  unsigned long long index = 1;  // I, from 1
  unsigned long long count = 1;  // N

  bool whole() const { return count == 1; }
  // How many of the runs 1..runs this shard does.
  unsigned long long runs_of(unsigned long long runs) const {
    return runs < index ? 0 : (runs - index) / count + 1;
  }
  // The campaign's number of this shard's run j (from 0).
  unsigned long long run(unsigned long long j) const { return index + j * count; }
  // "2/4"
  std::string text() const { return std::to_string(index) + "/" + std::to_string(count); }
  // Whether a corpus file falls to this shard: by a hash of its name, so that of the N shards
  // exactly one takes it.
  bool takes(std::string_view name) const;
};

// The 64-bit FNV-1a hash of the bytes of `text`.
std::uint64_t text_hash(std::string_view text);

// Reads "I/N" with 1 <= I <= N, both decimal; nothing when `text` is anything else.
std::optional<shard> parse_shard(std::string_view text);

}  // namespace checking
