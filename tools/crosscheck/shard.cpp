/*
 * Reads a shard written as I/N, keeping only 1 <= I <= N.
 */
#include "tools/crosscheck/shard.h"

#include "tools/instances/instances.h"

namespace crosscheck {

std::optional<shard> parse_shard(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  shard s;
  // The two bounds also refuse a zero count: 0/0 fails the first, 1/0 the second.
  if (instances::parse_decimal(text.substr(0, slash), s.index) != instances::decimal_status::ok ||
      instances::parse_decimal(text.substr(slash + 1), s.count) != instances::decimal_status::ok ||
      s.index < 1 || s.index > s.count) {
    return std::nullopt;
  }
  return s;
}

}  // namespace crosscheck
