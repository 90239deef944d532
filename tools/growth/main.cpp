// Measures how the cost of each program (CPU time by default, see --cost) grows with n on every
// shape of a family, and names the shape on which it grows fastest.
//   growth --family tree --programs tree_count_bounded,./my_solution --shape star,random,broom
//          --k 100000 --n 1000..1000000
//
// Every shape walks a ladder of sizes from LOW to HIGH (doubling, or finer with --steps); each
// shape and size has one instance, the one instance_gen writes for the seed, the shape and n.
// The programs run on it --runs times, taking turns, measured by the cost meter, and must agree
// as crosscheck asks; a program that passes --timeout is not run on the larger sizes of that
// shape. The exponent of each program on each shape is the least-squares slope of log cost
// against log n over its points above a noise floor.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/checking/limits.h"
#include "tools/checking/output_paths.h"
#include "tools/checking/signals.h"
#include "tools/growth/files.h"
#include "tools/growth/json.h"
#include "tools/growth/ladder.h"
#include "tools/growth/options.h"
#include "tools/growth/plot.h"
#include "tools/growth/report.h"
#include "tools/growth/summary.h"
#include "tools/growth/sweep.h"
#include "tools/measuring/outline.h"

namespace growth {
namespace {

// False, after a usage error, when the largest instance would not fit in memory for the jobs,
// by the rule of crosscheck.
bool instances_fit(const growth_options& options) {
  checking::campaign_size sizes;
  sizes.family.trees = options.trees;
  sizes.family.tree.n = options.sizes;
  sizes.family.word.length = options.sizes;
  sizes.jobs = options.jobs;
  return checking::instances_fit_in_memory(sizes, "growth", "--n");
}

// Where the instances went, and the instance_gen command of each shape that writes them again.
std::string saved_text(const growth_options& options) {
  std::string text = "\ninstances saved in " + options.save_instances + " as SHAPE-nN.txt";
  if (!options.generator_words.empty()) return text + "\n";
  text += "; instance_gen writes them again:\n";
  for (std::size_t s = 0; s < options.shapes.size(); ++s) {
    text += "  " + options.shapes[s] + "-nN.txt: instance_gen " +
            instance_gen_arguments(options, s, "N") + "\n";
  }
  return text;
}

// The least noise floor of a cost: 20 ms of time, 10^7 instructions, no memory.
double least_floor(meter::cost cost) {
  switch (cost) {
    case meter::cost::instructions:
      return 1e7;
    case meter::cost::memory:
      return 0;
    case meter::cost::cpu:
    case meter::cost::wall:
      break;
  }
  return fitting::least_floor_seconds;
}

// Under --cost cpu, a program too fast to tell on every shape that took much longer on the clock
// than on the CPU (ten times: a busy machine alone keeps a program waiting for a core some five
// times as long as it computes) waits rather than computes: a note points to --cost wall.
void note_waiting(const growth_options& options, const sweep_result& result,
                  const std::vector<program_summary>& summaries, double floor) {
  for (std::size_t p = 0; p < summaries.size(); ++p) {
    const std::vector<shape_summary>& shapes = summaries[p].shapes;
    if (std::any_of(shapes.begin(), shapes.end(),
                    [](const shape_summary& shape) { return shape.line.has_value(); })) {
      continue;
    }
    const point* largest = nullptr;
    for (const point& at : result.points) {
      if (at.program == p && (largest == nullptr || at.n > largest->n)) largest = &at;
    }
    if (largest == nullptr || largest->figures.wall_seconds < 2 * floor ||
        largest->figures.wall_seconds < 10 * largest->figures.seconds) {
      continue;
    }
    std::fprintf(stderr,
                 "growth: note: %s waits more than it computes (%s on the clock, %s of CPU time "
                 "at n = %lld): --cost wall measures the time it takes\n",
                 options.programs[p].c_str(), time_text(largest->figures.wall_seconds).c_str(),
                 time_text(largest->figures.seconds).c_str(), largest->n);
  }
}

// Writes to standard output; false, after a message, when not all of it was taken.
bool print(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 &&
      !std::ferror(stdout)) {
    return true;
  }
  std::fprintf(stderr, "growth: cannot write the result: %s\n", std::strerror(errno));
  return false;
}

// The usage errors up front: the largest instance within memory, the files writable.
bool up_front(const growth_options& options) {
  if (!instances_fit(options)) return false;
  if (!checking::paths_distinct(
          {{"--json", options.json}, {"--plot", options.plot}, {"--save", options.save}},
          "growth")) {
    return false;
  }
  for (const auto& [option, path] :
       {std::pair<const char*, const std::string&>{"--json", options.json},
        {"--plot", options.plot},
        {"--save", options.save}}) {
    if (!path.empty() && !check_writable(option, path)) return false;
  }
  return options.save_instances.empty() ||
         checking::folder_for_files(options.save_instances, "growth", "--save-instances");
}

// From here on children run: an interruption ends them, and growth reports what it measured.
int measure_growth(const growth_options& options, measuring::session& session) {
  const std::vector<long long> sizes = ladder(options.sizes, options.steps);
  const meter::meter& meter = session.cost_meter();
  const checking::check_settings& settings = session.settings;
  process::child_groups& groups = session.groups;

  // The noise floor, from a program that reads the first instance and exits.
  progress_line progress(!options.quiet, options.shapes.size() * sizes.size() *
                                             static_cast<std::size_t>(options.runs));
  progress.begin("the noise floor");
  const made_instance first = make_instance(options, 0, sizes.front(), &groups);
  const double reader =
      first.problem.empty() ? reader_cost(meter, first.text, options.runs, &groups) : 0;
  const double floor = std::max(least_floor(options.cost), reader);
  // What each program costs to start: its cost on the smallest instance of all.
  std::vector<double> start_up;
  if (first.problem.empty()) {
    const made_instance smallest = make_instance(options, 0, 1, &groups);
    if (smallest.problem.empty() && !smallest.cancelled) {
      start_up = start_up_costs(settings, meter, smallest.text, options.runs);
    }
  }

  sweep_result result;
  if (first.problem.empty()) {
    result = sweep(options, sizes, settings, meter, progress);
  } else {
    result.problem = first.problem;
  }
  result.start_up = start_up;
  progress.finish();
  if (!result.problem.empty()) {
    std::fprintf(stderr, "growth: %s\n", result.problem.c_str());
    return 2;
  }
  if (result.failure) {
    const bool written = print(failure_report(options, *result.failure, session.utf8));
    const bool saved =
        options.save.empty() || write_whole(options.save, result.failure->failed.text);
    return written && saved ? 1 : 2;
  }
  const std::vector<program_summary> summaries =
      summarize(result, settings.programs.size(), options.shapes.size(), floor);
  if (!print(header(options, floor, reader, meter.counter_name()) +
             tables(options, summaries, floor))) {
    return 2;
  }
  if (!options.save_instances.empty() && !print(saved_text(options))) return 2;
  if (options.cost == meter::cost::cpu) note_waiting(options, result, summaries, floor);
  if (!result.generator_problem.empty()) {
    std::fprintf(stderr, "growth: %s; the points above were measured before\n",
                 result.generator_problem.c_str());
    return 2;
  }
  if (checking::interrupted_by.load() != 0) {
    print(checking::interrupted_text("growth") + " after " + std::to_string(result.points.size()) +
          " measured points\n");
    return checking::interrupted_status();
  }
  if (!options.json.empty() &&
      !write_whole(options.json, json_report(options, result, summaries))) {
    return 2;
  }
  if (!options.plot.empty()) {
    bool missing = false;
    const std::string problem = draw_plot(options, summaries, floor, &groups, missing);
    if (checking::interrupted_by.load() != 0) {
      print(checking::interrupted_text("growth") + " while drawing " + options.plot + "\n");
      return checking::interrupted_status();
    }
    if (missing) {
      std::fputs("growth: note: gnuplot is not on the PATH; no plot drawn\n", stderr);
    } else if (!problem.empty()) {
      std::fprintf(stderr, "growth: cannot draw %s: %s\n", options.plot.c_str(), problem.c_str());
      return 2;
    }
  }
  return 0;
}

// growth in the outline of measuring programs under limits.
constexpr measuring::tool<growth_options> parts{"growth", parse_options, up_front, measure_growth};

}  // namespace
}  // namespace growth

int main(int argc, char** argv) {
  return measuring::tool_main<growth::parts>(argc, argv);
}
