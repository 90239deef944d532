#include "tools/growth/sweep.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

#include "tools/checking/threads.h"
#include "tools/growth/ladder.h"

namespace growth {

sweep_result sweep(const growth_options& options, const std::vector<long long>& sizes,
                   const checking::check_settings& settings, const meter::meter& meter,
                   progress_line& progress) {
  sweep_result result;
  const std::size_t programs = settings.programs.size();
  const std::size_t shapes = options.shapes.size();
  result.over_at.assign(programs, std::vector<long long>(shapes, 0));
  std::vector<std::vector<point>> by_shape(shapes);
  std::mutex mutex;
  std::atomic<std::size_t> next{0};
  std::exception_ptr out_of_memory;
  process::child_groups& groups = *settings.groups;
  // A run's tag orders it by round, then size, then shape: a failure ends the runs tagged above
  // its own, and the one of the lowest tag is reported, whichever ends first.
  const auto tag_of = [&](long long round, std::size_t rung, std::size_t shape) {
    return (round * static_cast<long long>(sizes.size()) + static_cast<long long>(rung)) *
               static_cast<long long>(shapes) +
           static_cast<long long>(shape) + 1;
  };
  long long failure_tag = 0;

  // The runs of a point are spread over the walk of its shape: each round measures every size
  // once, so that a burst of load on the machine falls on one run of many points rather than on
  // every run of one point. A program over the limit at a size is not run there, nor on the
  // larger sizes, in any later round; what it did there in earlier rounds is dropped. The
  // instance of each size is made again in each round (it is the same, made from the seed, the
  // shape and n): only a generator's output is kept from the first round.
  auto walk = [&](std::size_t shape) {
    const bool generated = !options.generator_words.empty();
    std::vector<std::string> texts(generated ? sizes.size() : 0);
    std::vector<long long> over(programs, 0);
    std::vector<std::vector<std::vector<run_figures>>> runs(
        programs, std::vector<std::vector<run_figures>>(sizes.size()));
    // The points measured, when the walk ends however it ends.
    auto keep_points = [&] {
      const std::lock_guard<std::mutex> lock(mutex);
      for (std::size_t i = 0; i < programs; ++i) {
        result.over_at[i][shape] = over[i];
        for (std::size_t rung = 0; rung < sizes.size(); ++rung) {
          if (runs[i][rung].empty() || (over[i] > 0 && sizes[rung] >= over[i])) continue;
          by_shape[shape].push_back({i, shape, sizes[rung], figures_of(runs[i][rung])});
        }
      }
    };
    for (long long round = 0; round < options.runs; ++round) {
      for (std::size_t rung = 0; rung < sizes.size(); ++rung) {
        const long long n = sizes[rung];
        std::vector<std::size_t> running;
        for (std::size_t i = 0; i < programs; ++i) {
          if (over[i] == 0 || n < over[i]) running.push_back(i);
        }
        if (groups.stopped()) return keep_points();
        if (running.empty()) {
          progress.done(sizes.size() - rung);
          break;
        }
        progress.begin(options.shapes[shape] + ", n = " + std::to_string(n) + ", run " +
                       std::to_string(round + 1) + " of " + std::to_string(options.runs));
        std::string made_text;
        if (!generated || round == 0) {
          made_instance made = make_instance(options, shape, n, &groups);
          if (made.cancelled) return keep_points();
          if (!made.problem.empty()) {
            {
              const std::lock_guard<std::mutex> lock(mutex);
              if (result.generator_problem.empty()) result.generator_problem = made.problem;
            }
            groups.stop_all();
            return keep_points();
          }
          if (round == 0 && !options.save_instances.empty()) {
            const std::string problem = save_instance(options, shape, n, made.text);
            if (!problem.empty()) {
              {
                const std::lock_guard<std::mutex> lock(mutex);
                if (result.problem.empty()) result.problem = problem;
              }
              groups.stop_all();
              return keep_points();
            }
          }
          (generated ? texts[rung] : made_text) = std::move(made.text);
        }
        const long long tag = tag_of(round, rung, shape);
        const point_result measured =
            measure_point(settings, meter, running, generated ? texts[rung] : made_text, 1, tag);
        {
          const std::lock_guard<std::mutex> lock(mutex);
          switch (measured.what) {
            case point_result::outcome::cancelled:
              break;
            case point_result::outcome::cannot_run:
              if (result.problem.empty()) result.problem = measured.problem;
              groups.stop_all();
              break;
            case point_result::outcome::failed:
              if (!result.failure || tag < failure_tag) {
                result.failure = found_failure{shape, n, measured.failed, measured.checked};
                failure_tag = tag;
                groups.cut_above(tag);
              }
              break;
            case point_result::outcome::measured:
              break;
          }
        }
        if (measured.what != point_result::outcome::measured) return keep_points();
        for (std::size_t i = 0; i < programs; ++i) {
          if (!measured.of[i]) continue;
          const growth::measured& m = *measured.of[i];
          runs[i][rung].push_back({m.cost, m.seconds, m.wall_seconds, m.peak_kib});
        }
        for (const std::size_t i : measured.over) over[i] = n;
        progress.done();
      }
    }
    keep_points();
  };
  // An instance too large to hold ends the sweep; the caller reports it as out of memory.
  auto worker = [&] {
    try {
      for (std::size_t shape; (shape = next.fetch_add(1)) < shapes;) walk(shape);
    } catch (const std::bad_alloc&) {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!out_of_memory) out_of_memory = std::current_exception();
      groups.stop_all();
    }
  };
  const auto jobs =
      static_cast<std::size_t>(std::min<long long>(options.jobs, static_cast<long long>(shapes)));
  checking::run_on_threads(jobs, [&worker](std::size_t) { worker(); });
  if (out_of_memory) std::rethrow_exception(out_of_memory);
  for (const std::vector<point>& shape : by_shape) {
    result.points.insert(result.points.end(), shape.begin(), shape.end());
  }
  return result;
}

}  // namespace growth
