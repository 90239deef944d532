#include "tools/slowest/search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <unordered_map>

#include "tools/checking/threads.h"
#include "tools/fitting/fit.h"
#include "tools/sampling/sampling.h"
#include "tools/slowest/gain.h"
#include "tools/slowest/mutation.h"

namespace slowest {
namespace {

struct member {
  checking::instance made;
  std::string text;
  double cost = 0;
  std::string from;
  move_target target;  // the parent of the move that made it costlier than its own parent
};

struct candidate {
  checking::instance made;
  std::string text;
  std::string from;
  std::size_t kind = 0;  // the mutation
  move_target target;
  evaluation result;
  double parent_cost = 0;
  move_target parent_target;
  bool climb = false;  // made from the climber
};

// Measures the candidates on `costs.size()` threads at once; each takes the next one in order.
void measure_all(std::vector<candidate>& batch, const std::vector<instance_cost*>& costs,
                 long long first_tag) {
  std::atomic<std::size_t> next{0};
  const auto work = [&](instance_cost& own) {
    for (std::size_t i; (i = next.fetch_add(1)) < batch.size();) {
      batch[i].result = own.evaluate(batch[i].text, first_tag + static_cast<long long>(i));
      if (batch[i].result.what == evaluation::outcome::failed &&
          batch[i].result.failed.text.empty()) {
        batch[i].result.failed.text = batch[i].text;
      }
    }
  };
  checking::run_on_threads(std::min(costs.size(), batch.size()),
                           [&](std::size_t t) { work(*costs[t]); });
}

// The bytes a mutated word may take: the alphabet, or with a generator the bytes of its words.
std::string word_bytes(const slowest_options& options, const starts& from) {
  if (options.generator_words.empty()) return instances::alphabet_bytes(options.kind);
  std::set<char> seen;
  for (const start& s : from.points) seen.insert(s.made.word.begin(), s.made.word.end());
  return std::string(seen.begin(), seen.end());
}

// The costs measured, by the instance's bytes (which rule out collisions), up to a total of bytes.
class known_costs {
 public:
  bool contains(const std::string& text) const { return costs_.count(text) != 0; }
  void add(const std::string& text, double cost) {
    if (held_ + text.size() > held_bytes) return;
    if (costs_.emplace(text, cost).second) held_ += text.size();
  }

