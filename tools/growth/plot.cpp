/*
 * Turns the summaries into a gnuplot script and runs gnuplot on it to get an SVG file. plot_script
 * only builds text: settings, then a named data block for each line drawn, then one plot command
 * that refers to the blocks. draw_plot feeds that text to gnuplot's standard input, holds the
 * picture in memory, and writes options.plot as its last step, once every check on the run has
 * passed.
 */
#include "tools/growth/plot.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "tools/checking/check.h"
#include "tools/checking/corpus.h"
#include "tools/growth/report.h"
#include "tools/text/quoted.h"

namespace growth {
namespace {

// A gnuplot string in double quotes.
std::string gnuplot_string(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Gnuplot reads backslash escapes inside double quotes, so a quote or backslash gets a
    // backslash before it. A raw newline would break the command, so it becomes a blank.
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c == '\n' ? ' ' : c;
  }
  return quoted + "\"";
}

// Colours that stay apart on white, one line after another.
constexpr const char* line_colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e",
                                        "#9467bd", "#8c564b", "#e377c2", "#17becf",
                                        "#bcbd22", "#7f7f7f", "#393b79", "#637939"};

}  // namespace

std::string plot_script(const growth_options& options,
                        const std::vector<program_summary>& summaries, double floor) {
  std::string script =
      "set encoding utf8\n"
      "set terminal svg size 900,640 dynamic font \"sans,13\" background \"white\"\n"
      "set logscale xy\n"
      "set format x \"%.0f\"\n"

      "set xlabel " +
      gnuplot_string(options.trees ? "n: vertices of the tree" : "n: bytes of the word") +
      "\n"
      "set ylabel " +
      gnuplot_string(std::string(options.cost == meter::cost::cpu      ? "CPU seconds"
                                 : options.cost == meter::cost::wall   ? "wall-clock seconds"
                                 : options.cost == meter::cost::memory ? "peak resident KiB"
                                                                       : "instructions") +
                     ", median of " + std::to_string(options.runs) +
                     (options.runs == 1 ? " run" : " runs")) +
      "\n"
      "set grid xtics ytics lc rgb \"#dddddd\" lt 1\n"
      "set key outside below left Left reverse noenhanced samplen 3\n";
  // Gathered apart from the script because gnuplot must have read every data block before the plot
  // command that names it.
  std::string plots;
  // Counts only the lines drawn, so a shape without samples uses up neither a block name nor a
  // colour.
  int block = 0;
  for (std::size_t p = 0; p < summaries.size(); ++p) {
    for (std::size_t s = 0; s < options.shapes.size(); ++s) {
      const shape_summary& shape = summaries[p].shapes[s];
      if (shape.samples.empty()) continue;
      const std::string name = "$points" + std::to_string(block++);
      script += name + " << EOD\n";
      for (const sample& at : shape.samples) {
        char line[64];
        std::snprintf(line, sizeof line, "%.0f %.6g\n", at.n, at.cost);
        script += line;
      }
      script += "EOD\n";
      std::string title = options.programs[p] + " on " + options.shapes[s];
      if (shape.line) title += " (" + growth_text(*shape.line) + ")";
      // The colour follows the line and starts over at the 13th. The mark follows the shape alone,
      // so a shape looks the same for every program: shapes 0 to 5 take marks 5 to 10, and shape 6
      // takes 5 again.
      plots += std::string(plots.empty() ? "plot " : ", \\\n  ") + name +
               // A colour for each line, and a mark for each shape.
               " using 1:2 with linespoints lw 2 lc rgb \"" +
               line_colours[static_cast<std::size_t>(block - 1) % std::size(line_colours)] +
               "\" pt " + std::to_string(s % 6 + 5) + " ps 0.8 title " + gnuplot_string(title);
    }
  }
  // With no point there is nothing to scale the axes by, so they get fixed ranges, with lower ends
  // above 0 as log axes require.
  if (plots.empty()) return script + "set xrange [1:10]\nset yrange [0.001:1]\nplot NaN notitle\n";
  const std::string at = formatted("%g", floor);
  // Both are set before the plot command, which draws what is set by then. On a log axis the
  // factor 1.15 lifts the label by the same distance at any floor: 0.02 puts it at 0.023. A
  // program's own higher floor is not drawn.
  return script + "set arrow from graph 0, first " + at + " to graph 1, first " + at +
         " nohead dt 2 lc rgb \"#888888\"\n" + "set label " +
         gnuplot_string("noise floor, " + cost_text(options.cost, floor)) +
         " at graph 0.01, first " + formatted("%g", floor * 1.15) + " textcolor rgb \"#666666\"\n" +
         plots + "\n";
}

std::string draw_plot(const growth_options& options, const std::vector<program_summary>& summaries,
                      double floor, process::child_groups* groups, bool& missing) {
  const std::string gnuplot = process::find_in_path("gnuplot");
  missing = gnuplot.empty();
  // The empty text also means success, so the caller has to look at `missing` to tell the two
  // apart.
  if (missing) return "";
  process::child_input input;
  if (const int error = input.set(plot_script(options, summaries, floor)); error != 0) {
    return std::string("cannot hold the plot's script: ") + std::strerror(error);
  }
  // The picture is taken whole and then written as --json is, so that the file is whole or
  // not touched at all.
  process::child_options run;
  run.stdin_fd = input.fd();
  run.timeout_seconds = 60;
  run.kept_bytes = plot_bytes;
  run.stop_after_bytes = plot_bytes;
  run.groups = groups;
  const process::child_result r = process::run_child(gnuplot, run);
  // Tested first, so that an interruption is not reported as a failure of gnuplot. The result is
  // empty although no file was written.
  if (r.cancelled) return "";
  if (!r.start_error.empty()) return "cannot run " + gnuplot + ": " + r.start_error;
  if (r.output_cut) return gnuplot + " printed more than " + std::to_string(plot_bytes) + " bytes";
  // Any output on standard error counts as a failure, even with exit status 0.
  if (r.exit_code != 0 || !r.err.empty()) {
    checking::check_settings settings;
    settings.timeout = run.timeout_seconds;
    return gnuplot + " " + checking::how_it_ended(r, settings) +
           (r.err.empty() ? "" : ": " + text::quoted(r.err.kept, 200, r.err.size));
  }
  if (const int error = checking::write_file(options.plot, r.out.kept); error != 0) {
    return std::strerror(error);
  }
  return "";
}

}  // namespace growth
