// slowest: searches for the instance of size n on which the first program costs most. The
// outline: options, programs, limits up front, the starting instances, the search, the report,
// the files.

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/checking/limits.h"
#include "tools/checking/report.h"
#include "tools/checking/signals.h"
#include "tools/measuring/outline.h"
#include "tools/slowest/gain.h"
#include "tools/slowest/options.h"
#include "tools/slowest/outputs.h"
#include "tools/slowest/progress.h"
#include "tools/slowest/report.h"
#include "tools/slowest/search.h"
#include "tools/slowest/starts.h"
#include "tools/slowest/walk_run.h"

namespace slowest {
namespace {

// False, after a usage error, when the instances that the search holds would not fit in memory:
// the population and a batch besides the jobs' own.
bool instances_fit(const slowest_options& options) {
  checking::campaign_size size;
  size.family.trees = options.trees;
  size.family.tree.n = {options.n, options.n};
  size.family.word.length = {options.n, options.n};
  size.jobs = options.jobs;
  size.held = static_cast<long long>(population_size + batch_size);
  return checking::instances_fit_in_memory(size, "slowest", "--n");
}

// The files of a search that ended, or of the best so far when it was interrupted: the
// instance, the JSON copy, the plot and the graph.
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
    const std::string problem = draw_plot(options, result, groups);
    if (!problem.empty()) {
      std::fprintf(stderr, "slowest: cannot draw %s: %s\n", options.plot.c_str(), problem.c_str());
      return false;
    }
  }
  return true;
}

// The usage errors up front: the instances held within memory, the files writable.
bool up_front(const slowest_options& options) {
  return instances_fit(options) && outputs_writable(options);
}

// From here on children run: an interruption ends them, and slowest reports the best so far.
int find_slowest(const slowest_options& options, measuring::session& session) {
  const meter::meter& counter = session.cost_meter();
  process::child_groups& groups = session.groups;
  if (options.walks()) return run_walk(options, session.settings, counter, groups, session.utf8);

  const starts from = make_starts(options, &groups);
  if (!from.problem.empty()) {
    std::fprintf(stderr, "slowest: %s\n", from.problem.c_str());
    return 2;
  }
  progress_line progress(!options.quiet, options);
  search_result result = from.cancelled
                             ? search_result{}
                             : search(options, session.settings, counter, from,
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
    evaluator again(options, session.settings, counter);
    judge_gain(options, result.compared, again, result, checking::interrupted_by.load() == 0);
  }
  if (!print_result(header(options, counter))) return 2;
  if (result.failure) {
    std::string saved;
    const int status = report_failure(options, result, session.utf8, saved);
    const bool kept = options.save.empty() || write_output(options.save, saved);
    return kept ? status : 2;
  }
  if (!print_result(result_text(options, result, session.utf8))) return 2;
  if (checking::interrupted_by.load() != 0) {
    print_result(checking::interrupted_text("slowest") + " after " +
                 std::to_string(result.evaluations) + " evaluations\n");
    // Every file, for the best so far; the drawing programs run outside the groups, which the
    // interruption has stopped.
    if (result.best_cost >= 0) write_files(options, result, counter, nullptr);
    return checking::interrupted_status();
  }
  return write_files(options, result, counter, &groups) ? 0 : 2;
}

// slowest in the outline of measuring programs under limits.
constexpr measuring::tool<slowest_options> parts{"slowest", parse_options, up_front, find_slowest};

}  // namespace
}  // namespace slowest

int main(int argc, char** argv) {
  return measuring::tool_main<slowest::parts>(argc, argv);
}
