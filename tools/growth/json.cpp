/*
 * Builds the JSON report by appending to one string: the measured points, then a fit for each
 * program and shape, then a verdict for each program, and last the cost and its unit. Names are
 * stored as indices into the options and turned back into text here, so the options must be the
 * ones the sweep and the summaries were made with. Text from outside passes through the string
 * quoter, which keeps the output valid UTF-8 whatever bytes a name holds.
 */
#include "tools/growth/json.h"

#include <cmath>
#include <cstdio>

#include "tools/growth/report.h"

namespace growth {
namespace {

// The length of the well-formed UTF-8 sequence of two bytes or more at the start of `text`, or 0.
std::size_t utf8_sequence(std::string_view text) {
  // Byte 0 is read unchecked, so the text must not be empty.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  // These bounds hold for the second byte alone; later bytes have the full range 80..bf. The
  // narrower bounds shut out overlong forms after e0 and f0, and code points above U+10FFFF after
  // f4.
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  // Leads c0 and c1 could only begin overlong forms of ASCII, and f5 and up lie beyond Unicode;
  // like a stray continuation byte, they leave the length at 0.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  }
  if (length == 0 || text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  }
  return length;
}

std::string number_or_null(bool present, const char* format, double value) {
  return present ? formatted(format, value) : std::string("null");
}

std::string shape_or_null(const growth_options& options, std::optional<std::size_t> shape) {
  return shape ? json_string(options.shapes[*shape]) : std::string("null");
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte >= 0x80) {
      const std::size_t length = utf8_sequence(text.substr(i));
      if (length > 0) {
        quoted += text.substr(i, length);
        // The loop's own increment steps over the last byte of the sequence.
        i += length - 1;
      } else {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(byte));
        quoted += escape;
      }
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
  // The first element gets a bare newline and later ones a comma before it, so there is no
  // trailing comma and an empty list stays "[]".
  const char* separator = "\n  ";
  for (const point& at : result.points) {
    text += separator;
    separator = ",\n  ";
    text += "{\"program\": " + json_string(options.programs[at.program]) +
            ", \"shape\": " + json_string(options.shapes[at.shape]) +
            ", \"n\": " + std::to_string(at.n) +
            ", \"seconds\": " + formatted("%.6f", at.figures.seconds) +
            ", \"peak_kib\": " + std::to_string(at.figures.peak_kib) +
            ", \"cost\": " + formatted("%.9g", at.figures.cost) + "}";
  }
  text += "],\n\"fits\": [";
  separator = "\n  ";
  for (std::size_t p = 0; p < summaries.size(); ++p) {
    for (std::size_t s = 0; s < options.shapes.size(); ++s) {
      // The summary's shapes are matched to the options by position, so both must keep the same
      // order and length.
      const shape_summary& shape = summaries[p].shapes[s];
      const std::optional<fit>& line = shape.line;
      // Without a fit both flags are false: the kind, exponent and interval become null and the
      // number of points 0.
      const bool power = line && !line->exponential();
      const bool beyond = line && line->exponential();
      text += separator;
      separator = ",\n  ";
      text += "{\"program\": " + json_string(options.programs[p]) +
              ", \"shape\": " + json_string(options.shapes[s]) +
              ", \"kind\": " + (line ? (beyond ? "\"exponential\"" : "\"polynomial\"") : "null") +
              ", \"exponent\": " + number_or_null(power, "%.4f", line ? line->exponent : 0);
      // The exponent is the natural logarithm of the factor per unit of n, so 0.6931 is written as
      // base 2.0000. The exponential function is increasing, which keeps low and high in order.
      if (beyond) {
        text += ", \"base\": " + formatted("%.4f", std::exp(line->exponent)) +
                ", \"low\": " + formatted("%.4f", std::exp(line->low)) +
                ", \"high\": " + formatted("%.4f", std::exp(line->high));
      } else {
        text += ", \"low\": " + number_or_null(power, "%.4f", line ? line->low : 0) +
                ", \"high\": " + number_or_null(power, "%.4f", line ? line->high : 0);
      }
      // A size of 0 stands for never having passed the limit.
      text += ", \"points\": " + std::to_string(line ? line->points : 0) + ", \"over_at\": " +
              (shape.over_at > 0 ? std::to_string(shape.over_at) : std::string("null")) + "}";
    }
  }
  text += "],\n\"programs\": [";
  separator = "\n  ";
  for (std::size_t p = 0; p < summaries.size(); ++p) {
    const program_summary& summary = summaries[p];
    std::string tied;
    for (const std::size_t s : summary.tied) {
      tied += (tied.empty() ? "" : ", ") + json_string(options.shapes[s]);
    }
    text += separator;
    separator = ",\n  ";
    // The size means something only together with a slowest shape, so it is null without one.
    text += "{\"program\": " + json_string(options.programs[p]) +
            ", \"worst\": " + shape_or_null(options, summary.worst) + ", \"tied\": [" + tied +
            "], \"slowest\": " + shape_or_null(options, summary.slowest) + ", \"slowest_n\": " +
            (summary.slowest ? std::to_string(summary.slowest_n) : std::string("null")) + "}";
  }
  // The enumerator's number is the index into the names, so the two must be kept in the same
  // order.
  return text + "],\n\"cost\": \"" +
         std::string(meter::cost_names[static_cast<int>(options.cost)]) + "\", \"unit\": \"" +
         meter::unit_of(options.cost) + "\"}\n";
}

}  // namespace growth
