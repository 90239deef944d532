#include "tools/slowest/search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <thread>

#include "tools/sampling/sampling.h"
#include "tools/slowest/mutation.h"

namespace slowest {
namespace {

struct member {
  checking::instance made;
  std::string text;
  double cost;
  std::string from;
  move_target target;  // the parent of the move that made it costlier than its own parent
};

struct candidate {
  checking::instance made;
  std::string text;
  std::string from;
  std::size_t parent = 0;  // in the population
  std::size_t kind = 0;    // the mutation
  move_target target;
  evaluation result;
};

// Measures the candidates on `meters.size()` threads at once; each takes the next one in order.
void measure_all(std::vector<candidate>& batch, std::vector<std::unique_ptr<evaluator>>& meters,
                 long long first_tag) {
  std::atomic<std::size_t> next{0};
  const auto work = [&](evaluator& own) {
    for (std::size_t i; (i = next.fetch_add(1)) < batch.size();) {
      batch[i].result = own.evaluate(batch[i].text, first_tag + static_cast<long long>(i));
      if (batch[i].result.what == evaluation::outcome::failed &&
          batch[i].result.failed.text.empty()) {
        batch[i].result.failed.text = batch[i].text;
      }
    }
  };
  const std::size_t threads = std::min(meters.size(), batch.size());
  std::vector<std::thread> running;
  for (std::size_t t = 1; t < threads; ++t) running.emplace_back(work, std::ref(*meters[t]));
  if (threads > 0) work(*meters[0]);
  for (std::thread& t : running) t.join();
}

// The bytes a mutated word may take: the alphabet, or with a generator the bytes of its words.
std::string word_bytes(const slowest_options& options, const starts& from) {
  if (options.generator_words.empty()) return instances::alphabet_bytes(options.kind);
  std::set<char> seen;
  for (const start& s : from.points) seen.insert(s.made.word.begin(), s.made.word.end());
  return std::string(seen.begin(), seen.end());
}

class searcher {
 public:
  searcher(const slowest_options& options, const checking::check_settings& settings,
           const meter::meter& counter, const starts& from, const progress_callback& progress)
      : options_(options),
        from_(from),
        progress_(progress),
        bytes_(word_bytes(options, from)),
        weights_(mutation_count(options.trees), 1.0) {
    for (long long j = 0; j < options.jobs; ++j) {
      meters_.push_back(std::make_unique<evaluator>(options, settings, counter));
    }
    if (options.time > 0) {
      deadline_ = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(options.time));
    }
  }

  search_result run() {
    // The starts, all of them, whatever --evaluations says: the result is never worse than them.
    std::vector<candidate> batch;
    for (const start& s : from_.points) {
      batch.push_back({s.made, s.made.text(), s.name, 0, 0, {}, {}});
    }
    if (!take(batch, true)) return std::move(result_);
    for (long long round = 0; result_.evaluations < options_.evaluations; ++round) {
      if (deadline_ && std::chrono::steady_clock::now() >= *deadline_) {
        result_.out_of_time = true;
        break;
      }
      batch = make_batch(round);
      if (batch.empty()) break;
      if (!take(batch, false)) break;
    }
    return std::move(result_);
  }

 private:
  // The next candidates: copies of population members, each mutated by one kind of mutation
  // once or a few times, the kind drawn by the weights of past successes.
  std::vector<candidate> make_batch(long long round) {
    std::mt19937_64 rng =
        checking::generator_of_run(options_.seed, 1000000 + static_cast<unsigned long long>(round));
    const long long left = options_.evaluations - result_.evaluations;
    const std::size_t count = std::min<std::size_t>(batch_size, static_cast<std::size_t>(left));
    std::vector<candidate> batch;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t parent = pick_parent(rng);
      double total = 0;
      for (const double w : weights_) total += w;
      double pick = sampling::unit(rng) * total;
      std::size_t kind = 0;
      while (kind + 1 < weights_.size() && pick >= weights_[kind]) pick -= weights_[kind++];
      candidate c{population_[parent].made,   "", population_[parent].from, parent, kind,
                  population_[parent].target, {}};
      bool changed = false;
      const long long times = 1 + std::min<long long>(3, sampling::geometric(rng, 0.5));
      for (long long t = 0; t < times; ++t)
        changed = mutate(c.made, kind, bytes_, c.target, rng) || changed;
      if (!changed) continue;
      c.text = c.made.text();
      batch.push_back(std::move(c));
    }
    // Empty only when no mutation changes the instances (a tree of one vertex): the search ends.
    return batch;
  }

