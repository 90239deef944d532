#include "tools/slowest/walk_outputs.h"

#include <cstdio>

#include "tools/growth/json.h"
#include "tools/growth/plot.h"
#include "tools/slowest/cost.h"
#include "tools/slowest/outputs.h"

namespace slowest {
namespace {

std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

std::string walk_json(const slowest_options& options, const walk_result& walked,
                      const walk_summary& summary, const meter::meter& counter) {
  using growth::json_string;
  std::string json = "{\"program\": " + json_string(options.programs[0]) +
                     ", \"family\": " + json_string(options.trees ? "tree" : "word") +
                     ", \"seed\": " + std::to_string(options.seed) + ", \"cost\": " +
                     json_string(meter::cost_names[static_cast<int>(options.cost)]) +
                     ", \"counter\": " + json_string(counter_name(counter)) + ",\n \"sizes\": [";
  for (std::size_t i = 0; i < walked.steps.size(); ++i) {
    const walk_step& step = walked.steps[i];
    json += std::string(i == 0 ? "\n  " : ",\n  ") + "{\"n\": " + std::to_string(step.n) +
            ", \"shapes\": [";
    for (std::size_t s = 0; s < step.shapes.size(); ++s) {
      json += std::string(s == 0 ? "" : ", ") + "{\"shape\": " + json_string(step.shapes[s].name) +
              ", \"cost\": " + number(step.shapes[s].cost) + "}";
    }
    json += "], \"found\": " + number(step.best_cost) +
            ", \"from\": " + json_string(step.best_from) + "}";
  }
  json += "],\n \"fits\": [";
  for (std::size_t s = 0; s < summary.view.shapes.size(); ++s) {
    const std::optional<growth::fit>& line = summary.summary.shapes[s].line;
    json += std::string(s == 0 ? "\n  " : ",\n  ") +
            "{\"shape\": " + json_string(summary.view.shapes[s]) + ", \"kind\": ";
    if (!line) {
      json += "null, \"exponent\": null, \"low\": null, \"high\": null, \"points\": " +
              std::to_string(summary.summary.shapes[s].samples.size()) + "}";
      continue;
    }
    json += std::string(line->exponential() ? "\"exponential\"" : "\"polynomial\"") +
            ", \"exponent\": " + number(line->exponent) + ", \"low\": " + number(line->low) +
            ", \"high\": " + number(line->high) + ", \"points\": " + std::to_string(line->points) +
            "}";
  }
  json += "],\n \"faster\": " + std::string(summary.faster ? "true" : "false") +
          ",\n \"instance\": " +
          (walked.steps.empty() ? "null" : json_string(walked.steps.back().best.text())) + "}\n";
  return json;
}

std::string found_path(const slowest_options& options, long long n) {
  return options.save_instances + "/found-n" + std::to_string(n) + ".txt";
}

bool save_found(const slowest_options& options, const walk_step& step) {
  return write_output(found_path(options, step.n), step.best.text());
}

bool draw_walk_plot(const walk_summary& summary, process::child_groups* groups) {
  bool missing = false;
  const std::string problem =
      growth::draw_plot(summary.view, {summary.summary}, summary.floor, groups, missing);
  if (missing) {
    std::fputs("slowest: note: gnuplot is not on the PATH; no plot drawn\n", stderr);
    return true;
  }
  if (problem.empty()) return true;
  std::fprintf(stderr, "slowest: cannot draw %s: %s\n", summary.view.plot.c_str(), problem.c_str());
  return false;
}

}  // namespace slowest
