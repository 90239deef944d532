/*
 * Runs the programs on one instance again and again and reduces the runs to medians. measure_point
 * hands the text to a checker whose runs go through the meter, collects a row of figures per
 * program, and has figures_of reduce them; start_up_costs builds on measure_point, while
 * reader_cost meters cat without a checker. Two numberings meet here: slot j in the current pass,
 * and running[j], the index into settings.programs.
 */
#include "tools/growth/measure.h"

#include <algorithm>

#include "tools/fitting/fit.h"

namespace growth {

// Each median is taken by itself, so they need not come from the same run: costs 1, 2, 3 with wall
// times 5, 9, 7 give cost 2 from the second run and wall time 7 from the third.
measured figures_of(const std::vector<run_figures>& runs) {
  measured figures;
  std::vector<double> seconds;
  std::vector<double> wall;
  for (const run_figures& run : runs) {
    figures.costs.push_back(run.cost);
    seconds.push_back(run.seconds);
    wall.push_back(run.wall_seconds);
    figures.peak_kib = std::max(figures.peak_kib, run.peak_kib);
  }
  figures.cost = fitting::median(figures.costs);
  figures.seconds = fitting::median(seconds);
  figures.wall_seconds = fitting::median(wall);
  return figures;
}

point_result measure_point(const checking::check_settings& settings, const meter::meter& meter,
                           std::vector<std::size_t> running, const std::string& text,
                           long long runs, long long tag) {
  point_result result;
  result.of.assign(settings.programs.size(), std::nullopt);
  checking::check_settings metered = settings;
  metered.run = [&meter](const std::string& path, const process::child_options& options) {
    return meter.run(path, options);
  };
  // Each pass runs the programs still in; a pass ends early when some of them pass the limit,
  // and the next one measures the others again from the start.
  for (bool again = true; again && !running.empty();) {
    again = false;
    checking::check_settings here = metered;
    here.programs.clear();
    for (const std::size_t i : running) here.programs.push_back(settings.programs[i]);
    checking::checker checker(here);
    // Fresh rows in each pass: what a pass cut short had gathered is dropped, so a median never
    // mixes runs made beside different sets of programs.
    std::vector<std::vector<run_figures>> figures(running.size());
    for (long long run = 0; run < runs && !again; ++run) {
      switch (checker.check(text, tag)) {
        case checking::checker::outcome::cannot_run:
          result.what = point_result::outcome::cannot_run;
          result.problem = checker.problem();
          return result;
        case checking::checker::outcome::cancelled:
          result.what = point_result::outcome::cancelled;
          return result;
        case checking::checker::outcome::fail:
          if (checker.found()->kind != checking::failure_kind::timeout) {
            result.what = point_result::outcome::failed;
            result.failed = {0, text, checker.results(), *checker.found()};
            // The caller's settings go out, not the metered copy, whose run holds a reference to
            // the meter. The programs are narrowed so that results[j] belongs to programs[j].
            result.checked = settings;
            result.checked.programs = here.programs;
            return result;
          }
          // From the back, since an erase shifts only slots already visited. With running {0, 2,
          // 5} and slots 0 and 2 timed out, 5 goes first, then 0, leaving {2}; over holds 5, 0
          // until the sort at the end.
          for (std::size_t j = running.size(); j-- > 0;) {
            if (checker.results()[j].timed_out) {
              result.over.push_back(running[j]);
              running.erase(running.begin() + static_cast<long>(j));
            }
          }
          again = true;
          break;
        case checking::checker::outcome::agree:
          for (std::size_t j = 0; j < running.size(); ++j) {
            const process::child_result& r = checker.results()[j];
            const double cost = meter.value(r);
            if (cost < 0) {
              result.what = point_result::outcome::cannot_run;
              result.problem = "the " + meter.counter_name() +
                               " did not count the instructions of " +
                               settings.programs[running[j]].path;
              return result;
            }
            figures[j].push_back({cost, r.cpu_seconds, r.wall_seconds, r.peak_kib});
          }
          break;
      }
    }
    if (again) continue;
    for (std::size_t j = 0; j < running.size(); ++j) result.of[running[j]] = figures_of(figures[j]);
  }
  std::sort(result.over.begin(), result.over.end());
  return result;
}

double reader_cost(const meter::meter& meter, const std::string& text, long long runs,
                   process::child_groups* groups) {
  const std::string cat = process::find_in_path("cat");
  process::child_input input;
  if (cat.empty() || input.set(text) != 0) return 0;
  process::child_options options;
  options.stdin_fd = input.fd();
  options.stdout_path = "/dev/null";
  options.timeout_seconds = 10;
  options.groups = groups;
  std::vector<double> costs;
  for (long long run = 0; run < runs; ++run) {
    const process::child_result r = meter.run(cat, options);
    // One bad run voids the whole estimate: 0 stands for no figure.
    if (r.exit_code != 0 || meter.value(r) < 0) return 0;
    costs.push_back(meter.value(r));
  }
  return fitting::median(costs);
}

std::vector<double> start_up_costs(const checking::check_settings& settings,
                                   const meter::meter& meter, const std::string& text,
                                   long long runs) {
  std::vector<std::size_t> all(settings.programs.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  const point_result measured = measure_point(settings, meter, all, text, runs, 0);
  std::vector<double> costs(all.size(), 0);
  // A program over the limit leaves the outcome at measured but its own slot empty, so both tests
  // are needed before each of[i] may be dereferenced.
  if (measured.what != point_result::outcome::measured || !measured.over.empty()) return costs;
  for (std::size_t i = 0; i < all.size(); ++i) costs[i] = measured.of[i]->cost;
  return costs;
}

}  // namespace growth
