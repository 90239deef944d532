#include "tools/growth/sweep.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "tools/growth/ladder.h"

namespace growth {

sweep_result sweep(const growth_options& options, const std::vector<long long>& sizes,
                   const crosscheck::check_settings& settings, progress_line& progress) {
  sweep_result result;
  const std::size_t programs = settings.programs.size();
  result.over_at.assign(programs, std::vector<long long>(options.shapes.size(), 0));
  std::vector<std::vector<point>> by_shape(options.shapes.size());
  std::mutex mutex;
  std::atomic<std::size_t> next{0};
  process::child_groups& groups = *settings.groups;

  // The runs of a point are spread over the walk of its shape: each round measures every size
  // once, so that a burst of load on the machine falls on one run of many points rather than on
  // every run of one point. A program over the limit at a size is not run there, nor on the
  // larger sizes, in any later round; what it did there in earlier rounds is dropped.
  auto walk = [&](std::size_t shape) {
    std::vector<std::string> texts(sizes.size());  // made in the first round
    std::vector<long long> over(programs, 0);
    std::vector<std::vector<std::vector<double>>> times(
        programs, std::vector<std::vector<double>>(sizes.size()));
    std::vector<std::vector<long long>> peaks(programs, std::vector<long long>(sizes.size(), 0));
    // The points measured, when the walk ends however it ends.
    auto keep_points = [&] {
      const std::lock_guard<std::mutex> lock(mutex);
      for (std::size_t i = 0; i < programs; ++i) {
        result.over_at[i][shape] = over[i];
        for (std::size_t rung = 0; rung < sizes.size(); ++rung) {
          if (times[i][rung].empty() || (over[i] > 0 && sizes[rung] >= over[i])) continue;
          const double cost = median(times[i][rung]);
          by_shape[shape].push_back(
              {i, shape, sizes[rung], {cost, peaks[i][rung], cost, times[i][rung]}});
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
        point_result measured;
        if (round == 0) {
          made_instance made = make_instance(options, shape, n, &groups);
          if (made.cancelled) return keep_points();
          measured.problem = made.problem;
          texts[rung] = std::move(made.text);
        }
        if (measured.problem.empty()) {
          measured = measure_point(settings, running, texts[rung], 1, 0);
        } else {
          measured.what = point_result::outcome::cannot_run;
        }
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
              if (!result.failure || result.failure->shape > shape) {
                result.failure = found_failure{shape, n, measured.failed, measured.checked};
              }
              groups.stop_all();
              break;
            case point_result::outcome::measured:
              break;
          }
        }
        if (measured.what != point_result::outcome::measured) return keep_points();
        for (std::size_t i = 0; i < programs; ++i) {
          if (!measured.of[i]) continue;
          times[i][rung].push_back(measured.of[i]->seconds);
          peaks[i][rung] = std::max(peaks[i][rung], measured.of[i]->peak_kib);
        }
        for (const std::size_t i : measured.over) over[i] = n;
        progress.done();
      }
    }
    keep_points();
  };
  auto worker = [&] {
    for (std::size_t shape; (shape = next.fetch_add(1)) < options.shapes.size();) walk(shape);
  };
  const auto jobs = static_cast<std::size_t>(
      std::min<long long>(options.jobs, static_cast<long long>(options.shapes.size())));
  std::vector<std::thread> workers;
  for (std::size_t j = 1; j < jobs; ++j) workers.emplace_back(worker);
  worker();
  for (std::thread& t : workers) t.join();
  for (const std::vector<point>& shape : by_shape) {
    result.points.insert(result.points.end(), shape.begin(), shape.end());
  }
  return result;
}

}  // namespace growth
