#pragma once
// The cost meter: runs a program as a child process and says what the run cost, in the unit of
// the cost chosen (see cost.h). Instructions are counted by the kernel's hardware counter where
// the machine has one, and otherwise under valgrind; STAR_METER_COUNTER=valgrind (or hardware)
// in the environment makes that choice instead.
//
//   meter::meter m(meter::cost::instructions);
//   if (!m.problem().empty()) ...             // no counter works: say so before anything runs
//   process::child_result r = m.run(path, options);
//   double v = m.value(r);                      // instructions, CPU or wall seconds, or KiB
//
// Every run goes through the own-peak launcher (process::child_options::own_peak_memory), so that
// CPU time and memory are the program's alone.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tools/meter/cost.h"
#include "tools/process/child_process.h"

namespace meter {

enum class counter { none, hardware, valgrind };

// The counter that STAR_METER_COUNTER's value `forced` leads to: the hardware counter where it
// works unless valgrind is forced, else valgrind where it works unless the hardware counter is
// forced, else none. Each test of what works is made only when the choice needs it.
counter chosen_counter(std::string_view forced, const std::function<bool()>& hardware_works,
                       const std::function<bool()>& valgrind_works);

class valgrind_counter;

class meter {
 public:
  explicit meter(cost what);
  ~meter();
  meter(const meter&) = delete;
  meter& operator=(const meter&) = delete;

  cost what() const { return what_; }
  counter counting() const { return counter_; }
  // "hardware counter" or "valgrind" under cost::instructions, else empty.
  std::string counter_name() const;
  // Why the cost cannot be measured here (no instruction counter works), or empty.
  const std::string& problem() const { return problem_; }

  // Runs the program as process::run_child does, measured. Under options.cpu_timeout_seconds a
  // run under valgrind is limited by the valgrind process's CPU time, the program's included.
  process::child_result run(const std::string& path, process::child_options options) const;

  // What the run cost in the unit of the cost; -1 when its instructions were not counted.
  double value(const process::child_result& r) const;

 private:
  cost what_;
  counter counter_ = counter::none;
  std::string problem_;
  std::unique_ptr<valgrind_counter> valgrind_;
};

// True when `m` can measure; otherwise false after "TOOL: --cost NAME: problem" on standard
// error, the usage error that comes before anything runs.
bool usable(const meter& m, const char* tool);

}  // namespace meter
