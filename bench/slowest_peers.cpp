// slowest's search against three peers with the same budget of evaluations and the same meter
// (instructions, by the hardware counter or valgrind): random sampling, a byte-level search of
// the instance's text (random digit or letter edits, an invalid instance rejected without being
// measured), and a plain hill climber over parent arrays or bytes. Each of the four runs on a
// thread of its own, one instance measured at a time. Prints the best cost of each and the cost
// of the instance given as the true maximum.
// Usage: slowest_peers PROGRAM tree|word N BUDGET SEED MAXIMUM-FILE
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "tools/slowest/mutation.h"
#include "tools/slowest/search.h"

namespace {

using slowest::evaluator;

struct setup {
  slowest::slowest_options options;
  checking::check_settings settings;
};

double cost_of(evaluator& e, const checking::instance& made) {
  const slowest::evaluation r = e.evaluate(made.text(), 0);
  return r.what == slowest::evaluation::outcome::measured ? r.cost : -1;
}

// Measures `made`; true, with `best` raised, when it costs at least as much as `best`.
bool at_least(evaluator& e, const checking::instance& made, double& best) {
  const double cost = cost_of(e, made);
  if (cost < best) return false;
  best = cost;
  return true;
}

checking::instance random_instance(const setup& s, std::mt19937_64& rng) {
  checking::instance made;
  made.is_tree = s.options.trees;
  const int n = static_cast<int>(s.options.n);
  if (made.is_tree) {
    made.tree = {instances::make_tree(instances::tree_shape::random, n, rng), 3};
  } else {
    made.word = instances::make_word(s.options.kind, n, instances::word_order::random, rng);
  }
  return made;
}

// A valid instance of the family at size n.
bool valid(const setup& s, const checking::instance& made) {
  if (!s.options.trees) return static_cast<long long>(made.word.size()) == s.options.n;
  if (static_cast<long long>(made.tree.parents.size()) + 1 != s.options.n) return false;
  for (const int p : made.tree.parents) {
    if (p < 1 || p > s.options.n) return false;
  }
  return slowest::is_tree(made.tree.parents);
}

double random_sampling(const setup& s, const meter::meter& m, long long budget, unsigned seed) {
  evaluator e(s.options, s.settings, m);
  std::mt19937_64 rng(seed);
  double best = -1;
  for (long long i = 0; i < budget; ++i) best = std::max(best, cost_of(e, random_instance(s, rng)));
  return best;
}

// One edit of a parent entry (a random vertex) or a byte; kept when it costs at least as much.
double hill_climber(const setup& s, const meter::meter& m, long long budget, unsigned seed) {
  evaluator e(s.options, s.settings, m);
  std::mt19937_64 rng(seed);
  const std::string bytes = instances::alphabet_bytes(s.options.kind);
  checking::instance current = random_instance(s, rng);
  double best = cost_of(e, current);
  for (long long i = 1; i < budget;) {
    checking::instance next = current;
    if (next.is_tree) {
      const auto v = static_cast<std::size_t>(instances::uniform(rng, 0, s.options.n - 2));
      next.tree.parents[v] = static_cast<int>(instances::uniform(rng, 1, s.options.n));
    } else {
      next.word[static_cast<std::size_t>(instances::uniform(rng, 0, s.options.n - 1))] =
          bytes[static_cast<std::size_t>(
              instances::uniform(rng, 0, static_cast<long long>(bytes.size()) - 1))];
    }
    if (!valid(s, next)) continue;
    ++i;
    if (at_least(e, next, best)) current = next;
  }
  return best;
}

// One to four edits of the text's digits (trees) or letters (words), each to another of its
// kind; the text read back, and an invalid one rejected unmeasured.
double byte_search(const setup& s, const meter::meter& m, long long budget, unsigned seed) {
  evaluator e(s.options, s.settings, m);
  std::mt19937_64 rng(seed);
  const std::string kinds =
      s.options.trees ? "0123456789" : instances::alphabet_bytes(s.options.kind);
  checking::instance current = random_instance(s, rng);
  std::string text = current.text();
  double best = cost_of(e, current);
  // The first line of a tree (n and K) is left as it is.
  const std::size_t from = s.options.trees ? text.find('\n') + 1 : 0;
  for (long long i = 1; i < budget;) {
    std::string next = text;
    const long long edits = instances::uniform(rng, 1, 4);
    for (long long j = 0; j < edits; ++j) {
      const auto at = static_cast<std::size_t>(instances::uniform(
          rng, static_cast<long long>(from), static_cast<long long>(next.size()) - 2));
      if (kinds.find(next[at]) == std::string::npos) continue;
      next[at] = kinds[static_cast<std::size_t>(
          instances::uniform(rng, 0, static_cast<long long>(kinds.size()) - 1))];
    }
    checking::instance made;
    if (!slowest::read_instance(next, s.options.trees, made) || !valid(s, made)) continue;
    ++i;
    if (at_least(e, made, best)) text = next;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fputs("usage: slowest_peers PROGRAM tree|word N BUDGET SEED MAXIMUM-FILE\n", stderr);
    return 2;
  }
  setup s;
  s.options.programs = {argv[1]};
  s.options.trees = std::string(argv[2]) == "tree";
  s.options.n = std::stoll(argv[3]);
  s.options.evaluations = std::stoll(argv[4]);
  s.options.seed = std::stoull(argv[5]);
  s.options.cost = meter::cost::instructions;
  s.options.jobs = 1;
  s.options.shapes = s.options.trees
                         ? std::vector<std::string>{"random", "path",   "star", "caterpillar",
                                                    "broom",  "binary", "hubs", "relabelled"}
                         : std::vector<std::string>{"random", "rising", "falling", "constant"};
  s.settings.programs = {{argv[1], argv[1]}};
  checking::set_run_limits(s.settings, false, 10, 3, 0);
  const meter::meter m(meter::cost::instructions);
  if (!meter::usable(m, "slowest_peers")) return 2;
  const long long budget = s.options.evaluations;
  const auto seed = static_cast<unsigned>(s.options.seed);
  double results[4] = {-1, -1, -1, -1};
  std::thread t1([&] { results[1] = random_sampling(s, m, budget, seed); });
  std::thread t2([&] { results[2] = byte_search(s, m, budget, seed); });
  std::thread t3([&] { results[3] = hill_climber(s, m, budget, seed); });
  const slowest::starts from = slowest::make_starts(s.options, nullptr);
  const slowest::search_result found =
      slowest::search(s.options, s.settings, m, from, [](long long, double, double) {});
  results[0] = found.best_cost;
  t1.join();
  t2.join();
  t3.join();
  std::ifstream in(argv[6]);
  std::stringstream text;
  text << in.rdbuf();
  checking::instance maximum;
  evaluator e(s.options, s.settings, m);
  const double most =
      slowest::read_instance(text.str(), s.options.trees, maximum) ? cost_of(e, maximum) : -1;
  std::printf("%-8s %s %6lld %12.4g %12.4g %12.4g %12.4g %12.4g\n", argv[2], argv[3], budget,
              results[0], results[1], results[2], results[3], most);
  return 0;
}
