/*
 * Maps each cost to its command-line name, unit and description, and formats measured values for
 * reports.
 */
#include "tools/meter/cost.h"

#include <cstdio>
#include <iterator>

namespace meter {

std::optional<cost> cost_named(std::string_view name) {
  for (std::size_t i = 0; i < std::size(cost_names); ++i) {
    // The index is the enum value, so cost_names must list the names in the enum's order.
    if (cost_names[i] == name) return static_cast<cost>(i);
  }
  return std::nullopt;
}

const char* unit_of(cost what) {
  switch (what) {
    case cost::instructions:
      return "instructions";
    case cost::memory:
      return "KiB";
    case cost::cpu:
    case cost::wall:
      break;
  }
  return "s";
}

const char* description_of(cost what) {
  switch (what) {
    case cost::cpu:
      return "CPU time (user + system)";
    case cost::instructions:
      return "instructions retired in user space";
    case cost::memory:
      return "peak resident memory";
    case cost::wall:
      break;
  }
  return "wall-clock time";
}

std::string value_text(cost what, double value) {
  char text[64];
  // Memory prints as a whole number, 1234567 as "1234567 KiB"; three significant digits would make
  // it "1.23e+06".
  std::snprintf(text, sizeof text, what == cost::memory ? "%.0f %s" : "%.3g %s", value,
                unit_of(what));
  return text;
}

}  // namespace meter
