#include "tools/measuring/outline.h"

#include <csignal>

#include "tools/checking/limits.h"
#include "tools/checking/programs.h"
#include "tools/checking/signals.h"
#include "tools/drawing/tree_drawing.h"

namespace measuring {

bool session::find_programs(measured_options& options, const char* tool) {
  if (!checking::find_programs(options.programs, settings.programs, tool)) return false;
  checking::fit_jobs_to_open_files(options.jobs, tool);
  return true;
}

bool session::start(const measured_options& options, const char* tool) {
  // Before anything runs: a cost that cannot be measured here is a usage error.
  meter_.emplace(options.cost);
  if (!meter::usable(*meter_, tool)) return false;
  // Before any thread starts: the locale is looked at through setlocale.
  utf8 = drawing::locale_is_utf8();

  checking::watch_interruptions(groups);
  std::signal(SIGPIPE, SIG_IGN);
  process::adopt_orphans();
  // The limit counts the program's CPU time, but under --cost wall the clock; a program that
  // waits meets the backstop on the clock.
  checking::set_run_limits(settings, options.cost == meter::cost::wall, options.timeout,
                           timeout_backstop, options.memory_mib);
  settings.groups = &groups;
  return true;
}

}  // namespace measuring
