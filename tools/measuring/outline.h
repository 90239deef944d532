#pragma once
// The outline of measuring programs under limits, as growth and slowest do it: the command line
// read; the programs found and --jobs fitted to the open files; the tool's own checks up front;
// then, before anything runs, the meter's check and the locale; then the children's groups,
// watched for interruptions, with SIGPIPE ignored, orphans adopted and the limits of every run
// set; and last the tool's measuring.

#include <optional>
#include <type_traits>

#include "tools/checking/check.h"
#include "tools/measuring/options.h"
#include "tools/meter/meter.h"
#include "tools/process/child_process.h"
#include "tools/process/tool_main.h"

namespace measuring {

// What a tool holds while it measures: the programs and the limits of their runs, the meter, the
// locale's verdict and the groups of the children.
class session {
 public:
  // Finds the programs and fits options.jobs to the limit of open files; false after a usage
  // error.
  bool find_programs(measured_options& options, const char* tool);
  // The meter of options.cost, a usage error (false) when it cannot measure here; the locale
  // looked at before any thread starts; from then on children may run, an interruption ends
  // them, and each run has the limits of the options.
  bool start(const measured_options& options, const char* tool);

  const meter::meter& cost_meter() const { return *meter_; }
  // Valid after start.
  checking::check_settings settings;
  bool utf8 = false;
  process::child_groups groups;

 private:
  std::optional<meter::meter> meter_;
};

// A tool that measures programs under limits, in the outline's terms.
template <class Options>
struct tool {
  using options_type = Options;
  const char* name;
  // Returns -1 to go on, else the exit status (see measuring::command_line).
  int (*parse)(int argc, char** argv, int closed_descriptors, Options& options);
  // The usage errors that need the programs found and --jobs fitted; false after a message.
  bool (*up_front)(const Options& options);
  // The exit status.
  int (*measure)(const Options& options, session& session);
};

// The outline for process::tool_main, of the tool that `description` names.
template <const auto& description>
int run(int argc, char** argv, int closed_descriptors) {
  typename std::remove_cvref_t<decltype(description)>::options_type options;
  if (const int status = description.parse(argc, argv, closed_descriptors, options); status >= 0) {
    return status;
  }
  session running;
  if (!running.find_programs(options, description.name) || !description.up_front(options) ||
      !running.start(options, description.name)) {
    return 2;
  }
  return description.measure(options, running);
}

// The main of the tool that `description` names.
template <const auto& description>
int tool_main(int argc, char** argv) {
  return process::tool_main(description.name, argc, argv, run<description>);
}

}  // namespace measuring
