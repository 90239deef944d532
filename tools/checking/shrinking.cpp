#include "tools/checking/shrinking.h"

#include <chrono>
#include <sstream>

#include "tools/shrinking/shrink.h"

namespace checking {
namespace {

// The tree instance of a text that the checks accepted as one.
instances::tree_instance tree_of(const std::string& text) {
  instances::tree_instance tree;
  std::istringstream in(text);
  int n = 0;
  in >> n >> tree.k;
  tree.parents.resize(n > 0 ? static_cast<std::size_t>(n) - 1 : 0);
  for (int& p : tree.parents) in >> p;
  return tree;
}

}  // namespace

shrunk shrink_failure(job_pool& pool, const family_settings& family, const failure& found,
                      double seconds) {
  using seconds_clock = std::chrono::steady_clock;
  shrunk result{found, 0, true};
  const auto deadline = seconds_clock::now() + std::chrono::duration_cast<seconds_clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  struct stop_shrinking {};
  const shrinking::first_failing test =
      [&](const std::vector<std::string>& texts) -> std::optional<std::size_t> {
    if (seconds_clock::now() >= deadline) throw stop_shrinking{};
    auto failing = pool.first(
        texts.size(), [&](unsigned long long i) { return texts[i]; }, found.why.reason, nullptr,
        deadline);
    if (pool.stopped()) throw stop_shrinking{};
    result.tried += failing ? failing->index + 1 : texts.size();
    if (!failing) return std::nullopt;
    result.best = std::move(*failing);
    return result.best.index;
  };
  // Batches of several candidates per worker: the workers take them in order and the pool cuts
  // those above the first failure, so a worker that is done goes on to the next candidate while
  // the others finish, instead of waiting for the slowest one of its batch.
  const std::size_t batch = 4 * pool.size();
  try {
    if (family.trees) {
      shrinking::shrink_tree(tree_of(found.text), family.tree.k, test, batch);
    } else {
      shrinking::shrink_word(found.text.substr(0, found.text.size() - 1),
                             instances::alphabet_bytes(family.word.kind), test, batch);
    }
  } catch (const stop_shrinking&) {
    result.complete = false;
  }
  return result;
}

}  // namespace checking
