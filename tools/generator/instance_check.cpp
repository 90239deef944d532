/*
 * Checks a text against the format of a family by taking tokens off its front, stopping at the
 * first problem. The tree check draws n, K and the parents through one helper that advances a
 * shared view, so the order of the calls is the order of the fields. The word check just looks for
 * a second token.
 */
#include "tools/generator/instance_check.h"

#include <climits>

#include "tools/instances/instances.h"
#include "tools/text/quoted.h"

namespace generators {
namespace {

// A token as the programs quote it: at most 24 bytes, unprintable bytes as \xHH, "..." after a
// longer one.
std::string quoted_token(std::string_view token) {
  constexpr std::size_t shown_limit = 24;
  std::string text = "\"";
  for (std::size_t i = 0; i < token.size() && i < shown_limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(token[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text += static_cast<char>(c);
    } else {
      text::add_escaped(text, c);
    }
  }
  if (token.size() > shown_limit) text += "...";
  return text + "\"";
}

// Reads the next integer named `what`: the value, or the problem in `problem`.
std::optional<long long> read_int(std::string_view& in, const std::string& what,
                                  std::string& problem) {
  const std::string_view token = instances::next_token(in);
  if (token.empty()) {
    problem = "input ends before " + what;
    return std::nullopt;
  }
  long long value = 0;
  const instances::decimal_status status = instances::parse_decimal(token, value);
  if (status == instances::decimal_status::not_decimal) {
    problem = what + " is not an integer: " + quoted_token(token);
    return std::nullopt;
  }
  // The value is parsed wider than it may be: 3000000000 fits a long long but is refused here.
  if (status == instances::decimal_status::out_of_range || value < INT_MIN || value > INT_MAX) {
    problem = what + " is outside the signed 32-bit range";
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::string> tree_instance_problem(std::string_view text) {
  std::string_view in = text;
  std::string problem;
  const auto n = read_int(in, "n", problem);
  if (!n) return problem;
  // K has only to be readable; its value is dropped. It is read before n is judged, so the text
  // "0" is reported as ending before K.
  if (!read_int(in, "K", problem)) return problem;
  if (*n < 1) return "n is " + std::to_string(*n) + ", but a tree has at least 1 vertex";
  // With n = 1 no parent is expected. A huge n over a short text stops at the first missing
  // parent, so the text bounds the work.
  for (long long vertex = 2; vertex <= *n; ++vertex) {
    const std::string what = "parent of vertex " + std::to_string(vertex);
    const auto parent = read_int(in, what, problem);
    if (!parent) return problem;
    if (*parent < 1 || *parent > *n) {
      return what + " is " + std::to_string(*parent) + ", outside 1.." + std::to_string(*n);
    }
  }
  return std::nullopt;
}

std::optional<std::string> word_instance_problem(std::string_view text) {
  // The view is this function's own copy, so advancing it does not affect the caller. On an empty
  // text both tokens are empty.
  instances::next_token(text);
  if (const std::string_view second = instances::next_token(text); !second.empty()) {
    return "a second token follows the word: " + quoted_token(second);
  }
  return std::nullopt;
}

}  // namespace generators
