/*
 * Runs three seeded searches that call the given cost once per unit of budget and return the
 * largest value seen. Each seeds its own generator and draws from random_instance first, so equal
 * seeds give all three the same first instance. The two that edit start from that instance, pass
 * every candidate through valid before paying for it, and let at_least decide whether it replaces
 * the current one.
 */
#include "bench/peers/peers.h"

#include <algorithm>
#include <string>

#include "tools/slowest/mutation.h"
#include "tools/slowest/starts.h"

namespace peers {
namespace {

// A valid instance of the family at size n.
bool valid(const family& f, const checking::instance& made) {
  if (!f.trees) return static_cast<long long>(made.word.size()) == f.n;
  // Vertex 1 has no entry, so a tree of 40 vertices has 39 parents.
  if (static_cast<long long>(made.tree.parents.size()) + 1 != f.n) return false;
  for (const int p : made.tree.parents) {
    if (p < 1 || p > f.n) return false;
  }
  return slowest::is_tree(made.tree.parents);
}

// True, with `best` raised, when `cost` is at least `best`: a step kept, ties included.
bool at_least(double cost, double& best) {
  if (cost < best) return false;
  best = cost;
  return true;
}

}  // namespace

checking::instance random_instance(const family& f, std::mt19937_64& rng) {
  checking::instance made;
  made.is_tree = f.trees;
  const int n = static_cast<int>(f.n);
  if (made.is_tree) {
    made.tree = {instances::make_tree(instances::tree_shape::random, n, rng), 3};
  } else {
    made.word = instances::make_word(f.kind, n, instances::word_order::random, rng);
  }
  return made;
}

double random_sampling(const family& f, const cost_function& cost, long long budget,
                       unsigned seed) {
  std::mt19937_64 rng(seed);
  double best = -1;
  // With no budget the result stays -1.
  for (long long i = 0; i < budget; ++i) best = std::max(best, cost(random_instance(f, rng)));
  return best;
}

double hill_climber(const family& f, const cost_function& cost, long long budget, unsigned seed) {
  std::mt19937_64 rng(seed);
  const std::string bytes = instances::alphabet_bytes(f.kind);
  checking::instance current = random_instance(f, rng);
  double best = cost(current);
  // The starting instance has used one evaluation, hence the count from 1.
  for (long long i = 1; i < budget;) {
    checking::instance next = current;
    if (next.is_tree) {
      // Entry v belongs to vertex v + 2, so the root is never given a parent.
      const auto v = static_cast<std::size_t>(instances::uniform(rng, 0, f.n - 2));
      next.tree.parents[v] = static_cast<int>(instances::uniform(rng, 1, f.n));
    } else {
      next.word[static_cast<std::size_t>(instances::uniform(rng, 0, f.n - 1))] =
          bytes[static_cast<std::size_t>(
              instances::uniform(rng, 0, static_cast<long long>(bytes.size()) - 1))];
    }
    // A new parent can close a cycle; such a candidate costs no budget.
    if (!valid(f, next)) continue;
    ++i;
    // best is always the cost of current, and accepting ties lets the search drift across a
    // plateau.
    if (at_least(cost(next), best)) current = next;
  }
  return best;
}

double byte_search(const family& f, const cost_function& cost, long long budget, unsigned seed) {
  std::mt19937_64 rng(seed);
  const std::string kinds = f.trees ? "0123456789" : instances::alphabet_bytes(f.kind);
  std::string text = random_instance(f, rng).text();
  checking::instance first;
  slowest::read_instance(text, f.trees, first);
  double best = cost(first);
  // The first line of a tree (n and K) is left as it is.
  const std::size_t from = f.trees ? text.find('\n') + 1 : 0;
  for (long long i = 1; i < budget;) {
    std::string next = text;
    const long long edits = instances::uniform(rng, 1, 4);
    for (long long j = 0; j < edits; ++j) {
      const auto at = static_cast<std::size_t>(instances::uniform(
          rng, static_cast<long long>(from), static_cast<long long>(next.size()) - 2));
      // An edit landing on a separator is dropped, so the text keeps its length and layout.
      if (kinds.find(next[at]) == std::string::npos) continue;
      next[at] = kinds[static_cast<std::size_t>(
          instances::uniform(rng, 0, static_cast<long long>(kinds.size()) - 1))];
    }
    checking::instance made;
    // Digit edits can leave the range: with n = 40, 12 may become 92, which valid refuses.
    if (!slowest::read_instance(next, f.trees, made) || !valid(f, made)) continue;
    ++i;
    if (at_least(cost(made), best)) text = next;
  }
  return best;
}

}  // namespace peers
