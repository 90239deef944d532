#include "tools/slowest/walk.h"

#include "tools/checking/signals.h"
#include "tools/slowest/gain.h"
#include "tools/slowest/growers.h"
#include "tools/slowest/mutation.h"

namespace slowest {
namespace {

// The first program's cost on the smallest instance of the family: what it costs to start.
double start_up_cost(const slowest_options& options, const checking::check_settings& settings,
                     const meter::meter& counter) {
  checking::instance smallest;
  smallest.is_tree = options.trees;
  smallest.tree.k = options.k_is_n ? 1 : options.k.low;
  smallest.word = instances::alphabet_bytes(options.kind).substr(0, 1);
  evaluator own(options, settings, counter);
  const evaluation e = own.evaluate(smallest.text(), 0);
  return e.what == evaluation::outcome::measured ? e.cost : 0;
}

// After the walk, the pattern found at each size carried down: the instance found at the size
// above, cut to this size, replaces this size's when it costs more. Then every size shows the
// costliest pattern known at it, and the fit of the found costs follows one pattern rather than
// searches that found more at the larger sizes. A time or peak memory that seems higher is
// measured again in pairs, as a gain over the shapes is. False after setting `walked.ended` on
// a failure.
bool carry_down(const slowest_options& options, const checking::check_settings& settings,
                const meter::meter& counter, walk_result& walked) {
  for (std::size_t i = walked.steps.size(); i-- > 1;) {
    if (checking::interrupted_by.load() != 0) return true;
    walk_step& below = walked.steps[i - 1];
    const walk_step& above = walked.steps[i];
    slowest_options at = options;
    at.n = below.n;
    checking::instance made = cut(above.best, below.n);
    if (options.trees && options.k_is_n) made.tree.k = below.n;
    const std::string text = made.text();
    if (text == below.best.text()) continue;
    evaluator own(at, settings, counter);
    evaluation e = own.evaluate(text, 3000000 + static_cast<long long>(i));
    ++below.evaluations;
    if (e.what == evaluation::outcome::failed) {
      search_result ended;
      ended.best = made;
      ended.evaluations = below.evaluations;
      ended.failure = std::move(e);
      walked.ended = std::move(ended);
      walked.ended_options = at;
      return false;
    }
    if (e.what != evaluation::outcome::measured || !below.compared.above(e.cost, below.best_cost))
      continue;
    if (options.cost != meter::cost::instructions) {
      const paired_verdict verdict =
          measure_in_pairs(own, below.compared, text, below.best.text(), below.best_cost,
                           4000000 + 100 * static_cast<long long>(i));
      if (!verdict.above) continue;
      e.cost = verdict.cost;
    }
    below.best = std::move(made);
    below.best_cost = e.cost;
    below.best_from = "cut from n=" + std::to_string(above.n);
  }
  return true;
}

}  // namespace

std::string grown_name(bool trees, std::size_t kind, long long from) {
  return "grown from n=" + std::to_string(from) + " (" + grower_name(trees, kind) + ")";
}

std::vector<start> grown_starts(const slowest_options& options, const walk_step& before,
                                long long n, std::string& problem) {
  std::vector<start> grown;
  for (std::size_t kind = 0; kind < grower_count(options.trees); ++kind) {
    // Seeded by the seed, the size and the grower alone.
    std::mt19937_64 rng = checking::generator_of_run(
        options.seed, 2000000 + static_cast<unsigned long long>(n) * 8 + kind);
    start s{grown_name(options.trees, kind, before.n), false, grow(before.best, kind, n, rng)};
    if (options.trees && options.k_is_n) s.made.tree.k = n;
    const std::size_t size = options.trees ? s.made.tree.parents.size() + 1 : s.made.word.size();
    if (size != static_cast<std::size_t>(n) || (options.trees && !is_tree(s.made.tree.parents))) {
      problem = "the " + std::string(grower_name(options.trees, kind)) +
                " grower made no valid instance of n = " + std::to_string(n);
      return {};
    }
    grown.push_back(std::move(s));
  }
  return grown;
}

walk_result walk(const slowest_options& options, const std::vector<long long>& sizes,
                 const checking::check_settings& settings, const meter::meter& counter,
                 process::child_groups* groups, const progress_callback& progress,
                 const walk_callback& each) {
  walk_result walked;
  walked.start_up = start_up_cost(options, settings, counter);
  for (const long long n : sizes) {
    // An interruption between two sizes ends the walk there.
    if (checking::interrupted_by.load() != 0) {
      walked.cancelled = true;
      return walked;
    }
    each(n, nullptr);
    slowest_options at = options;
    at.n = n;
    starts from = make_starts(at, groups);
    if (!from.problem.empty() || from.cancelled) {
      walked.problem = from.problem;
      walked.cancelled = from.cancelled;
      return walked;
    }
    if (!walked.steps.empty()) {
      std::vector<start> grown = grown_starts(at, walked.steps.back(), n, walked.problem);
      if (!walked.problem.empty()) return walked;
      for (start& s : grown) from.points.push_back(std::move(s));
    }
    search_result found = search(at, settings, counter, from, progress);
    if (found.failure || !found.problem.empty() || found.cancelled || found.best_cost < 0) {
      walked.ended = std::move(found);
      walked.ended_options = at;
      return walked;
    }
    // The size's instance is the found one only when it costs more than the shapes, measured
    // again as a single search's gain is; else the slowest shape's.
    evaluator again(at, settings, counter);
    if (!judge_gain(at, found.compared, again, found, true) &&
        checking::interrupted_by.load() != 0) {
      walked.cancelled = true;
      return walked;
    }
    walked.steps.push_back({n, found.shapes, found.best, found.best_cost, found.best_from,
                            found.evaluations, found.compared});
    each(n, &walked.steps.back());
  }
  carry_down(options, settings, counter, walked);
  return walked;
}

}  // namespace slowest
