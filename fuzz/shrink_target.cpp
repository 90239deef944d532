// Fuzzes the shrinker on any parent list or word, with a failure that the fuzzer's bytes make up
// of conditions (a size, a vertex of many children, an unreached vertex, a cycle, K, a byte
// that must stay, a pair of bytes) and, by a flag, a hash of the candidate, so that the failure
// may also depend on the vertex numbers. For every input that fails:
//   - the result is an instance of the family (parents in 1..n, K in its range, every vertex
//     reached when the input had them all; a word over the alphabet), still fails and is no
//     larger;
//   - for a failure that does not depend on the numbers, nothing more can be removed and K
//     cannot step nearer to the simplest K (see tests/tool_properties.h);
//   - the result and the candidates tested are the same for a batch of 1 and any other batch.
// The first byte chooses trees or words and the batch; the next ones the instance and the
// conditions.

#include <cstdint>
#include <string>

#include "fuzz/tool_bytes.h"
#include "tests/tool_properties.h"

namespace {

std::uint64_t hash_of(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return hash;
}

void fuzz_tree(fuzz::byte_reader& in, std::size_t batch, const std::string& input) {
  const int n = 1 + static_cast<int>(in.next() % 40);
  instances::int_range range;
  range.low = static_cast<long long>(in.next()) - 128;
  range.high = range.low + in.next() % 8;
  instances::tree_instance tree;
  tree.k = range.low + in.next() % (range.high - range.low + 1);
  for (int v = 2; v <= n; ++v) tree.parents.push_back(1 + static_cast<int>(in.next() % n));
  const int least_vertices = static_cast<int>(in.next() % 8);
  const int least_children = static_cast<int>(in.next() % 5);
  const unsigned flags = in.next();
  const int least_cycle = static_cast<int>(in.next() % 4);
  const long long least_k = range.low + in.next() % 9;
  const bool hashed = (flags & 2) != 0;
  const unsigned hash_mask = 1 + in.next() % 7;
  testing_support::tree_failure failure;
  failure.invariant = !hashed;
  failure.fails = [=](const instances::tree_instance& t) {
    return static_cast<int>(t.parents.size()) + 1 >= least_vertices &&
           testing_support::most_children(t.parents) >= least_children &&
           ((flags & 1) == 0 || !testing_support::all_reached(t.parents)) &&
           testing_support::longest_cycle(t.parents) >= least_cycle && t.k >= least_k &&
           (!hashed || (hash_of(instances::tree_text(t.parents, t.k)) & hash_mask) != 0);
  };
  if (!failure.fails(tree)) return;
  instances::tree_instance shrunk;
  instances::tree_instance one_by_one;
  std::size_t tried = 0;
  std::size_t tried_one_by_one = 0;
  fuzz::require_no_problem(
      testing_support::shrunk_tree_problem(tree, range, failure, batch, &shrunk, &tried), input);
  testing_support::shrunk_tree_problem(tree, range, failure, 1, &one_by_one, &tried_one_by_one);
  if (shrunk.parents != one_by_one.parents || shrunk.k != one_by_one.k ||
      tried != tried_one_by_one) {
    fuzz::require_no_problem("the result depends on the batch", input);
  }
}

void fuzz_word(fuzz::byte_reader& in, std::size_t batch, const std::string& input) {
  static constexpr instances::alphabet kinds[] = {
      instances::alphabet::abc, instances::alphabet::letters, instances::alphabet::digits,
      instances::alphabet::bytes};
  const std::string alphabet = instances::alphabet_bytes(kinds[in.next() % std::size(kinds)]);
  const std::size_t least_length = in.next() % 6;
  const char kept = alphabet[in.next() % alphabet.size()];
  const unsigned flags = in.next();
  const std::string pair = {alphabet[in.next() % alphabet.size()],
                            alphabet[in.next() % alphabet.size()]};
  const unsigned hash_mask = 1 + in.next() % 7;
  std::string word;
  for (std::size_t length = in.next() % 64; word.size() < length && !in.empty();) {
    word += alphabet[in.next() % alphabet.size()];
  }
  auto fails = [=](const std::string& w) {
    return w.size() >= least_length && ((flags & 1) == 0 || w.find(kept) != std::string::npos) &&
           ((flags & 2) == 0 || w.find(pair) != std::string::npos) &&
           ((flags & 4) == 0 || (hash_of(w) & hash_mask) != 0);
  };
  if (!fails(word)) return;
  std::string shrunk;
  std::string one_by_one;
  fuzz::require_no_problem(
      testing_support::shrunk_word_problem(word, alphabet, fails, batch, &shrunk), input);
  testing_support::shrunk_word_problem(word, alphabet, fails, 1, &one_by_one);
  if (shrunk != one_by_one) fuzz::require_no_problem("the result depends on the batch", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::byte_reader in(data, size);
  const unsigned mode = in.next();
  const std::size_t batch = 1 + mode / 2 % 6;
  if (mode % 2 == 0) {
    fuzz_tree(in, batch, input);
  } else {
    fuzz_word(in, batch, input);
  }
  return 0;
}
