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

  auto walk = [&](std::size_t shape) {
    std::vector<std::size_t> running(programs);
    for (std::size_t i = 0; i < programs; ++i) running[i] = i;
    for (std::size_t rung = 0; rung < sizes.size(); ++rung) {
      const long long n = sizes[rung];
      if (running.empty() || groups.stopped()) {
        progress.done(sizes.size() - rung);
        return;
      }
      progress.begin(options.shapes[shape] + ", n = " + std::to_string(n));
      const made_instance made = make_instance(options, shape, n, &groups);
      if (made.cancelled) return;
      point_result measured;
      if (made.problem.empty()) {
        measured = measure_point(settings, running, made.text, options.runs, 0);
      } else {
        measured.what = point_result::outcome::cannot_run;
        measured.problem = made.problem;
      }
      const std::lock_guard<std::mutex> lock(mutex);
      switch (measured.what) {
        case point_result::outcome::cancelled:
          return;
        case point_result::outcome::cannot_run:
          if (result.problem.empty()) result.problem = measured.problem;
          groups.stop_all();
          return;
        case point_result::outcome::failed:
          if (!result.failure || result.failure->shape > shape) {
            result.failure = found_failure{shape, n, measured.failed, measured.checked};
          }
          groups.stop_all();
          return;
        case point_result::outcome::measured:
          break;
      }
      for (std::size_t i = 0; i < programs; ++i) {
        if (measured.of[i]) by_shape[shape].push_back({i, shape, n, *measured.of[i]});
      }
      for (const std::size_t i : measured.over) {
        result.over_at[i][shape] = n;
        running.erase(std::find(running.begin(), running.end(), i));
      }
      progress.done();
    }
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