  // Half the time the costliest member, otherwise one by a tournament of two (the costlier of two
  // drawn uniformly): the costliest are mutated most often, the others still now and then.
  std::size_t pick_parent(std::mt19937_64& rng) const {
    const long long last = static_cast<long long>(population_.size()) - 1;
    if (instances::uniform(rng, 0, 1) == 0) {
      std::size_t costliest = 0;
      for (std::size_t i = 1; i < population_.size(); ++i) {
        if (above(population_[i].cost, population_[costliest].cost)) costliest = i;
      }
      return costliest;
    }
    const auto a = static_cast<std::size_t>(instances::uniform(rng, 0, last));
    const auto b = static_cast<std::size_t>(instances::uniform(rng, 0, last));
    return above(population_[b].cost, population_[a].cost) ? b : a;
  }

  // Measures the batch and takes its results in order; false when the search ends here.
  bool take(std::vector<candidate>& batch, bool starting) {
    measure_all(batch, meters_, tag_);
    tag_ += static_cast<long long>(batch.size());
    for (candidate& c : batch) {
      evaluation& e = c.result;
      if (e.what == evaluation::outcome::cancelled) {
        result_.cancelled = true;
        return false;
      }
      if (e.what == evaluation::outcome::cannot_run) {
        result_.problem = e.problem;
        return false;
      }
      ++result_.evaluations;
      if (e.what == evaluation::outcome::failed) {
        result_.failure = std::move(e);
        return false;
      }
      if (starting) {
        for (const start& s : from_.points) {
          if (s.shape && s.name == c.from) result_.shapes.push_back({s.name, e.cost});
        }
      } else if (above(e.cost, population_[c.parent].cost)) {
        weights_[c.kind] += 1;
      } else {
        c.target = population_[c.parent].target;
      }
      consider(c, starting);
      if (result_.cancelled) return false;
      keep(c);
    }
    double slowest_shape = 0;
    for (const shape_cost& shape : result_.shapes)
      slowest_shape = std::max(slowest_shape, shape.cost);
    progress_(result_.evaluations, result_.best_cost, slowest_shape);
    return true;
  }

  // A candidate that costs more than the best becomes the best; under a cost that varies, only
  // when measured again it still beats the best by more than the noise.
  void consider(candidate& c, bool starting) {
    evaluation& e = c.result;
    if (result_.best_cost >= 0 && !above(e.cost, result_.best_cost)) return;
    if (noisy(options_.cost) && !starting && result_.best_cost >= 0) {
      meters_[0]->measure_again(c.text, e, tag_++);
      if (e.what == evaluation::outcome::cancelled) {
        result_.cancelled = true;
        return;
      }
      if (e.what != evaluation::outcome::measured) {
        e.what = evaluation::outcome::measured;  // a slow second run is not held against it
        return;
      }
      if (e.cost <= result_.best_cost * (1 + noise_margin)) return;
    }
    result_.best = c.made;
    result_.best_cost = e.cost;
    result_.best_from = c.from;
    result_.found_by_search = !starting;
    result_.history.push_back({result_.evaluations, e.cost});
  }

  // The population keeps the costliest distinct instances; one that costs as much as the
  // cheapest member takes its place, so that the search moves along a plateau.
  void keep(const candidate& c) {
    for (const member& m : population_) {
      if (m.text == c.text) return;
    }
    member entry{c.made, c.text, c.result.cost, c.from, c.target};
    if (population_.size() < population_size) {
      population_.push_back(std::move(entry));
      return;
    }
    auto cheapest = std::min_element(
        population_.begin(), population_.end(),
        [this](const member& a, const member& b) { return above(b.cost, a.cost); });
    if (!above(cheapest->cost, c.result.cost)) *cheapest = std::move(entry);
  }

  // How much a candidate must beat the best by, when measured again, under a cost that varies.
  static constexpr double noise_margin = 0.03;
  // Under a count (instructions, memory), costs this close are equal: a hardware counter moves
  // by some hundred instructions from run to run, and the choices must not depend on that, so
  // that the instance found is the same for any --jobs. Ties go to the earlier in order.
  static constexpr double count_tolerance = 1e-3;

  // Whether cost `a` exceeds `b` by more than the counter's own spread.
  bool above(double a, double b) const {
    return noisy(options_.cost) ? a > b : a > b + std::abs(b) * count_tolerance;
  }

  const slowest_options& options_;
  const starts& from_;
  const progress_callback& progress_;
  const std::string bytes_;
  std::vector<double> weights_;
  std::vector<std::unique_ptr<evaluator>> meters_;
  std::vector<member> population_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  search_result result_;
  long long tag_ = 0;
};

}  // namespace

search_result search(const slowest_options& options, const checking::check_settings& settings,
                     const meter::meter& counter, const starts& from,
                     const progress_callback& progress) {
  searcher s(options, settings, counter, from, progress);
  return s.run();
}

}  // namespace slowest