 private:
  static constexpr std::size_t held_bytes = std::size_t{64} << 20;
  std::unordered_map<std::string, double> costs_;
  std::size_t held_ = 0;
};

class searcher {
 public:
  searcher(const slowest_options& options, const comparison& compared,
           const std::vector<instance_cost*>& costs, const starts& from,
           const progress_callback& progress)
      : options_(options),
        compared_(compared),
        costs_(costs),
        from_(from),
        progress_(progress),
        bytes_(word_bytes(options, from)),
        weights_(mutation_count(options.trees), 1.0),
        climber_weights_(weights_),
        batch_(batch_for(options.evaluations)),
        climbing_(batch_) {
    // A tree's climber draws the plain step (a move anywhere) six times as often as all the
    // other kinds together, until their gains say otherwise.
    if (options.trees) climber_weights_.back() = 6.0 * static_cast<double>(weights_.size() - 1);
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
      batch.push_back({s.made, s.made.text(), s.name, 0, {}, {}, 0, {}, false});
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
  // The next candidates: the first `climbing_` of them copies of the climber mutated once, the
  // others copies of population members or lines, each mutated by one kind of mutation once or a
  // few times; the kind drawn by the weights of past gains. An instance measured before is not
  // measured again; a batch is short only when many mutations in a row gave instances measured
  // before.
  std::vector<candidate> make_batch(long long round) {
    std::mt19937_64 rng =
        checking::generator_of_run(options_.seed, 1000000 + static_cast<unsigned long long>(round));
    const long long left = options_.evaluations - result_.evaluations;
    const std::size_t count = std::min<std::size_t>(batch_, static_cast<std::size_t>(left));
    std::vector<candidate> batch;
    for (std::size_t tries = 0; batch.size() < count && tries < tries_per_batch; ++tries) {
      // A climber whose every neighbour drawn was measured before gives its places up.
      const bool climb = batch.size() < climbing_ && tries < tries_per_batch / 2;
      const member& parent = climb ? climber_ : pick_parent(rng);
      const std::vector<double>& by = climb ? climber_weights_ : weights_;
      double total = 0;
      for (const double w : by) total += w;
      double pick = sampling::unit(rng) * total;
      std::size_t kind = 0;
      while (kind + 1 < by.size() && pick >= by[kind]) pick -= by[kind++];
      candidate c{parent.made, "",          parent.from,   kind, parent.target,
                  {},          parent.cost, parent.target, climb};
      bool changed = false;
      const long long times = climb ? 1 : 1 + std::min<long long>(3, sampling::geometric(rng, 0.5));
      for (long long t = 0; t < times; ++t)
        changed = mutate(c.made, kind, bytes_, c.target, rng) || changed;
      if (!changed) continue;
      c.text = c.made.text();
      if (known_.contains(c.text)) continue;
      known_.add(c.text, 0);
      batch.push_back(std::move(c));
    }
    // Empty when no mutation gives a new instance (a tree of one vertex): the search ends.
    return batch;
  }

  // Half the time a line's costliest (the costlier of two lines drawn uniformly), so that every
  // start's basin goes on being searched; otherwise from the population: half of that the
  // costliest member, else the costlier of two drawn uniformly.
  const member& pick_parent(std::mt19937_64& rng) const {
    const auto costlier_of_two = [&](const std::vector<member>& among) -> const member& {
      const long long last = static_cast<long long>(among.size()) - 1;
      const member& a = among[static_cast<std::size_t>(instances::uniform(rng, 0, last))];
      const member& b = among[static_cast<std::size_t>(instances::uniform(rng, 0, last))];
      return compared_.above(b.cost, a.cost) ? b : a;
    };
    if (lines_.size() > 1 && instances::uniform(rng, 0, 1) == 0) return costlier_of_two(lines_);
    if (instances::uniform(rng, 0, 1) == 0) {
      std::size_t costliest = 0;
      for (std::size_t i = 1; i < population_.size(); ++i) {
        if (compared_.above(population_[i].cost, population_[costliest].cost)) costliest = i;
      }
      return population_[costliest];
    }
    return costlier_of_two(population_);
  }

  // Measures the batch and takes its results in order; false when the search ends here.
  bool take(std::vector<candidate>& batch, bool starting) {
    measure_all(batch, costs_, tag_);
    tag_ += static_cast<long long>(batch.size());
    bool climbed = false;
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
      known_.add(c.text, e.cost);
      if (starting) {
        firsts_.push_back({c.made, c.text, e.cost, c.from, c.target});
        for (const start& s : from_.points) {
          if (s.shape && s.name == c.from) result_.shapes.push_back({s.name, e.cost, c.made});
        }
      } else if (compared_.above(e.cost, c.parent_cost)) {
        if (matters(e.cost, c.parent_cost)) {
          weights_[c.kind] += 1;
          if (c.climb) climber_weights_[c.kind] += 1;
        }
      } else {
        c.target = c.parent_target;
      }
      climbed = climbed || (c.climb && !compared_.above(c.parent_cost, e.cost));
      if (c.climb) {
        ++since_gain_;
        if (matters(e.cost, c.parent_cost)) {
          gained_after_ += since_gain_;
          since_gain_ = 0;
        }
      }
      consider(c, starting);
      if (result_.cancelled) return false;
      keep(c);
    }
    // The climber takes the whole next batch when one of its candidates cost at least as much
    // as it did (a gain, or a step along a plateau), or while it has gone without a gain that
    // matters for at most `patience` times the candidates that its gains took; otherwise it
    // gives a place a batch up to the population and the lines, and when it is down to one
    // place, it starts again elsewhere.
    if (!starting) {
      if (climbed || since_gain_ <= patience * gained_after_) {
        climbing_ = batch_;
      } else if (climbing_ > 1) {
        --climbing_;
      } else {
        restart();
      }
    }
    double slowest_shape = 0;
    for (const shape_cost& shape : result_.shapes)
      slowest_shape = std::max(slowest_shape, shape.cost);
    progress_(result_.evaluations, result_.best_cost, slowest_shape);
    return true;
  }

  // A candidate that costs more than the best becomes the best; under a cost that varies, only
  // when the two, measured again in turns (--runs runs each), show the candidate's median above
  // the best's by more than the noise: a best taken over many noisy candidates is otherwise the
  // luckiest of them, and a measurement of the best from a quieter moment of the machine is not
  // one to compare with.
  void consider(candidate& c, bool starting) {
    evaluation& e = c.result;
    if (result_.best_cost >= 0 && !compared_.above(e.cost, result_.best_cost)) return;
    if (compared_.noisy && !starting && result_.best_cost >= 0) {
      std::vector<double> own;
      std::vector<double> best;
      const evaluation::outcome measured =
          measure_in_turns(*costs_[0], c.text, result_.best.text(), options_.runs, tag_, own, best);
      if (measured == evaluation::outcome::cancelled) {
        result_.cancelled = true;
        return;
      }
      // A slow second run is not held against the candidate; the best stays.
      if (measured != evaluation::outcome::measured) return;
      const double own_cost = fitting::median(own);
      if (own_cost <= fitting::median(best) * (1 + noise_margin)) return;
      e.cost = own_cost;
      e.samples = own;
    }
    result_.best = c.made;
    result_.best_cost = e.cost;
    result_.best_from = c.from;
    result_.found_by_search = !starting;
    result_.history.push_back({result_.evaluations, e.cost});
  }

