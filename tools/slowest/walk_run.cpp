/*
 * Runs a walk from the ladder of sizes to the exit status. Callbacks show progress and save each
 * size's instance while the walk goes on; the sizes done are then summarized and printed before a
 * failure, an interruption or plain success settles the status. A problem returns 2 before
 * anything is printed on standard output.
 */
#include "tools/slowest/walk_run.h"

#include <cstdio>
#include <optional>

#include "tools/checking/output_paths.h"
#include "tools/checking/report.h"
#include "tools/checking/signals.h"
#include "tools/growth/ladder.h"
#include "tools/slowest/outputs.h"
#include "tools/slowest/progress.h"
#include "tools/slowest/report.h"
#include "tools/slowest/walk.h"
#include "tools/slowest/walk_outputs.h"
#include "tools/slowest/walk_report.h"

namespace slowest {
namespace {

// The files of the sizes done: the instance found at the largest, the JSON copy, the graph and,
// unless interrupted, the plot.
bool write_files(const slowest_options& options, const walk_result& walked,
                 const walk_summary& summary, const meter::meter& counter,
                 process::child_groups* groups, bool interrupted) {
  if (walked.steps.empty()) return true;
  const walk_step& last = walked.steps.back();
  if (!options.save.empty() && !write_output(options.save, last.best.text())) return false;
  if (!options.json.empty() &&
      !write_output(options.json, walk_json(options, walked, summary, counter))) {
    return false;
  }
  // An interruption starts neither drawing, but the instance and the JSON copy are already written
  // by now.
  if (interrupted) return true;
  if (!options.dot.empty()) {
    const std::string problem = draw_dot(options, last.best.tree.parents, groups);
    if (!problem.empty()) {
      std::fprintf(stderr, "slowest: cannot draw %s: %s\n", options.dot.c_str(), problem.c_str());
      return false;
    }
  }
  return options.plot.empty() || draw_walk_plot(summary, groups);
}

}  // namespace

int run_walk(const slowest_options& options, const checking::check_settings& settings,
             const meter::meter& counter, process::child_groups& groups, bool utf8) {
  // Settled before the first search, so an unusable folder costs no searching.
  if (!options.save_instances.empty() &&
      !checking::folder_for_files(options.save_instances, "slowest", "--save-instances"))
    return 2;
  const std::vector<long long> sizes = growth::ladder(options.sizes, options.steps);
  std::optional<progress_line> progress;
  bool saved = true;
  const walk_result walked = walk(
      options, sizes, settings, counter, &groups,
      [&progress](long long done, double best, double shape) {
        if (progress) progress->update(done, best, shape);
      },
      [&](long long n, const walk_step* step) {
        // A null step announces that size n begins, and a step that it is done. The line is made
        // anew for each size, so the finish below relies on the announcement before it.
        if (step == nullptr) {
          slowest_options at = options;
          at.n = n;
          progress.emplace(!options.quiet, at);
          return;
        }
        progress->finish();
        // save_found stands first so that it runs even after an earlier size could not be saved;
        // `saved` still remembers that failure.
        if (!options.save_instances.empty()) saved = save_found(options, *step) && saved;
      });
  // A walk that stops within a size never reports that step, which leaves its line open.
  if (progress) progress->finish();
  // The sizes whose instance was replaced by one cut from the size above are written again.
  for (const walk_step& step : walked.steps) {
    if (!options.save_instances.empty() && step.best_from.starts_with("cut from")) {
      saved = save_found(options, step) && saved;
    }
  }
  const std::string& problem =
      walked.problem.empty() && walked.ended ? walked.ended->problem : walked.problem;
  if (!problem.empty()) {
    std::fprintf(stderr, "slowest: %s\n", problem.c_str());
    return 2;
  }
  const walk_summary summary = summarize_walk(options, walked);
  if (!print_result(walk_header(options, counter)) ||
      !print_result(walk_text(options, walked, summary, utf8))) {
    return 2;
  }
  // Here --save receives the failing instance instead of the found one, and write_files is not
  // reached. The report's own status stands only if every file was written.
  if (walked.ended && walked.ended->failure) {
    std::string failing;
    const int status = report_failure(walked.ended_options, *walked.ended, utf8, failing);
    const bool kept = options.save.empty() || write_output(options.save, failing);
    return kept && saved ? status : 2;
  }
  const bool interrupted = checking::interrupted_by.load() != 0;
  // write_files stands before `saved`, so the other files are written even when an instance was
  // not.
  const bool written =
      write_files(options, walked, summary, counter, &groups, interrupted) && saved;
  if (interrupted) {
    // The first size not done: with sizes 8, 16, 32 and two steps, sizes[2] = 32, "after 2 of 3
    // sizes". When all are done, the last size is named, as the index would be past the end.
    const long long at =
        walked.steps.size() < sizes.size() ? sizes[walked.steps.size()] : sizes.back();
    print_result(checking::interrupted_text("slowest") + " at n = " + std::to_string(at) +
                 ", after " + std::to_string(walked.steps.size()) + " of " +
                 std::to_string(sizes.size()) + " sizes\n");
    return checking::interrupted_status();
  }
  return written ? 0 : 2;
}

}  // namespace slowest
