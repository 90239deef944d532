#include "tools/growth/json.h"

#include <cstdio>

#include "tools/growth/report.h"

namespace growth {

std::string json_string(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(byte));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string json_report(const growth_options& options, const sweep_result& result,
                        const std::vector<program_summary>& summaries) {
  std::string text = "{\"points\": [";
  const char* separator = "\n  ";
  for (const point& at : result.points) {
    text += separator;
    separator = ",\n  ";
    text += "{\"program\": " + json_string(options.programs[at.program]) +
            ", \"shape\": " + json_string(options.shapes[at.shape]) +
            ", \"n\": " + std::to_string(at.n) +
            ", \"seconds\": " + formatted("%.6f", at.figures.seconds) +
            ", \"peak_kib\": " + std::to_string(at.figures.peak_kib) + "}";
  }
  text += "],\n\"fits\": [";
  separator = "\n  ";
  for (std::size_t p = 0; p < summaries.size(); ++p) {
    for (std::size_t s = 0; s < options.shapes.size(); ++s) {
      const shape_summary& shape = summaries[p].shapes[s];
      text += separator;
      separator = ",\n  ";
      text += "{\"program\": " + json_string(options.programs[p]) +
              ", \"shape\": " + json_string(options.shapes[s]) + ", \"exponent\": " +
              (shape.line ? formatted("%.4f", shape.line->exponent) : std::string("null")) +
              ", \"points\": " + std::to_string(shape.line ? shape.line->points : 0) + "}";
    }
  }
  return text + "]}\n";
}

}  // namespace growth
