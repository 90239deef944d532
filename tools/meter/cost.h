#pragma once
// What a run costs: the program's CPU time, the instructions it retired, its peak resident memory
// or the time it took on the clock; the names the command lines take, and the units.

#include <optional>
#include <string>
#include <string_view>

namespace meter {

enum class cost { cpu, instructions, memory, wall };
inline constexpr std::string_view cost_names[] = {"cpu", "instructions", "memory", "wall"};

// The cost of a name of cost_names, or nothing.
std::optional<cost> cost_named(std::string_view name);

// The unit of a cost's values: "s" (cpu, wall), "instructions", "KiB" (memory).
const char* unit_of(cost what);

// What a cost measures, for a report's header: "CPU time (user + system)", "instructions
// retired in user space", "peak resident memory", "wall-clock time".
const char* description_of(cost what);

// A value with its unit, to three significant digits: "0.0312 s", "1.25e+09 instructions",
// "2048 KiB".
std::string value_text(cost what, double value);

}  // namespace meter
