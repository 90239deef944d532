/*
 * Turns the costs of a walk into fitted series and prints them as a header and a report.
 * summarize_walk comes first: it lays the walk out as a growth sweep of one program, with the
 * found instances as the last series, then fits and compares the series. walk_text reads that
 * summary by position, so the names in `view` and the series in `summary` must keep the same
 * order.
 */
#include "tools/slowest/walk_report.h"

#include <algorithm>

#include "tools/checking/report.h"
#include "tools/growth/report.h"
#include "tools/slowest/report.h"

namespace slowest {
namespace {

// Text as wide as the column or wider still gets one space, so neighbouring cells never run
// together.
std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// "n^1.02 ± 0.01", or why there is no fit.
std::string growth_of(const growth::shape_summary& series) {
  if (series.line) return growth::growth_text(*series.line);
  // The samples counted here include those at or below the floor, so a series with enough sizes
  // but no line is put down to speed.
  return series.samples.size() < fitting::fitted_points ? "too few sizes to tell"
                                                        : "too fast to tell";
}

// "found instances grow like n^2.01 ± 0.04, faster than every shape (the costliest, path, like
// n^1.02 ± 0.01)", or no faster than them within the measurement.
std::string verdict(const walk_summary& s) {
  const growth::shape_summary& found = s.summary.shapes.back();
  std::string line = "found instances ";
  if (!found.line) return line + "grow: " + growth_of(found) + "\n";
  line += "grow like " + growth::growth_text(*found.line) +
          (s.faster ? ", faster than every shape"
                    : ", no faster than the shapes within the measurement");
  // The costliest shape may have no fit itself; the bracket then gives the reason without "like",
  // as in "(the costliest, path, too fast to tell)".
  if (s.costliest) {
    const growth::shape_summary& shape = s.summary.shapes[*s.costliest];
    line += " (the costliest, " + s.view.shapes[*s.costliest] + ", " + (shape.line ? "like " : "") +
            growth_of(shape) + ")";
  }
  return line + "\n";
}

}  // namespace

walk_summary summarize_walk(const slowest_options& options, const walk_result& walked) {
  walk_summary s;
  s.view.programs = {options.programs[0]};
  s.view.trees = options.trees;
  s.view.cost = options.cost;
  s.view.runs = options.runs;
  s.view.limit = options.limit;
  s.view.plot = options.plot;
  // Without a finished size there are no series at all, not even the found one, so shapes.back()
  // must not be reached from here or from verdict.
  if (walked.steps.empty()) return s;
  // The first size names the series; later sizes are matched to them by position, not by name.
  const std::vector<shape_cost>& names = walked.steps.front().shapes;
  for (const shape_cost& shape : names) s.view.shapes.push_back(shape.name);
  s.view.shapes.push_back(found_series);
  s.summary.shapes.resize(s.view.shapes.size());
  for (const walk_step& step : walked.steps) {
    const auto n = static_cast<double>(step.n);
    for (std::size_t i = 0; i < step.shapes.size() && i < names.size(); ++i) {
      s.summary.shapes[i].samples.push_back({n, step.shapes[i].cost, {}});
    }
    s.summary.shapes.back().samples.push_back({n, step.best_cost, {}});
  }
  // As growth counts them: a time below the least floor is noise, and a point counts only
  // where its work outweighs the program's start.
  const bool time = options.cost == meter::cost::cpu || options.cost == meter::cost::wall;
  // With a cost that is not a time and a start-up of 1000, the floor is max(0, 2 * 1000) = 2000.
  s.floor = std::max(time ? fitting::least_floor_seconds : 0.0, 2 * walked.start_up);
  s.summary.floor = s.floor;
  for (growth::shape_summary& series : s.summary.shapes) {
    series.line = fitting::fit_above(series.samples, s.floor);
  }
  const growth::shape_summary& found = s.summary.shapes.back();
  // Starts true when the found instances have a fit, and a single fitted shape that they do not
  // outgrow clears it for good. Shapes without a fit are passed over.
  s.faster = found.line.has_value();
  for (std::size_t i = 0; i + 1 < s.summary.shapes.size(); ++i) {
    const growth::shape_summary& shape = s.summary.shapes[i];
    if (s.faster && shape.line) s.faster = fitting::grows_faster(*found.line, *shape.line);
    const double cost = shape.samples.back().cost;
    // The comparison is strict, so a tie keeps the earlier shape: last costs of 5, 9 and 9 give
    // index 1.
    if (!s.costliest || cost > s.summary.shapes[*s.costliest].samples.back().cost) {
      s.costliest = i;
    }
  }
  // The limit line judges the found instances alone, when they are fitted.
  if (found.line) s.summary.worst = s.summary.shapes.size() - 1;
  return s;
}

// Gets the header of a single search at the largest size, then puts the range in place of that
// size. If the size is not found in the text, the header stays as it was.
std::string walk_header(const slowest_options& options, const meter::meter& counter) {
  slowest_options largest = options;
  largest.n = options.sizes.high;
  std::string text = header(largest, counter);
  // The trailing space makes the whole number match: "n = 100 " is not found inside "n = 1000 ".
  const std::string size = "n = " + std::to_string(options.sizes.high) + " ";
  const std::size_t at = text.find(size);
  if (at != std::string::npos) {
    text.replace(at, size.size(), "n = " + instances::range_text(options.sizes) + " ");
  }
  return text;
}

std::string walk_text(const slowest_options& options, const walk_result& walked,
                      const walk_summary& summary, bool utf8) {
  // This return also keeps verdict away from a summary without series.
  if (walked.steps.empty()) return "";
  // The columns: n, every shape, found, and the start that the instance found descends from.
  std::vector<std::string> heads{"n"};
  for (const std::string& name : summary.view.shapes) heads.push_back(name);
  heads.push_back("found from");
  std::vector<std::vector<std::string>> rows;
  for (const walk_step& step : walked.steps) {
    std::vector<std::string> row{std::to_string(step.n)};
    for (const shape_cost& shape : step.shapes) {
      row.push_back(growth::cost_text(options.cost, shape.cost));
    }
    row.push_back(growth::cost_text(options.cost, step.best_cost));
    row.push_back(step.best_from);
    rows.push_back(std::move(row));
  }
  std::vector<std::size_t> widths(heads.size());
  for (std::size_t c = 0; c < heads.size(); ++c) {
    // Each column is its widest cell plus two: under "n", the sizes 8 and 1024 give max(3, 3, 6) =
    // 6, so "8" is followed by five spaces.
    widths[c] = heads[c].size() + 2;
    for (const std::vector<std::string>& row : rows) {
      if (c < row.size()) widths[c] = std::max(widths[c], row[c].size() + 2);
    }
  }
  const auto line_of = [&](const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      // The last cell is not padded, so no line ends in blanks.
      line += c + 1 == cells.size() ? cells[c] : padded(cells[c], widths[c]);
    }
    return line + "\n";
  };
  std::string text = "\n" + line_of(heads);
  for (const std::vector<std::string>& row : rows) text += line_of(row);

  text += "\ngrowth:";
  for (std::size_t i = 0; i < summary.view.shapes.size(); ++i) {
    text +=
        (i == 0 ? " " : ", ") + summary.view.shapes[i] + " " + growth_of(summary.summary.shapes[i]);
  }
  text += "\n" + verdict(summary);
  if (options.limit > 0) {
    text += growth::limit_line(summary.view, options.programs[0], summary.summary);
  }
  const walk_step& last = walked.steps.back();
  const std::string instance = last.best.text();
  checking::report_context context{nullptr, nullptr, options.trees, "", "", ""};
  context.lines = utf8 ? drawing::tree_lines::utf8 : drawing::tree_lines::ascii;
  text += "instance found at n = " + std::to_string(last.n) + ", " +
          checking::size_of(instance, options.trees) + ", from " + last.best_from + ":\n" +
          checking::shown(instance, options.trees) + checking::pictures(instance, context);
  return text;
}

}  // namespace slowest
