/*
 * Checks the text of an instance and describes the first problem found, or returns nothing if
 * there is none. Both checks pull whitespace-separated tokens from one forward-only reader, so the
 * order of the reads is the input format. For trees, read_int also turns each token into a bounded
 * number and fills in the problem text that the check passes on.
 */
#include "tools/stress/instance_check.h"

#include <charconv>
#include <climits>
#include <cstdio>

namespace stress {
namespace {

bool is_space(char c) {
  // The range covers tab, newline, vertical tab, form feed and carriage return, whatever the
  // locale.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// A token as the programs quote it: at most 24 bytes, unprintable bytes as \xHH, "..." after a
// longer one.
std::string quoted_token(std::string_view token) {
  constexpr std::size_t shown_limit = 24;
  std::string text = "\"";
  for (std::size_t i = 0; i < token.size() && i < shown_limit; ++i) {
    // Through a signed char, a byte such as 0xE9 would be negative and print as FFFFFFE9 instead
    // of E9.
    const unsigned char c = static_cast<unsigned char>(token[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  if (token.size() > shown_limit) text += "...";
  return text + "\"";
}

// Reads the tokens of a text one after another.
class tokens {
 public:
  explicit tokens(std::string_view text) : text_(text) {}
  // The next token, or nothing at the end of the text.
  std::optional<std::string_view> next() {
    while (at_ < text_.size() && is_space(text_[at_])) ++at_;
    if (at_ == text_.size()) return std::nullopt;
    const std::size_t start = at_;
    while (at_ < text_.size() && !is_space(text_[at_])) ++at_;
    // The token is a view into the text, which must outlive it.
    return text_.substr(start, at_ - start);
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Reads the next integer named `what`: the value, or the problem in `problem`.
std::optional<long long> read_int(tokens& in, const std::string& what, std::string& problem) {
  const auto token = in.next();
  if (!token) {
    problem = "input ends before " + what;
    return std::nullopt;
  }
  std::string_view digits = *token;
  // from_chars rejects a leading plus, so it is removed here: "+7" is read as 7.
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  const bool negative = !digits.empty() && digits[0] == '-';
  const std::string_view body = negative ? digits.substr(1) : digits;
  // Rejects a lone sign and doubled signs: "-" leaves an empty body, "--5" leaves "-5", and "+-5"
  // is caught because digits no longer starts where the token does.
  if (body.empty() || body.find_first_not_of("0123456789") != std::string_view::npos ||
      (digits.data() != token->data() && negative)) {
    problem = what + " is not an integer: " + quoted_token(*token);
    return std::nullopt;
  }
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Parsing into long long lets 2147483648 be read and then refused by the INT_MAX test; a number
  // too long even for that comes back as an error from from_chars.
  if (error != std::errc() || end != digits.data() + digits.size() || value < INT_MIN ||
      value > INT_MAX) {
    problem = what + " is outside the signed 32-bit range";
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::string> tree_instance_problem(std::string_view text) {
  tokens in(text);
  std::string problem;
  const auto n = read_int(in, "n", problem);
  if (!n) return problem;
  // K only has to be a 32-bit integer; its value is not used.
  if (!read_int(in, "K", problem)) return problem;
  if (*n < 1) return "n is " + std::to_string(*n) + ", but a tree has at least 1 vertex";
  // Vertex 1 has no parent entry, so n = 3 needs two more numbers, and n = 1 needs none.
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
  tokens in(text);
  // The word itself may be anything, even missing: an empty text passes.
  in.next();
  if (const auto second = in.next()) {
    return "a second token follows the word: " + quoted_token(*second);
  }
  return std::nullopt;
}

}  // namespace stress