  // The climber takes its own candidates that cost more than it, and once it has gone a while
  // without a gain that matters, those that cost as much; the population keeps the
  // costliest distinct instances, and each line its costliest; one that costs as much as the
  // cheapest member (or its line's) takes its place, so that the search moves along a plateau.
  void keep(const candidate& c) {
    member entry{c.made, c.text, c.result.cost, c.from, c.target};
    if (climber_.text.empty() || (c.climb && (compared_.above(c.result.cost, climber_.cost) ||
                                              (since_gain_ >= plateau_after &&
                                               !compared_.above(climber_.cost, c.result.cost))))) {
      climber_ = entry;
    }
    const auto line = std::find_if(lines_.begin(), lines_.end(),
                                   [&c](const member& m) { return m.from == c.from; });
    if (line == lines_.end()) {
      lines_.push_back(entry);
    } else if (!compared_.above(line->cost, c.result.cost)) {
      *line = entry;
    }
    if (population_.size() < population_size) {
      population_.push_back(std::move(entry));
      return;
    }
    auto cheapest = std::min_element(
        population_.begin(), population_.end(),
        [this](const member& a, const member& b) { return compared_.above(b.cost, a.cost); });
    if (!compared_.above(cheapest->cost, c.result.cost)) *cheapest = std::move(entry);
  }

  // A climber stalled away from the best goes back to the best's line (its costliest); one
  // stalled on the best's line starts again from the costliest start it has not stalled on, its
  // own excepted, and once it has stalled on every start, from the costliest other.
  void restart() {
    const member* next = nullptr;
    if (climber_.from != result_.best_from) {
      for (const member& line : lines_) {
        if (line.from == result_.best_from) next = &line;
      }
    } else {
      stalled_.insert(climber_.from);
      for (int round = 0; round < 2 && next == nullptr; ++round) {
        for (const member& first : firsts_) {
          if (first.from == climber_.from || stalled_.count(first.from) != 0) continue;
          if (next == nullptr || compared_.above(first.cost, next->cost)) next = &first;
        }
        if (next == nullptr) stalled_.clear();
      }
    }
    if (next == nullptr) return;
    climber_ = *next;
    gained_after_ = 0;
    since_gain_ = 0;
    climbing_ = batch_;
  }

  static bool matters(double cost, double before) {
    return cost > before + std::abs(before) * gain_that_matters;
  }

  // How much a candidate must beat the best by, when measured again, under a cost that varies.
  static constexpr double noise_margin = 0.03;
  // Mutations tried for a batch, of any size, before it is taken short.
  static constexpr std::size_t tries_per_batch = 64 * batch_size;
  // A gain below this share of the parent's cost (a byte more read, under valgrind's count)
  // moves no weight and does not renew the climber's patience.
  static constexpr double gain_that_matters = 1e-4;
  // The climber keeps the whole batch for up to this many times as many candidates without a
  // gain that matters as its gains took.
  static constexpr long long patience = 2;
  // The climber steps along a plateau (takes a candidate that costs just as much) only after this
  // many of its candidates without a gain that matters: before, a gain is taken over a tie.
  static constexpr long long plateau_after = 32;

  const slowest_options& options_;
  const comparison compared_;
  const std::vector<instance_cost*>& costs_;
  const starts& from_;
  const progress_callback& progress_;
  const std::string bytes_;
  std::vector<double> weights_;
  std::vector<double> climber_weights_;
  const std::size_t batch_;
  std::vector<member> population_;
  std::vector<member> lines_;   // by start, in the order of the starts
  std::vector<member> firsts_;  // the starts as measured, in their order
  // The climber: at first the first start, replaced by any of its own candidates that costs as
  // much, so that it drifts along a plateau; the first `climbing_` candidates of a batch are
  // made from it.
  member climber_;
  std::size_t climbing_;
  // The climber's candidates measured since it last started, until its last gain that matters;
  // and since that gain.
  long long gained_after_ = 0;
  long long since_gain_ = 0;
  std::set<std::string> stalled_;  // the starts whose lines the climber stalled on as the best's
  known_costs known_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  search_result result_;
  long long tag_ = 0;
};

}  // namespace

std::size_t batch_for(long long evaluations) {
  return evaluations < 1024 ? 4 : batch_size;
}

search_result search(const slowest_options& options, const checking::check_settings& settings,
                     const meter::meter& counter, const starts& from,
                     const progress_callback& progress) {
  std::vector<std::unique_ptr<evaluator>> owned;
  std::vector<instance_cost*> costs;
  for (long long j = 0; j < options.jobs; ++j) {
    owned.push_back(std::make_unique<evaluator>(options, settings, counter));
    costs.push_back(owned.back().get());
  }
  comparison compared = comparison_of(counter);
  if (counter.counting() == meter::counter::hardware && !from.points.empty()) {
    // The tolerance is the spread of the first start's count, measured.
    evaluation spread;
    costs[0]->measure_again(from.points[0].made.text(), spread_runs, spread, 0);
    if (spread.what == evaluation::outcome::measured) compared = spread_comparison(spread.samples);
  }
  return search(options, compared, costs, from, progress);
}

search_result search(const slowest_options& options, const comparison& compared,
                     const std::vector<instance_cost*>& costs, const starts& from,
                     const progress_callback& progress) {
  searcher s(options, compared, costs, from, progress);
  search_result result = s.run();
  result.compared = compared;
  return result;
}

}  // namespace slowest
