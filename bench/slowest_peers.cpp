// One method's best cost on a program at a budget of evaluations, counting instructions (by the
// hardware counter, else valgrind), one instance measured at a time: slowest's search, or one of
// its peers (random sampling, a byte-level search, a plain hill climber; bench/peers/); or the
// cost of the instance given as the true maximum. bench/slowest_peers.sh runs them side by side.
// Usage: slowest_peers slowest|random|bytes|climber PROGRAM tree|word N BUDGET SEED
//        slowest_peers maximum PROGRAM tree|word N MAXIMUM-FILE
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/peers/peers.h"
#include "tools/slowest/search.h"

namespace {

const char* const usage =
    "usage: slowest_peers slowest|random|bytes|climber PROGRAM tree|word N BUDGET SEED\n"
    "       slowest_peers maximum PROGRAM tree|word N MAXIMUM-FILE\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string method = argc > 1 ? argv[1] : "";
  if (argc != (method == "maximum" ? 6 : 7)) {
    std::fputs(usage, stderr);
    return 2;
  }
  slowest::slowest_options options;
  options.programs = {argv[2]};
  options.trees = std::string(argv[3]) == "tree";
  options.n = std::stoll(argv[4]);
  options.evaluations = method == "maximum" ? 1 : std::stoll(argv[5]);
  options.seed = method == "maximum" ? 1 : std::stoull(argv[6]);
  options.cost = meter::cost::instructions;
  options.jobs = 1;
  options.shapes = options.trees
                       ? std::vector<std::string>{"random", "path",   "star", "caterpillar",
                                                  "broom",  "binary", "hubs", "relabelled"}
                       : std::vector<std::string>{"random", "rising", "falling", "constant"};
  checking::check_settings settings;
  settings.programs = {{argv[2], argv[2]}};
  checking::set_run_limits(settings, false, 10, 3, 0);
  const meter::meter m(meter::cost::instructions);
  if (!meter::usable(m, "slowest_peers")) return 2;
  slowest::evaluator e(options, settings, m);
  const peers::cost_function cost = [&e](const checking::instance& made) {
    const slowest::evaluation r = e.evaluate(made.text(), 0);
    return r.what == slowest::evaluation::outcome::measured ? r.cost : -1;
  };
  const peers::family f{options.trees, options.n, options.kind};
  const long long budget = options.evaluations;
  const auto seed = static_cast<unsigned>(options.seed);
  double best = -1;
  if (method == "maximum") {
    std::ifstream in(argv[5]);
    std::stringstream text;
    text << in.rdbuf();
    checking::instance maximum;
    if (slowest::read_instance(text.str(), options.trees, maximum)) best = cost(maximum);
  } else if (method == "slowest") {
    const slowest::starts from = slowest::make_starts(options, nullptr);
    best = slowest::search(options, settings, m, from, [](long long, double, double) {}).best_cost;
  } else if (method == "random") {
    best = peers::random_sampling(f, cost, budget, seed);
  } else if (method == "bytes") {
    best = peers::byte_search(f, cost, budget, seed);
  } else if (method == "climber") {
    best = peers::hill_climber(f, cost, budget, seed);
  } else {
    std::fputs(usage, stderr);
    return 2;
  }
  std::printf("%.6g\n", best);
  return 0;
}
