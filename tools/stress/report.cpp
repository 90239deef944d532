/*
 * Prints the report of a failing run and returns the exit status. report_failure drives it: the
 * instance as generated is printed and saved before anything is run again, then the pool tries to
 * reproduce the failure, and only a reproduced one is shrunk and reported a second time. The
 * results of print are ignored on the way, because a failed write stays in the error flag of
 * stdout, which finish_report reads at the end.
 */
#include "tools/stress/report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/quoted.h"
#include "tools/stress/corpus.h"
#include "tools/stress/runs.h"
#include "tools/stress/shrinking.h"
#include "tools/stress/signals.h"
#include "tools/stress/text.h"

namespace stress {

std::string size_of(const std::string& text, bool trees) {
  // The final byte is taken as the newline ending the word and not counted: "ab\n" is 2 bytes.
  // Empty text gives 0, where size() - 1 would wrap around.
  if (!trees) return count_of(text.empty() ? 0 : text.size() - 1, "byte", "bytes");
  return count_of(std::strtoull(text.c_str(), nullptr, 10), "vertex", "vertices");
}

std::string shown(const std::string& text, bool trees) {
  if (!trees) {
    const bool newline = !text.empty() && text.back() == '\n';
    return instances::quoted(newline ? text.substr(0, text.size() - 1) : text, shown_bytes) + "\n";
  }
  // Text of up to 800 bytes stays whole, so a cut always drops more than it keeps: 801 bytes show
  // 400.
  if (text.size() <= 2 * shown_bytes) return text;
  return text.substr(0, shown_bytes) + "... (" + std::to_string(text.size()) + " bytes)\n";
}

std::string results_text(const std::vector<child_result>& results, const check_settings& settings) {
  std::string text;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const child_result& r = results[i];
    text += settings.programs[i].name + ": " + how_it_ended(r, settings) + "\n";
    text += "  standard output: " + instances::quoted(r.out.kept, shown_bytes, r.out.size) + "\n";
    if (!r.err.empty()) {
      text += "  standard error: " + instances::quoted(r.err.kept, shown_bytes, r.err.size) + "\n";
    }
  }
  return text;
}

bool print(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

int finish_report(const report_context& context) {
  // The flush catches bytes still buffered, ferror a write that failed earlier.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "stress: cannot write the result: %s\n", std::strerror(errno));
    return 2;
  }
  return context.write_failed ? 2 : 1;
}

int report_failure(job_pool& pool, const family_settings& family, report_context& context,
                   failure found, const failure_run& run) {
  const check_settings& settings = *context.settings;
  const std::string run_text = "run " + std::to_string(run.run) + " of " + std::to_string(run.runs);
  const campaign_runs& source = *run.source;
  const std::string name = source.corpus_name(run.run);
  const std::string repeat = source.repeat_line(run.run);
  print("stress: " + found.why.reason + " on " + run_text + " (" + source.label() + ")\n" + repeat);
  std::fflush(stdout);
  print(source.determinism_note(run.run, found.text, settings.groups));
  print("instance as generated, " + size_of(found.text, family.trees) + ":\n" +
        shown(found.text, family.trees) + results_text(found.results, settings));
  std::fflush(stdout);
  save_instance(context, found.text);
  keep_in_corpus(context, name, found,
                 "run: " + run_text.substr(4) +
                     (repeat.empty() ? "" : "\n" + repeat.substr(0, repeat.size() - 1)));

  // A failure that does not come back is not shrunk.
  const auto again = pool.first(
      1, [&](unsigned long long) { return found.text; }, found.why.reason);
  // Tested before `again`: an interruption stops the running programs, and the missing failure
  // would otherwise be reported as flaky.
  if (interrupted_by.load() != 0) {
    print(interrupted_text() + " before shrinking (seed " + std::to_string(context.seed) + ")\n");
    // Called for its flush and error message; the signal decides the status.
    finish_report(context);
    return interrupted_status();
  }
  if (!pool.problem().empty() || pool.out_of_memory()) return -1;
  if (!again) {
    print(
        "stress: the failure did not come back when the instance was run again: flaky, not "
        "shrunk; on the second run:\n" +
        results_text(pool.first_checker().results(), settings));
    return finish_report(context);
  }
  if (run.no_shrink) return finish_report(context);

  // Shrinking starts from the second run's failure, not from `found`.
  failure start = *again;
  start.text = source.shrink_start(start.text);
  const shrunk result =
      shrink_failure(pool, source.shrink_family(family, found.text), start, run.shrink_time);
  if (!pool.problem().empty() || pool.out_of_memory()) return -1;
  const failure& best = result.best;
  // The parenthesis opened here is closed by the print below, after an optional note: "(35
  // candidates tried, stopped by --shrink-time 10 s)".
  std::string how = "instance shrunk from " + size_of(found.text, family.trees) + " to " +
                    size_of(best.text, family.trees) + " (" +
                    count_of(result.tried, "candidate", "candidates") + " tried";
  if (interrupted_by.load() != 0) {
    how =
        interrupted_text() + " while shrinking (seed " + std::to_string(context.seed) + "); " + how;
  } else if (!result.complete) {
    how += ", stopped by --shrink-time " + seconds_text(run.shrink_time) + " s";
  }
  print(how + "), on which " + best.why.reason + ":\n" + shown(best.text, family.trees) +
        results_text(best.results, settings));
  save_instance(context, best.text);
  keep_in_corpus(context, name + "-shrunk", best, "run: " + run_text.substr(4) + ", shrunk");
  // Runs even after an interruption, so that a failed write is still reported before the signal's
  // status replaces this one.
  const int status = finish_report(context);
  return interrupted_by.load() != 0 ? interrupted_status() : status;
}

}  // namespace stress
