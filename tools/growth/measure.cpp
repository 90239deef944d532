#include "tools/growth/measure.h"

#include <algorithm>

namespace growth {

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

point_result measure_point(const crosscheck::check_settings& settings,
                           std::vector<std::size_t> running, const std::string& text,
                           long long runs, long long tag) {
  point_result result;
  result.of.assign(settings.programs.size(), std::nullopt);
  // Each pass runs the programs still in; a pass ends early when some of them pass the limit,
  // and the next one measures the others again from the start.
  for (bool again = true; again && !running.empty();) {
    again = false;
    crosscheck::check_settings here = settings;
    here.programs.clear();
    for (const std::size_t i : running) here.programs.push_back(settings.programs[i]);
    crosscheck::checker checker(here);
    std::vector<std::vector<double>> times(running.size());
    std::vector<measured> figures(running.size());
    for (long long run = 0; run < runs && !again; ++run) {
      switch (checker.check(text, tag)) {
        case crosscheck::checker::outcome::cannot_run:
          result.what = point_result::outcome::cannot_run;
          result.problem = checker.problem();
          return result;
        case crosscheck::checker::outcome::cancelled:
          result.what = point_result::outcome::cancelled;
          return result;
        case crosscheck::checker::outcome::fail:
          if (checker.found()->kind != crosscheck::failure_kind::timeout) {
            result.what = point_result::outcome::failed;
            result.failed = {0, text, checker.results(), *checker.found()};
            result.checked = here;
            return result;
          }
          for (std::size_t j = running.size(); j-- > 0;) {
            if (checker.results()[j].timed_out) {
              result.over.push_back(running[j]);
              running.erase(running.begin() + static_cast<long>(j));
            }
          }
          again = true;
          break;
        case crosscheck::checker::outcome::agree:
          for (std::size_t j = 0; j < running.size(); ++j) {
            const process::child_result& r = checker.results()[j];
            times[j].push_back(r.cpu_seconds);
            figures[j].peak_kib = std::max(figures[j].peak_kib, r.peak_kib);
          }
          break;
      }
    }
    if (again) continue;
    for (std::size_t j = 0; j < running.size(); ++j) {
      figures[j].seconds = median(times[j]);
      figures[j].cost = figures[j].seconds;
      figures[j].costs = times[j];
      result.of[running[j]] = figures[j];
    }
  }
  std::sort(result.over.begin(), result.over.end());
  return result;
}

double reader_seconds(const std::string& text, long long runs, process::child_groups* groups) {
  const std::string cat = process::find_in_path("cat");
  process::child_input input;
  if (cat.empty() || input.set(text) != 0) return 0;
  process::child_options options;
  options.stdin_fd = input.fd();
  options.stdout_path = "/dev/null";
  options.timeout_seconds = 10;
  options.groups = groups;
  options.own_peak_memory = true;
  std::vector<double> times;
  for (long long run = 0; run < runs; ++run) {
    const process::child_result r = process::run_child(cat, options);
    if (r.exit_code != 0) return 0;
    times.push_back(r.cpu_seconds);
  }
  return median(times);
}

}  // namespace growth
