/*
 * Turns a finished search into file contents (JSON, a gnuplot script, a Graphviz graph) and hands
 * each to checking::write_file, whose result is read as an errno value with 0 for success.
 * outputs_writable examines paths and drawing programs before any of that and creates nothing;
 * draw_plot and draw_dot look their program up again, because they run later. Problems reach the
 * caller in two ways: outputs_writable and write_output print a message and return false, while
 * draw_plot and draw_dot return the problem as text, empty on success. The drawing programs run as
 * children with a limit of 60 seconds, under the caller's child_groups.
 */
#include "tools/slowest/outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "tools/checking/check.h"
#include "tools/checking/corpus.h"
#include "tools/checking/output_paths.h"
#include "tools/drawing/tree_drawing.h"
#include "tools/text/quoted.h"

namespace slowest {
namespace {

// A JSON string: quotes, backslashes, control bytes and bytes above ASCII escaped (a byte above
// ASCII as the code point of the same number), so that any bytes give valid JSON.
std::string json_text(const std::string& bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    // Plain char may be signed, in which case byte 0xE9 would be negative and print as eight hex
    // digits instead of two.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
      out += escaped;
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Seventeen significant digits let a reader get back exactly the same double; 0.1 is written as
// 0.10000000000000001.
std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The folder of a path, for the check that a file can be made in it.
std::string folder_of(const std::string& path) {
  // "out.svg" gives ".", "a/out.svg" gives "a", and "/out.svg" gives "/", where the plain
  // substring would be empty.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// True when --dot names a picture for dot to draw rather than a graph.
bool drawn_by_dot(const std::string& path) {
  // The length test leaves a file named just ".svg" to the graph case.
  return path.size() > 4 && path.ends_with(".svg");
}

// The graph, in a file of a private folder under $TMPDIR for dot to read, and the picture that
// dot draws from it; the folder is removed after, so that nothing is left beside the picture.
drawing::svg_rendering render_graph(const std::string& dot, const std::string& graph,
                                    process::child_groups* groups) {
  // An empty TMPDIR counts as unset; otherwise the folder would be made in the root.
  const char* tmp = std::getenv("TMPDIR");
  std::string folder =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/slowest-XXXXXX";
  drawing::svg_rendering rendering;
  // mkdtemp replaces the X's inside the string itself, so from here on `folder` is the real name
  // of the new folder.
  if (mkdtemp(folder.data()) == nullptr) {
    rendering.error = std::string("cannot make a folder for the graph: ") + std::strerror(errno);
    return rendering;
  }
  const std::string file = folder + "/tree.dot";
  if (const int error = checking::write_file(file, graph); error != 0) {
    rendering.error = "cannot write " + file + ": " + std::strerror(error);
  } else {
    rendering = drawing::render_svg(dot, file, 60, groups);
  }
  // The file goes first because rmdir removes only an empty folder. Both run after a failed write
  // or rendering too, and their own results are ignored so that the error already recorded is the
  // one returned.
  std::remove(file.c_str());
  rmdir(folder.c_str());
  return rendering;
}

}  // namespace

bool outputs_writable(const slowest_options& options) {
  // Each path is paired with its option so that messages can name it; options not given stay in
  // the list as empty paths and are skipped in the loop below.
  const std::vector<std::pair<std::string, std::string>> outputs = {{"--save", options.save},
                                                                    {"--json", options.json},
                                                                    {"--plot", options.plot},
                                                                    {"--dot", options.dot}};
  if (!checking::paths_distinct(outputs, "slowest")) return false;
  // The programs that draw are looked for now, so that a search never ends without its picture.
  if (drawn_by_dot(options.dot) && process::find_in_path("dot").empty()) {
    std::fprintf(stderr, "slowest: --dot %s: dot (Graphviz) is not on the PATH\n",
                 options.dot.c_str());
    return false;
  }
  // Unlike --dot, which needs its program only for a .svg name, --plot needs gnuplot whatever the
  // file is called.
  if (!options.plot.empty() && process::find_in_path("gnuplot").empty()) {
    std::fprintf(stderr, "slowest: --plot %s: gnuplot is not on the PATH\n", options.plot.c_str());
    return false;
  }
  for (const auto& [option, path] : outputs) {
    if (path.empty()) continue;
    struct stat info {};
    int error = 0;
    // An existing path must be a regular file open to writing. A missing one is accepted when its
    // folder allows writing and searching, both of which making a file needs.
    if (stat(path.c_str(), &info) == 0) {
      if (!S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "slowest: %s %s: not a regular file\n", option.c_str(), path.c_str());
        return false;
      }
      if (access(path.c_str(), W_OK) != 0) error = errno;
    } else if (errno != ENOENT || access(folder_of(path).c_str(), W_OK | X_OK) != 0) {
      // errno belongs to whichever call failed last: stat's when it is not ENOENT, since access is
      // then not called, otherwise access's.
      error = errno;
    }
    if (error != 0) {
      std::fprintf(stderr, "slowest: %s: cannot write %s: %s\n", option.c_str(), path.c_str(),
                   std::strerror(error));
      return false;
    }
  }
  return true;
}

bool write_output(const std::string& path, const std::string& content) {
  const int error = checking::write_file(path, content);
  if (error == 0) return true;
  std::fprintf(stderr, "slowest: cannot write %s: %s\n", path.c_str(), std::strerror(error));
  return false;
}

std::string json_report(const slowest_options& options, const search_result& result,
                        const meter::meter& counter) {
  std::string text =
      "{\"cost\": " + json_text(std::string(meter::cost_names[static_cast<int>(options.cost)])) +
      ", \"counter\": " + json_text(counter_name(counter)) +
      ", \"n\": " + std::to_string(options.n) + ",\n \"shapes\": [";
  // The separator goes before every element but the first, so an empty list gives []. A shape
  // named star that costs 12 gives {"shape": "star", "cost": 12}.
  for (std::size_t i = 0; i < result.shapes.size(); ++i) {
    text += std::string(i == 0 ? "" : ", ") + "{\"shape\": " + json_text(result.shapes[i].name) +
            ", \"cost\": " + number(result.shapes[i].cost) + "}";
  }
  // "ratio" is null when there is no paired measurement, so a reader must accept either null or an
  // object there.
  text += "],\n \"found\": {\"cost\": " + number(result.best_cost) +
          ", \"by_search\": " + (result.found_by_search ? "true" : "false") +
          ", \"claimed\": " + (result.claimed ? "true" : "false") + ", \"ratio\": " +
          (result.ratio ? "{\"median\": " + number(result.ratio->ratio) +
                              ", \"low\": " + number(result.ratio->low) +
                              ", \"high\": " + number(result.ratio->high) +
                              ", \"pairs\": " + std::to_string(result.ratio->runs) + "}"
                        : std::string("null")) +
          ", \"instance\": " + json_text(result.best.text()) +
          "},\n \"evaluations\": " + std::to_string(result.evaluations) + ",\n \"history\": [";
  for (std::size_t i = 0; i < result.history.size(); ++i) {
    text += std::string(i == 0 ? "" : ", ") +
            "{\"evaluation\": " + std::to_string(result.history[i].evaluation) +
            ", \"cost\": " + number(result.history[i].cost) + "}";
  }
  return text + "]}\n";
}

std::string plot_script(const slowest_options& options, const search_result& result) {
  const std::string unit = options.cost == meter::cost::instructions ? "instructions"
                           : options.cost == meter::cost::memory     ? "peak KiB"
                                                                     : "seconds";
  // The script sets no output file, so gnuplot writes the SVG to its standard output, where
  // draw_plot collects it.
  std::string script =
      "set encoding utf8\n"
      "set terminal svg size 900,600 dynamic font \"sans,13\" background \"white\"\n"
      "set xlabel \"evaluations\"\n"
      "set ylabel \"best cost (" +
      unit +
      ")\"\n"
      "set key outside right\n"
      "set grid\n"
      "$search << EOD\n";
  for (const history_point& p : result.history) {
    script += std::to_string(p.evaluation) + " " + number(p.cost) + "\n";
  }
  // The last best cost is repeated at the final evaluation so that the line reaches the end of the
  // search: with a last gain to 7 at evaluation 40 of 2000, the block ends in "2000 7".
  script += std::to_string(result.evaluations) + " " + number(result.best_cost) + "\nEOD\n";
  script += "plot $search using 1:2 with steps lw 2 title \"search\"";
  for (const shape_cost& s : result.shapes) {
    std::string name;
    // A quote would end the title's string and a backslash would start an escape in it, so both
    // become spaces.
    for (const char c : s.name) name += c == '"' || c == '\\' ? ' ' : c;
    // A constant is plotted as a function, which draws a level line across the whole range.
    script += ", " + number(s.cost) + " with lines dt 2 title \"" + name + "\"";
  }
  return script + "\n";
}

std::string draw_plot(const slowest_options& options, const search_result& result,
                      process::child_groups* groups) {
  const std::string gnuplot = process::find_in_path("gnuplot");
  if (gnuplot.empty()) return "gnuplot is not on the PATH";
  process::child_input input;
  if (const int error = input.set(plot_script(options, result)); error != 0) {
    return std::string("cannot hold the plot's script: ") + std::strerror(error);
  }
  process::child_options run;
  run.stdin_fd = input.fd();
  run.timeout_seconds = 60;
  run.groups = groups;
  // 64 MiB; output that is not whole is refused below.
  run.stop_after_bytes = 1 << 26;
  const process::child_result r = process::run_child(gnuplot, run);
  if (!r.start_error.empty()) return "cannot run " + gnuplot + ": " + r.start_error;
  // Exit code 0 is not enough: anything on standard error, or a picture that is not whole, counts
  // as a failure too, and --plot is then left as it was.
  if (r.exit_code != 0 || !r.err.empty() || !r.out.whole()) {
    // Made only to tell how_it_ended which time limit applied to this run.
    checking::check_settings settings;
    settings.timeout = run.timeout_seconds;
    return gnuplot + " " + checking::how_it_ended(r, settings) +
           (r.err.empty() ? "" : ": " + text::quoted(r.err.kept, 200, r.err.size));
  }
  const int error = checking::write_file(options.plot, r.out.kept);
  return error == 0 ? "" : std::strerror(error);
}

std::string draw_dot(const slowest_options& options, const instances::parent_list& parents,
                     process::child_groups* groups) {
  const std::string graph = drawing::dot_text(parents);
  const std::string& path = options.dot;
  // Without a .svg name the graph text is itself the output, and Graphviz is not needed.
  if (!drawn_by_dot(path)) {
    const int error = checking::write_file(path, graph);
    return error == 0 ? "" : std::strerror(error);
  }
  const std::string dot = process::find_in_path("dot");
  if (dot.empty()) return "dot (Graphviz) is not on the PATH";
  const drawing::svg_rendering rendering = render_graph(dot, graph, groups);
  // Returning before the write leaves the --dot file untouched when rendering fails.
  if (!rendering.error.empty()) return rendering.error;
  const int error = checking::write_file(path, rendering.svg);
  return error == 0 ? "" : std::strerror(error);
}

}  // namespace slowest
