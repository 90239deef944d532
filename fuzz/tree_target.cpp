// Fuzzes one tree program (compiled into this target with -Dmain=program_main) through its
// reader and its count. For every input:
//   - nothing crashes, leaks or trips a sanitizer;
//   - a malformed instance (a missing or non-integer token, a value outside the signed 32-bit
//     range, n below 1, a parent outside 1..n) is rejected: status 1, a message naming the
//     program, no output;
//   - a well-formed instance is answered: status 0 and one line with a count below 1000000007,
//     which for small trees equals an exhaustive count of the star sets.
// An input that starts with a NUL byte (malformed as it stands) instead describes a small
// well-formed instance, written out as text with assorted whitespace, so that the count meets
// the exhaustive one on many trees, cycles among the parent entries included.
// TREE_PROGRAM names the program; TREE_HONOURS_K is set for tree_count_bounded, whose stars take
// up to K - 1 children; TREE_MAX_N bounds the vertex counts tried, so memory and time stay
// bounded; TREE_FRAME is set for the programs whose tables are the globals of tree/frame.h.

#include <cstdint>
#include <string>

#include "fuzz/in_process.h"
#include "tests/tree_model.h"
#include "tools/instances/instances.h"
#ifdef TREE_FRAME
#include "tree/frame.h"
#endif

namespace {

constexpr std::uint64_t modulus = 1000000007;

struct model_instance {
  enum { well_formed, malformed, too_big } kind = malformed;
  long long n = 0;
  long long k = 0;
  instances::parent_list parents;
};

// The value of a token that the stream's formatted extraction of an int takes whole: an
// optional sign and decimal digits, within the signed 32-bit range.
bool integer_token(const std::string& token, long long& value) {
  std::size_t i = token.empty() ? 0 : (token[0] == '+' || token[0] == '-');
  if (i == token.size()) return false;
  long long magnitude = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
    magnitude = std::min<long long>(magnitude * 10 + (token[i] - '0'), 1LL << 40);
  }
  value = token[0] == '-' ? -magnitude : magnitude;
  return value >= INT32_MIN && value <= INT32_MAX;
}

// What the instance reader must make of `input`, decided token by token.
model_instance parse(const std::string& input) {
  model_instance m;
  std::size_t at = 0;
  auto next = [&](long long& value) {
    while (at < input.size() && fuzz::is_space(static_cast<unsigned char>(input[at]))) ++at;
    const std::size_t start = at;
    while (at < input.size() && !fuzz::is_space(static_cast<unsigned char>(input[at]))) ++at;
    return at > start && integer_token(input.substr(start, at - start), value);
  };
  if (!next(m.n) || !next(m.k) || m.n < 1) return m;
  if (m.n > TREE_MAX_N) {
    m.kind = model_instance::too_big;
    return m;
  }
  for (long long v = 2; v <= m.n; ++v) {
    long long p = 0;
    if (!next(p) || p < 1 || p > m.n) return m;
    m.parents.push_back(static_cast<int>(p));
  }
  m.kind = model_instance::well_formed;
  return m;
}

// The instance that the bytes after a leading NUL describe: n in 1..14, K in -100..155, and
// each parent entry taken from one byte, below its vertex or, by a flag, anywhere in 1..n.
std::string described_instance(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 1;
  auto next = [&]() -> unsigned { return at < size ? data[at++] : 0; };
  static constexpr const char* separators[] = {" ", "\n", "\t", "\r\n", "  ", "\v", "\f", " \n"};
  auto separator = [&] { return separators[next() % std::size(separators)]; };
  const unsigned n = 1 + next() % 14;
  const int k = static_cast<int>(next()) - 100;
  const unsigned flags = next();
  std::string text = std::to_string(n) + separator() + std::to_string(k);
  for (unsigned v = 2; v <= n; ++v) {
    const unsigned p = (flags & 1) != 0 ? next() % n + 1 : next() % (v - 1) + 1;
    text += separator() + std::to_string(p);
  }
  if ((flags & 2) != 0) text += " and more";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = size > 0 && data[0] == 0
                                ? described_instance(data, size)
                                : std::string(reinterpret_cast<const char*>(data), size);
  const model_instance expected = parse(input);
  if (expected.kind == model_instance::too_big) return -1;
#ifdef TREE_FRAME
  g.clear();
  dp.clear();
#endif
  const fuzz::run_result result = fuzz::run_captured(input);
  if (expected.kind == model_instance::malformed) {
    fuzz::require(result.status == 1, "a malformed instance is rejected with status 1", input,
                  result);
    fuzz::require(result.out.empty(), "a rejected instance gets no answer", input, result);
    fuzz::require(result.message.rfind(TREE_PROGRAM ": ", 0) == 0 &&
                      result.message.size() >= sizeof TREE_PROGRAM ": ",
                  "a rejected instance gets a message naming the program", input, result);
    return 0;
  }
  fuzz::require(result.status == 0 && result.message.empty(), "a well-formed instance is answered",
                input, result);
  const std::string& out = result.out;
  bool digits = out.size() >= 2 && out.size() <= 11 && out.back() == '\n' &&
                (out[0] != '0' || out.size() == 2);
  for (std::size_t i = 0; i + 1 < out.size(); ++i)
    digits = digits && out[i] >= '0' && out[i] <= '9';
  fuzz::require(digits, "the answer is one decimal line", input, result);
  const std::uint64_t answer = std::stoull(out);
  fuzz::require(answer < modulus, "the answer is below the modulus", input, result);
  if (expected.n <= 14) {
#ifdef TREE_HONOURS_K
    const long long max_children = expected.k - 1;
#else
    const long long max_children = 2;
#endif
    const std::uint64_t count = testing_support::count_star_sets(expected.parents, max_children);
    fuzz::require(answer == count % modulus, "the answer equals the exhaustive count", input,
                  result);
  }
  return 0;
}
