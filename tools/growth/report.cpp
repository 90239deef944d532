#include "tools/growth/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/checking/report.h"
#include "tools/growth/ladder.h"
#include "tools/text/text.h"

namespace growth {
namespace {

// `text` padded with blanks to `width`, on the left (right-aligned) or on the right.
std::string padded(const std::string& text, std::size_t width, bool right) {
  // The sizes are unsigned, so the test keeps the subtraction from wrapping round to a huge count;
  // text wider than the column is kept whole.
  const std::string blanks(text.size() < width ? width - text.size() : 0, ' ');
  return right ? blanks + text : text + blanks;
}

// The heading of the column of the cost.
const char* cost_heading(meter::cost cost) {
  switch (cost) {
    case meter::cost::instructions:
      return "instr.";
    case meter::cost::memory:
      return "memory";
    case meter::cost::cpu:
    case meter::cost::wall:
      break;
  }
  return "time";
}

// Why a shape has no exponent: no point above the floor (the program was too fast there, or
// under --cost memory its memory did not grow past the floor), or too few of them to fit; in
// the table with how many of its points lay above the floor.
std::string no_fit_text(const growth_options& options, const shape_summary& shape, bool counted) {
  if (shape.above_floor > 0 || shape.over_at > 0) {
    return "too few points above the floor" +
           (counted ? " (" + std::to_string(shape.above_floor) + " of " +
                          std::to_string(shape.samples.size()) + ")"
                    : std::string());
  }
  return options.cost == meter::cost::memory ? "no growth above the floor" : "too fast to tell";
}

// True when some shape of the program has points above the floor, or passed the limit, but too
// few to fit: more sizes would tell.
bool too_few_somewhere(const program_summary& summary) {
  return std::any_of(summary.shapes.begin(), summary.shapes.end(), [](const shape_summary& shape) {
    return !shape.line && (shape.above_floor > 0 || shape.over_at > 0);
  });
}

// Why a program has no exponent on any shape, in short.
std::string no_fit_anywhere(const growth_options& options, const program_summary& summary) {
  if (too_few_somewhere(summary)) return "too few points above the floor";
  return options.cost == meter::cost::memory ? "no growth above the floor" : "too fast to tell";
}

std::string exponent_cell(const growth_options& options, const shape_summary& shape,
                          bool counted = false) {
  return shape.line ? growth_text(*shape.line) : no_fit_text(options, shape, counted);
}

// "n^1.00 ± 0.03 on random, too fast to tell on path": the shapes `listed`, in order.
std::string shapes_text(const growth_options& options, const program_summary& summary,
                        const std::vector<std::size_t>& listed) {
  std::string text;
  for (const std::size_t s : listed) {
    text += (text.empty() ? "" : ", ") + exponent_cell(options, summary.shapes[s]) + " on " +
            options.shapes[s];
  }
  return text;
}

// The shapes of --shape that are not in `left_out`, as shapes_text lists them.
std::string other_shapes(const growth_options& options, const program_summary& summary,
                         const std::vector<std::size_t>& left_out) {
  std::vector<std::size_t> others;
  for (std::size_t s = 0; s < options.shapes.size(); ++s) {
    if (std::find(left_out.begin(), left_out.end(), s) == left_out.end()) others.push_back(s);
  }
  const std::string text = shapes_text(options, summary, others);
  return text.empty() ? "" : " (" + text + ")";
}

// "tree_count_bounded: grows like n^2.01 ± 0.05 on star (n^1.00 ± 0.03 on random, too fast to
// tell on path)", or the tie of the shapes that no other one grows faster than.
std::string worst_line(const growth_options& options, const std::string& name,
                       const program_summary& summary) {
  if (summary.worst) {
    const std::size_t worst = *summary.worst;
    const fit& line = *summary.shapes[worst].line;
    const std::string grows =
        line.exponential()
            ? "grows faster than any power of n on " + options.shapes[worst] + ": about ×" +
                  formatted("%.2f", std::exp(line.exponent)) + " per added unit of n"
            : "grows like " + growth_text(line) + " on " + options.shapes[worst];
    return name + ": " + grows + other_shapes(options, summary, {worst}) + "\n";
  }
  if (summary.slowest) {
    return name + ": no shape grows faster than the others within the measurement: " +
           shapes_text(options, summary, summary.tied) +
           "; slowest at n = " + std::to_string(summary.slowest_n) + ": " +
           options.shapes[*summary.slowest] + other_shapes(options, summary, summary.tied) + "\n";
  }
  const std::string why = no_fit_anywhere(options, summary);
  if (too_few_somewhere(summary)) {
    return name + ": " + why +
           " to fit on any shape (--steps or a wider --n measures more sizes)\n";
  }
  return name + ": " + why +
         (options.cost == meter::cost::memory ? " on any shape\n" : " on every shape\n");
}

// The largest size up to which every point of the shapes cost at most `limit` and none of them
// passed the time limit; 0 when the smallest did not.
long long handled_within(const std::vector<const shape_summary*>& shapes, double limit) {
  std::vector<double> sizes;
  for (const shape_summary* shape : shapes) {
    for (const sample& s : shape->samples) sizes.push_back(s.n);
  }
  std::sort(sizes.begin(), sizes.end());
  long long handled = 0;
  for (const double n : sizes) {
    for (const shape_summary* shape : shapes) {
      if (shape->over_at > 0 && static_cast<double>(shape->over_at) <= n) return handled;
      for (const sample& s : shape->samples) {
        if (s.n == n && s.cost > limit) return handled;
      }
    }
    handled = static_cast<long long>(n);
  }
  return handled;
}

}  // namespace

// "tree_count_bounded: within 1 s on star: n = 16000 measured, about 23000 by the fit", on the
// worst shape, or else the slowest of the tied ones.
std::string limit_line(const growth_options& options, const std::string& name,
                       const program_summary& summary) {
  const std::string within = name + ": within " + time_text(options.limit);
  const std::optional<std::size_t> judged = summary.worst ? summary.worst : summary.slowest;
  if (!judged) {
    std::vector<const shape_summary*> every;
    for (const shape_summary& shape : summary.shapes) every.push_back(&shape);
    const long long handled = handled_within(every, options.limit);
    return within + ": " +
           (handled > 0 ? "n = " + std::to_string(handled) + " measured on every shape"
                        : std::string("no n measured within it")) +
           " (" + no_fit_anywhere(options, summary) + ")\n";
  }
  const shape_summary& shape = summary.shapes[*judged];
  const long long handled = handled_within({&shape}, options.limit);
  std::string line = within + " on " + options.shapes[*judged] + ": ";
  line += handled > 0 ? "n = " + std::to_string(handled) + " measured" : "no n measured within it";
  const double estimate = shape.line->n_at(options.limit);
  if (shape.line->exponent > 0 && std::isfinite(estimate) && estimate >= 1) {
    // The largest n whose fitted cost is within the limit, cut to two significant digits (the
    // fit says no more): rounded down, never past the limit. The cut forgives an error of the
    // last bits, so that an estimate of exactly 32000 stays 32000.
    const double unit = std::pow(10.0, std::max(0.0, std::floor(std::log10(estimate)) - 1));
    line += ", about " + formatted("%.0f", std::floor(estimate / unit * (1 + 1e-9)) * unit) +
            " by the fit";
  }
  return line + "\n";
}

// `format` must take exactly one double. The result is cut at 63 characters, since snprintf never
// writes past the buffer.
std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string time_text(double seconds) {
  // 0.0123 becomes "12.3 ms"; from 1 s on the value stays in seconds.
  if (seconds < 1) return formatted("%.3g ms", seconds * 1000);
  return formatted("%.3g s", seconds);
}

std::string memory_text(long long kib) {
  if (kib < 1024) return std::to_string(kib) + " KiB";
  // 3500 KiB is 3.418 MiB, shown as "3.4 MiB"; GiB starts at 1048576 KiB.
  if (kib < 1024 * 1024) return formatted("%.1f MiB", static_cast<double>(kib) / 1024);
  return formatted("%.2f GiB", static_cast<double>(kib) / (1024 * 1024));
}

std::string exponent_text(double exponent, int decimals) {
  // Any `decimals` other than 1 gives two decimals.
  return formatted(decimals == 1 ? "n^%.1f" : "n^%.2f", exponent);
}

std::string growth_text(const fit& line) {
  if (line.exponential()) {
    return "×" + formatted("%.2f", std::exp(line.exponent)) + " ± " +
           formatted("%.2f", (std::exp(line.high) - std::exp(line.low)) / 2) + " per unit of n";
  }
  return exponent_text(line.exponent, 2) + " ± " + formatted("%.2f", (line.high - line.low) / 2);
}

std::string cost_text(meter::cost cost, double value) {
  // There is no default case, so that a compiler can warn when a new cost is not handled here.
  // Both times leave the switch and share the return below it.
  switch (cost) {
    case meter::cost::instructions:
      return formatted("%.3g", value);
    case meter::cost::memory:
      // Memory costs are in KiB; a fraction is dropped.
      return memory_text(static_cast<long long>(value));
    case meter::cost::cpu:
    case meter::cost::wall:
      break;
  }
  return time_text(value);
}

std::string header(const growth_options& options, double floor, double reader,
                   const std::string& counter) {
  // CPU time adds nothing to the line. Any other cost is described, followed by its counter if one
  // is named; valgrind has its own wording.
  const std::string cost =
      options.cost == meter::cost::cpu
          ? ""
          : std::string(", cost: ") + meter::description_of(options.cost) +
                (counter.empty()         ? ""
                 : counter == "valgrind" ? " (counted under valgrind)"
                                         : " (counted by the " + counter + ")");
  // A `reader` of 0 or less leaves out the bracket about the program that only reads its input.
  return "growth: seed " + std::to_string(options.seed) + ", " +
         text::count_of(static_cast<unsigned long long>(options.runs), "run", "runs") + " a point" +
         cost + ", noise floor " + cost_text(options.cost, floor) +
         (reader > 0 ? " (a program that reads the input and exits: " +
                           cost_text(options.cost, reader) + ")"
                     : "") +
         "\n";
}

std::string tables(const growth_options& options, const std::vector<program_summary>& summaries,
                   double floor) {
  // Under --cost memory the cost is the memory itself: no second column of it.
  const bool peak_column = options.cost != meter::cost::memory;
  std::size_t shape_width = 5;
  for (const std::string& shape : options.shapes) shape_width = std::max(shape_width, shape.size());
  std::string text;
  for (std::size_t p = 0; p < summaries.size(); ++p) {
    const program_summary& summary = summaries[p];
    const std::string& name = options.programs[p];
    const std::string own_floor = summary.floor > floor
                                      ? " (floor " + cost_text(options.cost, summary.floor) +
                                            ": twice its cost on the smallest instance)"
                                      : "";
    text += "\n" + name + own_floor + ":\n  " + padded("shape", shape_width, false) +
            "  largest n  " + padded(cost_heading(options.cost), 10, true) +
            (peak_column ? "      memory" : "") + "  exponent\n";
    for (std::size_t s = 0; s < options.shapes.size(); ++s) {
      const shape_summary& shape = summary.shapes[s];
      std::string row = "  " + padded(options.shapes[s], shape_width, false) + "  ";
      if (shape.largest) {
        row += padded(std::to_string(shape.largest->n), 9, true) + "  " +
               padded(cost_text(options.cost, shape.largest->figures.cost), 10, true) +
               (peak_column ? "  " + padded(memory_text(shape.largest->figures.peak_kib), 10, true)
                            : "") +
               "  " + exponent_cell(options, shape, true);
      } else {
        row += padded("-", 9, true) + padded("", peak_column ? 26 : 14, false) + "  " +
               exponent_cell(options, shape, true);
      }
      if (shape.over_at > 0) {
        row += "; over the limit at n = " + std::to_string(shape.over_at);
      }
      text += row + "\n";
    }
  }
  text += "\n";
  for (std::size_t p = 0; p < summaries.size(); ++p) {
    text += worst_line(options, options.programs[p], summaries[p]);
  }
  if (options.limit > 0) {
    for (std::size_t p = 0; p < summaries.size(); ++p) {
      text += limit_line(options, options.programs[p], summaries[p]);
    }
  }
  return text;
}

std::string failure_report(const growth_options& options, const found_failure& found, bool utf8) {
  checking::report_context context{&found.checked, nullptr, options.trees, "", options.save, ""};
  context.lines = utf8 ? drawing::tree_lines::utf8 : drawing::tree_lines::ascii;
  const std::string& text = found.failed.text;
  const std::string arguments =
      instance_gen_arguments(options, found.shape, std::to_string(found.n));
  return "growth: " + found.failed.why.reason + " on " + options.shapes[found.shape] +
         ", n = " + std::to_string(found.n) + " (seed " + std::to_string(options.seed) + ")\n" +
         "instance as generated, " + checking::size_of(text, options.trees) +
         (arguments.empty() ? "" : " (instance_gen " + arguments + " writes it again)") + ":\n" +
         checking::shown(text, options.trees) +
         checking::results_text(found.failed.results, found.checked) +
         checking::pictures(text, context);
}

}  // namespace growth
