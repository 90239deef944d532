/*
 * Parses a shard from its text and picks the corpus files that fall to it by hashing their names.
 */
#include "tools/checking/shard.h"

#include "tools/instances/instances.h"

namespace checking {

std::optional<shard> parse_shard(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  shard s;
  // An index from 1 to count also rules out a count of 0, by which takes() and runs_of() divide.
  if (instances::parse_decimal(text.substr(0, slash), s.index) != instances::decimal_status::ok ||
      instances::parse_decimal(text.substr(slash + 1), s.count) != instances::decimal_status::ok ||
      s.index < 1 || s.index > s.count) {
    return std::nullopt;
  }
  return s;
}

bool shard::takes(std::string_view name) const {
  // Remainders start at 0, indexes at 1: shard 2/4 takes hashes that leave 1.
  return text_hash(name) % count == index - 1;
}

std::uint64_t text_hash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return hash;
}

}  // namespace checking
