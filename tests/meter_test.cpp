// The choice of instruction counter, in-process and as growth says it, and the noise floor of
// instructions.

#include "tools/meter/meter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/crosscheck_support.h"
#include "tools/process/instruction_counter.h"

namespace {

using testing_support::scoped_environment;

process::child_result run_growth(const std::vector<std::string>& args) {
  return testing_support::run_tool_guarded("growth", args);
}

const std::vector<std::string> small_ladder = {
    "--family", "tree",    "--programs", "tree_count_pairs", "--cost", "instructions", "--n",
    "10..20",   "--shape", "path",       "--runs",           "1",      "--quiet"};

// Where the hardware counter cannot be opened, asking for it is a usage error that says so,
// whatever else could count.
TEST(MeterCounter, HardwareAskedForWhereItCannotOpen) {
  if (process::instruction_counter_works()) {
    GTEST_SKIP() << "the hardware counter opens on this machine";
  }
  const scoped_environment forced("STAR_METER_COUNTER", "hardware");
  const process::child_result r = run_growth(small_ladder);
  EXPECT_EQ(r.exit_code, 2) << r.out.kept;
  EXPECT_TRUE(r.out.empty()) << r.out.kept;
  EXPECT_EQ(r.err.kept,
            "growth: --cost instructions: the hardware counter of instructions cannot be opened "
            "here\n");
}

// The head gives the least noise floor of instructions, 10^7, above what a program that only
// reads its input retires.
TEST(MeterCounter, NoiseFloorOfInstructions) {
#ifdef SANITIZE_BUILD
  GTEST_SKIP() << "a sanitized program runs under no valgrind, and its start alone passes 10^7";
#endif
  if (!meter::meter(meter::cost::instructions).problem().empty()) {
    GTEST_SKIP() << "no instruction counter here";
  }
  const process::child_result r = run_growth(small_ladder);
  ASSERT_EQ(r.exit_code, 0) << r.err.kept;
  EXPECT_NE(r.out.kept.find(", noise floor 1e+07 ("), std::string::npos) << r.out.kept;
}

// The choice for every value of STAR_METER_COUNTER and every machine, and which of the two tests
// of what works it needed.
TEST(MeterCounter, ChoiceForEveryForcedValueAndMachine) {
  using meter::counter;
  const struct {
    const char* forced;
    bool hardware, valgrind;
    counter chosen;
    const char* asked;  // h: the hardware counter was tried, v: valgrind
  } cases[] = {
      {"", true, true, counter::hardware, "h"},
      {"", false, true, counter::valgrind, "hv"},
      {"", false, false, counter::none, "hv"},
      {"hardware", true, true, counter::hardware, "h"},
      {"hardware", false, true, counter::none, "h"},
      {"valgrind", true, true, counter::valgrind, "v"},
      {"valgrind", true, false, counter::none, "v"},
      {"other", false, true, counter::valgrind, "hv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.forced) + (c.hardware ? " hardware" : "") +
                 (c.valgrind ? " valgrind" : ""));
    std::string asked;
    const counter chosen = meter::chosen_counter(
        c.forced, [&] { return asked += 'h', c.hardware; },
        [&] { return asked += 'v', c.valgrind; });
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(asked, c.asked);
  }
}

}  // namespace
