// slowest: searches for the instance of size n on which the first program costs most. The
// outline: options, programs, limits up front, the starting instances, the search, the report,
// the files.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/checking/limits.h"
#include "tools/checking/programs.h"
#include "tools/checking/report.h"
#include "tools/checking/signals.h"
#include "tools/drawing/tree_drawing.h"
#include "tools/process/child_process.h"
#include "tools/process/tool_main.h"
#include "tools/slowest/gain.h"
#include "tools/slowest/options.h"
#include "tools/slowest/outputs.h"
#include "tools/slowest/progress.h"
#include "tools/slowest/report.h"
#include "tools/slowest/search.h"
#include "tools/slowest/starts.h"

namespace slowest {
namespace {

// False, after a usage error, when the instances that the search holds would not fit in memory:
// the population and a batch besides the jobs' own.
bool instances_fit(const slowest_options& options) {
  checking::campaign_size size;
  size.family.trees = options.trees;
  size.family.tree.n = {options.n, options.n};
  size.family.word.length = {options.n, options.n};
  size.jobs = options.jobs + static_cast<long long>(population_size + batch_size);
  return checking::instances_fit_in_memory(size, "slowest", "--n");
}

// Writes to standard output; false, after a message, when not all of it was taken.
bool print(const std::string& text) {
  if (checking::print(text) && std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "slowest: cannot write the result: %s\n", std::strerror(errno));
  return false;
}

// The files of a search that ended: the instance, the JSON copy, the plot and the graph.
bool write_files(const slowest_options& options, const search_result& result,
                 const meter::meter& counter, process::child_groups* groups) {
  const std::string found = result.best.text();
  if (!options.save.empty() && !write_output(options.save, found)) return false;
  if (!options.json.empty() && !write_output(options.json, json_report(options, result, counter))) {
    return false;
  }
  if (!options.dot.empty()) {
    const std::string problem = draw_dot(options, result.best.tree.parents, groups);
    if (!problem.empty()) {
      std::fprintf(stderr, "slowest: cannot draw %s: %s\n", options.dot.c_str(), problem.c_str());
      return false;
    }
  }
  if (!options.plot.empty()) {
    bool missing = false;
    const std::string problem = draw_plot(options, result, groups, missing);
    if (missing) {
      std::fputs("slowest: note: gnuplot is not on the PATH; no plot drawn\n", stderr);
    } else if (!problem.empty()) {
      std::fprintf(stderr, "slowest: cannot draw %s: %s\n", options.plot.c_str(), problem.c_str());
      return false;
    }
  }
  return true;
}

int find_slowest(int argc, char** argv, int closed_descriptors) {
  slowest_options options;
  if (const int status = parse_options(argc, argv, closed_descriptors, options); status >= 0) {
    return status;
  }
  checking::check_settings settings;
  if (!checking::find_programs(options.programs, settings.programs, "slowest")) return 2;
  checking::fit_jobs_to_open_files(options.jobs, "slowest");
  if (!instances_fit(options)) return 2;
  if (!outputs_writable(options)) return 2;
  // Before anything runs: a cost that cannot be measured here is a usage error.
  const meter::meter counter(options.cost);
  if (!meter::usable(counter, "slowest")) return 2;
  // Before any thread starts: the locale is looked at through setlocale.
  const bool utf8 = drawing::locale_is_utf8();

  // From here on children run: an interruption ends them, and slowest reports the best so far.
  process::child_groups groups;
  checking::watch_interruptions(groups);
  std::signal(SIGPIPE, SIG_IGN);
  process::adopt_orphans();
  // The limit counts the program's CPU time, but under --cost wall the clock; a program that
  // waits meets the backstop on the clock.
  checking::set_run_limits(settings, options.cost == meter::cost::wall, options.timeout,
                           timeout_backstop, options.memory_mib);
  settings.groups = &groups;

  const starts from = make_starts(options, &groups);
  if (!from.problem.empty()) {
    std::fprintf(stderr, "slowest: %s\n", from.problem.c_str());
    return 2;
  }
  progress_line progress(!options.quiet, options);
  search_result result = from.cancelled
                             ? search_result{}
                             : search(options, settings, counter, from,
                                      [&progress](long long done, double best, double shape) {
                                        progress.update(done, best, shape);
                                      });
  progress.finish();
  if (!result.problem.empty()) {
    std::fprintf(stderr, "slowest: %s\n", result.problem.c_str());
    return 2;
  }
  if (!result.failure) {
    // A gain is claimed only when measured so; when interrupted, a time is not measured again.
    evaluator again(options, settings, counter);
    judge_gain(options, comparison_of(counter), again, result,
               checking::interrupted_by.load() == 0);
  }
  if (!print(header(options, counter))) return 2;
  if (result.failure) {
    std::string saved;
    const int status = report_failure(options, result, utf8, saved);
    const bool kept = options.save.empty() || write_output(options.save, saved);
    return kept ? status : 2;
  }
  if (!print(result_text(options, result, utf8))) return 2;
  if (checking::interrupted_by.load() != 0) {
    print(checking::interrupted_text("slowest") + " after " + std::to_string(result.evaluations) +
          " evaluations\n");
    if (result.best_cost >= 0 && !options.save.empty()) {
      write_output(options.save, result.best.text());
    }
    return checking::interrupted_status();
  }
  return write_files(options, result, counter, &groups) ? 0 : 2;
}

}  // namespace
}  // namespace slowest

int main(int argc, char** argv) {
  return process::tool_main("slowest", argc, argv, slowest::find_slowest);
}
