#include "tools/drawing/tree_drawing.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "tools/text/text.h"

namespace drawing {
namespace {

// The parent list turned around: the children of every vertex, which vertices the root
// reaches, and where each cycle among the others starts.
struct children_of {
  int n = 1;
  std::vector<int> first;  // the children of v are child[first[v]] .. child[first[v + 1] - 1]
  std::vector<int> child;  // in increasing number for each parent
  std::vector<char> reached;
  std::vector<int> cycle_starts;  // the smallest vertex of each cycle, in increasing order

  explicit children_of(const instances::parent_list& parents)
      : n(static_cast<int>(parents.size()) + 1),
        first(n + 2, 0),
        child(parents.size()),
        reached(n + 1, 0) {
    auto parent = [&parents](int v) { return parents[v - 2]; };
    for (int v = 2; v <= n; ++v) ++first[parent(v) + 1];
    for (int v = 1; v <= n; ++v) first[v + 1] += first[v];
    std::vector<int> next(first.begin(), first.end() - 1);
    for (int v = 2; v <= n; ++v) child[next[parent(v)]++] = v;

    std::vector<int> stack{1};
    reached[1] = 1;
    while (!stack.empty()) {
      const int v = stack.back();
      stack.pop_back();
      for (int i = first[v]; i < first[v + 1]; ++i) {
        reached[child[i]] = 1;
        stack.push_back(child[i]);
      }
    }
    // The parents of a vertex that is not reached are not reached either, so following them
    // from it ends on a cycle. walk[v] is the vertex whose walk first came to v.
    std::vector<int> walk(n + 1, 0);
    for (int v = 2; v <= n; ++v) {
      if (reached[v] || walk[v] != 0) continue;
      int u = v;
      while (walk[u] == 0) {
        walk[u] = v;
        u = parent(u);
      }
      if (walk[u] != v) continue;  // came to a cycle found before
      int smallest = u;
      for (int w = parent(u); w != u; w = parent(w)) smallest = std::min(smallest, w);
      cycle_starts.push_back(smallest);
    }
    std::sort(cycle_starts.begin(), cycle_starts.end());
  }

