// slowest's search and its peers (bench/peers/) in-process, on models of what valgrind counts
// for the planted programs (bench/planted/models.h), over many seeds: the median and the
// geometric mean of the best cost of each at each budget, as a share of the true maximum's (the
// median hides how far the unlucky seeds fall). A quick stand-in for bench/slowest_peers.sh
// while tuning the search; it runs in a second or so.
// Usage: slowest_models [SEEDS [BUDGET...]]   (default 7 seeds, budgets 300 and 2000)
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/peers/peers.h"
#include "bench/planted/models.h"
#include "tools/slowest/search.h"

namespace {

// The cost of an instance's text by a model; no noise, no processes.
class model_cost : public slowest::instance_cost {
 public:
  model_cost(bool trees, peers::cost_function of) : trees_(trees), of_(std::move(of)) {}
  slowest::evaluation evaluate(const std::string& text, long long) override {
    slowest::evaluation e;
    checking::instance made;
    e.cost = slowest::read_instance(text, trees_, made) ? of_(made) : -1;
    e.samples = {e.cost};
    return e;
  }
  void measure_again(const std::string& text, long long, slowest::evaluation& into,
                     long long tag) override {
    into = evaluate(text, tag);
  }

 private:
  bool trees_;
  peers::cost_function of_;
};

struct model {
  const char* name;
  peers::family family;
  peers::cost_function cost;
  checking::instance maximum;
};

checking::instance tree_of(std::vector<int> parents) {
  checking::instance made;
  made.tree = {std::move(parents), 3};
  return made;
}

std::vector<model> models() {
  std::vector<int> comb;  // a path of 20 vertices, each with a leaf
  for (int v = 2; v <= 40; ++v) comb.push_back(v <= 20 ? v - 1 : v - 20);
  std::vector<int> ternary;
  for (int v = 2; v <= 40; ++v) ternary.push_back((v + 1) / 3);
  checking::instance square;
  square.is_tree = false;
  for (int i = 0; i < 60; ++i) square.word += "ab";
  return {
      {"leafy_chain",
       {true, 40, instances::alphabet::letters},
       [](const checking::instance& i) {
         return planted::leafy_chain_count(i.text().size(), planted::leafy_chain(i.tree.parents));
       },
       tree_of(comb)},
      {"square_word",
       {false, 120, instances::alphabet::letters},
       [](const checking::instance& i) {
         return planted::square_word_count(planted::mixed_square(i.word));
       },
       square},
      {"ternary",
       {true, 40, instances::alphabet::letters},
       [](const checking::instance& i) {
         return planted::ternary_count(i.text().size(),
                                       planted::two_and_three_children(i.tree.parents));
       },
       tree_of(ternary)},
  };
}

double slowest_search(const model& m, long long budget, unsigned seed) {
  slowest::slowest_options options;
  options.trees = m.family.trees;
  options.n = m.family.n;
  options.kind = m.family.kind;
  options.evaluations = budget;
  options.seed = seed;
  options.shapes = options.trees
                       ? std::vector<std::string>{"random", "path",   "star", "caterpillar",
                                                  "broom",  "binary", "hubs", "relabelled"}
                       : std::vector<std::string>{"random", "rising", "falling", "constant"};
  model_cost cost(m.family.trees, m.cost);
  const slowest::starts from = slowest::make_starts(options, nullptr);
  return slowest::search(options, {}, {&cost}, from, [](long long, double, double) {}).best_cost;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned seeds = argc > 1 ? static_cast<unsigned>(std::stoul(argv[1])) : 7;
  std::vector<long long> budgets;
  for (int i = 2; i < argc; ++i) budgets.push_back(std::stoll(argv[i]));
  if (budgets.empty()) budgets = {300, 2000};
  using method = std::function<double(const model&, long long, unsigned)>;
  const std::vector<method> methods = {
      slowest_search,
      [](const model& m, long long b, unsigned s) {
        return peers::random_sampling(m.family, m.cost, b, s);
      },
      [](const model& m, long long b, unsigned s) {
        return peers::byte_search(m.family, m.cost, b, s);
      },
      [](const model& m, long long b, unsigned s) {
        return peers::hill_climber(m.family, m.cost, b, s);
      },
  };
  std::printf("share of the maximum over %u seeds: median / geometric mean\n", seeds);
  std::printf("%-12s %6s %13s %13s %13s %13s %12s\n", "program", "budget", "slowest", "random",
              "bytes", "climber", "maximum");
  for (const model& m : models()) {
    const double most = m.cost(m.maximum);
    for (const long long budget : budgets) {
      std::printf("%-12s %6lld", m.name, budget);
      for (const method& run : methods) {
        // The seeds on at most 6 threads, each taking the next.
        std::vector<double> best(seeds);
        std::atomic<unsigned> next{0};
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < std::min(seeds, 6u); ++t) {
          threads.emplace_back([&] {
            for (unsigned s; (s = next++) < seeds;) best[s] = run(m, budget, s + 1);
          });
        }
        for (std::thread& t : threads) t.join();
        double logs = 0;
        for (const double b : best) logs += std::log(b / most);
        std::printf("  %.3f / %.3f", median(best) / most, std::exp(logs / seeds));
      }
      std::printf(" %12.4g\n", most);
    }
  }
  return 0;
}
