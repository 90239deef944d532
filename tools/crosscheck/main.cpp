// Runs two or more programs on many random instances of one family and stops at the first
// instance on which they do not agree: their standard outputs or exit statuses differ, or one
// of them writes to standard error, is killed by a signal, runs out of time or out of memory.
// That instance is printed as generated, then shrunk to a small one that fails the same way,
// and printed again with what each program did.
//   crosscheck --family tree --shape random --n 1..60 --runs 10000 --seed 7
//          --programs tree_count_pairs,tree_count_brute,tree_count_mont
//
// Runs go to --jobs workers at once. Run i draws its instance from a generator seeded by the
// seed and i alone, and the run reported is the lowest failing one (every lower run is
// finished first), so the report does not depend on the number of jobs. Shrinking tests its
// candidates in batches on the same workers and takes the first failing one in order.
//
// Instead of the random family, the instances may come from a generator of the user's own
// (--generator) or be every instance of the ranges in a fixed order (--all); --shard I/N does
// only the runs r ≡ I (mod N) of either (runs.h).

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "tools/checking/corpus.h"
#include "tools/checking/limits.h"
#include "tools/checking/pool.h"
#include "tools/checking/programs.h"
#include "tools/checking/report.h"
#include "tools/checking/runs.h"
#include "tools/checking/signals.h"
#include "tools/crosscheck/options.h"
#include "tools/process/child_process.h"
#include "tools/process/tool_main.h"
#include "tools/text/text.h"

namespace crosscheck {
namespace {

// The command line, quoted for a shell.
std::string command_line(int argc, char** argv) {
  std::string command;
  for (int i = 0; i < argc; ++i) command += (i > 0 ? " " : "") + text::shell_quoted(argv[i]);
  return command;
}

// The end of a campaign that could not go on: the pool's problem, or no memory.
int fatal(checking::job_pool& pool, checking::progress& progress_line) {
  progress_line.finish();
  if (pool.out_of_memory()) {
    std::fputs("crosscheck: out of memory: an instance or an output is too large to hold\n",
               stderr);
  } else {
    std::fprintf(stderr, "crosscheck: %s\n", pool.problem().c_str());
  }
  return 2;
}

int run_campaign(int argc, char** argv, int closed_descriptors) {
  crosscheck_options options;
  if (const int status = parse_options(argc, argv, closed_descriptors, options); status >= 0) {
    return status;
  }
  const std::unique_ptr<checking::campaign_runs> source =
      checking::campaign_runs::make(settings_of_runs(options));
  if (source == nullptr) return 2;
  checking::check_settings settings;
  if (!checking::find_programs(options.programs, settings.programs)) return 2;
  checking::note_known_differences(settings.programs, options.family);
  checking::fit_jobs_to_open_files(options.jobs);
  if (!checking::instances_fit_in_memory({options.family, options.jobs})) return 2;
  // The files that a failure goes to must be writable before the first run.
  if (!checking::prepare_outputs(options.save, options.corpus)) return 2;

  // Before any thread starts: the locale is looked at through setlocale.
  const bool utf8 = drawing::locale_is_utf8();

  // From here on children run: an interruption ends them before crosscheck ends.
  process::child_groups groups;
  checking::watch_interruptions(groups);
  std::signal(SIGPIPE, SIG_IGN);
  process::adopt_orphans();
  settings.timeout = options.timeout;
  settings.groups = &groups;
  if (options.memory_mib > 0) {
    settings.memory = static_cast<unsigned long long>(options.memory_mib) << 20;
  }

  const unsigned long long runs = source->total();
  checking::report_context context{
      &settings,    source.get(),  options.family.trees, command_line(argc, argv),
      options.save, options.corpus};
  context.draw = !options.no_draw;
  context.lines = utf8 ? drawing::tree_lines::utf8 : drawing::tree_lines::ascii;
  if (!source->heading().empty()) {
    checking::print(source->heading());
    std::fflush(stdout);
  }
  checking::job_pool pool(static_cast<std::size_t>(options.jobs), settings);
  checking::progress progress_line(!options.quiet, source->label(), source->count());
  progress_line.update(0, true);

  // The kept failures come first.
  if (const std::optional<int> status = checking::replay_corpus(pool, context, progress_line)) {
    return *status < 0 ? fatal(pool, progress_line) : *status;
  }

  auto make_run = [&](unsigned long long j) { return source->instance(j, &groups); };
  auto failing = pool.first(source->count(), make_run, std::nullopt, &progress_line);
  if (!pool.problem().empty() || pool.out_of_memory()) return fatal(pool, progress_line);
  if (!failing && checking::interrupted_by.load() == 0) progress_line.update(pool.passed(), true);
  progress_line.finish();
  if (failing) {
    const checking::failure_run run{source->run(failing->index), runs, options.no_shrink,
                                    options.shrink_time, options.no_prove};
    const int status =
        checking::report_failure(pool, options.family, context, std::move(*failing), run);
    return status < 0 ? fatal(pool, progress_line) : status;
  }
  if (checking::interrupted_by.load() != 0) {
    checking::print(checking::interrupted_text() + " after " +
                    text::count_of(pool.passed(), "run", "runs") + " of " +
                    std::to_string(source->count()) + ", no difference so far (" + source->label() +
                    ")\n");
    return checking::interrupted_status();
  }
  checking::print("crosscheck: no difference in " + text::count_of(source->count(), "run", "runs") +
                  " (" + source->label() +
                  (source->count() == runs ? "" : " of " + std::to_string(runs) + " runs") + ")\n");
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "crosscheck: cannot write the result: %s\n", std::strerror(errno));
    return 2;
  }
  return 0;
}

}  // namespace
}  // namespace crosscheck

int main(int argc, char** argv) {
  return process::tool_main("crosscheck", argc, argv, crosscheck::run_campaign);
}