  bool leaf(int v) const { return first[v] == first[v + 1]; }
};

struct line_pieces {
  std::string_view child;       // before a child that has a sibling after it
  std::string_view last_child;  // before the last child
  std::string_view through;     // below a child that has a sibling after it
  std::string_view after_last;  // below the last child
};

constexpr line_pieces utf8_pieces{"\u251c\u2500\u2500 ", "\u2514\u2500\u2500 ", "\u2502   ",
                                  "    "};
constexpr line_pieces ascii_pieces{"|-- ", "`-- ", "|   ", "    "};

// Appends the drawing of `top` and what hangs below it. On a cycle (`cycle`), the child that
// is `top` again is marked and not followed.
void draw_from(const children_of& tree, int top, bool cycle, const line_pieces& pieces,
               std::string& text) {
  struct frame {
    int vertex;
    int next;                  // the index of its next child in tree.child
    std::size_t indent_bytes;  // of the lines of its children
  };
  text += std::to_string(top) + "\n";
  std::vector<frame> stack{{top, tree.first[top], 0}};
  std::string indent;
  while (!stack.empty()) {
    frame& f = stack.back();
    if (f.next == tree.first[f.vertex + 1]) {
      stack.pop_back();
      if (!stack.empty()) indent.resize(stack.back().indent_bytes);
      continue;
    }
    const int c = tree.child[f.next++];
    const bool last = f.next == tree.first[f.vertex + 1];
    text += indent;
    text += last ? pieces.last_child : pieces.child;
    text += std::to_string(c);
    if (cycle && c == top) {
      text += " (back to " + std::to_string(top) + ": a cycle)\n";
      continue;
    }
    text += '\n';
    if (!tree.leaf(c)) {
      indent += last ? pieces.after_last : pieces.through;
      stack.push_back({c, tree.first[c], indent.size()});
    }
  }
}

const char* const unreached_label = "not reached from vertex 1";

}  // namespace

bool locale_is_utf8() {
  const char* current = setlocale(LC_CTYPE, nullptr);
  const std::string kept = current != nullptr ? current : "C";
  bool utf8 = false;
  if (setlocale(LC_CTYPE, "") != nullptr) {
    std::string codeset = nl_langinfo(CODESET);
    std::transform(codeset.begin(), codeset.end(), codeset.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    utf8 = codeset == "utf-8" || codeset == "utf8";
  }
  setlocale(LC_CTYPE, kept.c_str());
  return utf8;
}

std::string tree_drawing(const instances::parent_list& parents, tree_lines lines) {
  const children_of tree(parents);
  const line_pieces& pieces = lines == tree_lines::utf8 ? utf8_pieces : ascii_pieces;
  std::string text;
  draw_from(tree, 1, false, pieces, text);
  if (!tree.cycle_starts.empty()) text += std::string(unreached_label) + ":\n";
  for (const int start : tree.cycle_starts) draw_from(tree, start, true, pieces, text);
  return text;
}

void write_dot(std::ostream& out, const instances::parent_list& parents) {
  const children_of tree(parents);
  std::string chunk = "digraph tree {\n  ordering=out;\n  node [shape=circle];\n  1;\n";
  auto flush = [&out, &chunk](std::size_t at_least) {
    if (chunk.size() < at_least) return static_cast<bool>(out);
    out << chunk;
    chunk.clear();
    return static_cast<bool>(out);
  };
  if (!tree.cycle_starts.empty()) {
    chunk +=
        "  subgraph cluster_unreached {\n    label=\"" + std::string(unreached_label) + "\";\n";
    for (int v = 2; v <= tree.n; ++v) {
      if (tree.reached[v]) continue;
      chunk += "    " + std::to_string(v) + ";\n";
      if (!flush(1 << 16)) return;
    }
    chunk += "  }\n";
  }
  for (int v = 1; v <= tree.n; ++v) {
    for (int i = tree.first[v]; i < tree.first[v + 1]; ++i) {
      chunk += "  " + std::to_string(v) + " -> " + std::to_string(tree.child[i]) + ";\n";
      if (!flush(1 << 16)) return;
    }
  }
  chunk += "}\n";
  flush(0);
}

std::string dot_text(const instances::parent_list& parents) {
  std::ostringstream text;
  write_dot(text, parents);
  return text.str();
}

std::optional<instances::parent_list> parents_of_text(std::string_view text,
                                                      long long max_vertices) {
  // Reads the next whitespace-separated decimal integer in the signed 32-bit range, as the
  // programs read it; false at the end or on anything else.
  auto next = [&text](long long& value) {
    return instances::parse_decimal(instances::next_token(text), value) ==
               instances::decimal_status::ok &&
           value >= INT_MIN && value <= INT_MAX;
  };
  long long n = 0;
  long long k = 0;
  if (!next(n) || !next(k) || n < 1 || n > max_vertices) return std::nullopt;
  instances::parent_list parents(static_cast<std::size_t>(n - 1));
  for (int& p : parents) {
    long long entry = 0;
    if (!next(entry) || entry < 1 || entry > n) return std::nullopt;
    p = static_cast<int>(entry);
  }
  // What follows the last parent is not read, as the programs do not read it.
  return parents;
}

svg_rendering render_svg(const std::string& dot_program, const std::string& dot_file,
                         double timeout_seconds, process::child_groups* groups, long long tag) {
  process::child_options options;
  // A path that starts with '-' is passed as ./-..., which no program takes for an option.
  options.args = {"-Tsvg", dot_file.starts_with('-') ? "./" + dot_file : dot_file};
  options.timeout_seconds = timeout_seconds;
  options.groups = groups;
  options.tag = tag;
  options.kept_bytes = svg_bytes;
  options.stop_after_bytes = svg_bytes;
  process::child_result ended = process::run_child(dot_program, options);
  svg_rendering rendering;
  rendering.cancelled = ended.cancelled;
  if (!ended.start_error.empty()) {
    // "cannot start it: CAUSE", said once.
    const std::string cause = ended.start_error.substr(ended.start_error.find(": ") + 2);
    rendering.error = dot_program + " does not start: " + cause;
  } else if (ended.output_cut || !ended.out.whole()) {
    rendering.error =
        dot_program + " wrote more than " + std::to_string(svg_bytes) + " bytes and was stopped";
  } else if (ended.timed_out) {
    rendering.error = dot_program + " ran longer than " + text::seconds_text(timeout_seconds) +
                      " s and was killed";
  } else if (ended.cancelled) {
    rendering.error = dot_program + " was stopped";
  } else if (ended.signal != 0) {
    rendering.error = dot_program + " was killed by signal " + std::to_string(ended.signal);
  } else if (ended.exit_code == 0 && ended.out.empty()) {
    rendering.error = dot_program + " ended with exit status 0 but wrote no picture";
  } else if (ended.exit_code != 0) {
    std::string cause = ended.err.kept.substr(0, ended.err.kept.find('\n'));
    if (cause.size() > 200) cause.resize(200);
    rendering.error = dot_program + " ended with exit status " + std::to_string(ended.exit_code) +
                      (cause.empty() ? "" : ": " + cause);
  } else {
    rendering.svg = std::move(ended.out.kept);
  }
  return rendering;
}

}  // namespace drawing
