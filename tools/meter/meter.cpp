/*
 * Settles at construction how a run will be counted, then runs programs and reads the chosen cost
 * from their results. Only the instructions cost probes for a counter. A failed probe is kept as
 * text in problem_ and not thrown, so usable has to be asked before run.
 */
#include "tools/meter/meter.h"

#include <cstdio>
#include <cstdlib>

#include "tools/meter/valgrind.h"
#include "tools/process/instruction_counter.h"

namespace meter {

counter chosen_counter(std::string_view forced, const std::function<bool()>& hardware_works,
                       const std::function<bool()>& valgrind_works) {
  if (forced != "valgrind" && hardware_works()) return counter::hardware;
  if (forced != "hardware" && valgrind_works()) return counter::valgrind;
  return counter::none;
}

meter::meter(cost what) : what_(what) {
  if (what != cost::instructions) return;
  const char* forced = std::getenv("STAR_METER_COUNTER");
  const std::string choice = forced != nullptr ? forced : "";
  // valgrind_ is created only if this test is made, so it stays null when the hardware counter is
  // taken.
  counter_ = chosen_counter(choice, process::instruction_counter_works, [this] {
    valgrind_ = std::make_unique<valgrind_counter>();
    return valgrind_->problem().empty();
  });
  if (counter_ != counter::none) return;
  if (choice == "hardware") {
    problem_ = "the hardware counter of instructions cannot be opened here";
    return;
  }
  // valgrind_ is set here: with any choice but hardware, none is reached only after the valgrind
  // test ran.
  problem_ = (choice == "valgrind" ? "" : "no hardware counter of instructions, and ") +
             valgrind_->problem();
}

// Defined here because the header only declares valgrind_counter, and unique_ptr needs the
// complete type to delete it.
meter::~meter() = default;

std::string meter::counter_name() const {
  switch (counter_) {
    case counter::hardware:
      return "hardware counter";
    case counter::valgrind:
      return "valgrind";
    case counter::none:
      break;
  }
  return "";
}

process::child_result meter::run(const std::string& path, process::child_options options) const {
  options.own_peak_memory = true;
  options.count_instructions = counter_ == counter::hardware;
  return counter_ == counter::valgrind ? valgrind_->run(path, options)
                                       : process::run_child(path, options);
}

double meter::value(const process::child_result& r) const {
  switch (what_) {
    case cost::cpu:
      return r.cpu_seconds;
    case cost::instructions:
      return static_cast<double>(r.instructions);
    case cost::memory:
      return static_cast<double>(r.peak_kib);
    case cost::wall:
      break;
  }
  return r.wall_seconds;
}

bool usable(const meter& m, const char* tool) {
  if (m.problem().empty()) return true;
  // The name is looked up by the enum's value, so cost_names must keep the enum's order; the
  // string supplies the terminating null that %s needs.
  std::fprintf(stderr, "%s: --cost %s: %s\n", tool,
               std::string(cost_names[static_cast<int>(m.what())]).c_str(), m.problem().c_str());
  return false;
}

}  // namespace meter
