#pragma once
// Pictures of a tree instance's parent list: a text drawing with tree lines, for reports, and
// a Graphviz graph (.dot), for files. Both take any parent list whose entries lie in 1..n:
// vertex 1 is the root, and the vertices that it does not reach (the parent entries of some
// vertices may form cycles) are shown apart. Neither recurses, so a path of any length is
// drawn.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "tools/instances/instances.h"
#include "tools/process/child_process.h"

namespace drawing {

// The characters of the tree lines: box drawing, or plain ASCII.
enum class tree_lines { utf8, ascii };

// True when the character set of the user's locale (LC_CTYPE, from the environment) is UTF-8.
// The program's own locale is left as it was. Not thread-safe (it calls setlocale): call it
// before starting threads.
bool locale_is_utf8();

// The text drawing, one vertex a line, each line ending in a newline. Vertex 1 comes first;
// the children of a vertex follow it in increasing number, one level deeper, joined to it by
// "├── " and "└── " (the last child) below "│   " (ASCII: "|-- ", "`-- ", "|   "):
//   1
//   ├── 2
//   │   └── 4
//   └── 3
// The vertices that vertex 1 does not reach follow a line "not reached from vertex 1:". Each
// cycle is drawn once from its smallest vertex, with what hangs below its vertices; the edge
// that closes it ends on that vertex again, marked:
//   not reached from vertex 1:
//   5
//   └── 7
//       ├── 5 (back to 5: a cycle)
//       └── 8
std::string tree_drawing(const instances::parent_list& parents, tree_lines lines);

// The Graphviz graph ("digraph tree"): a node per vertex named by its number, an edge from each
// parent to each of its children, the edges of a parent in increasing number of the child (kept
// in that order from left to right), and the vertices that vertex 1 does not reach in a cluster
// of their own, "cluster_unreached", labelled "not reached from vertex 1". The same list always
// gives the same text. write_dot writes it piece by piece and stops once `out` has failed.
void write_dot(std::ostream& out, const instances::parent_list& parents);
std::string dot_text(const instances::parent_list& parents);

// The parent list of a tree instance text ("n K", then the parents of vertices 2..n; what follows
// is not read, as by the programs), or nothing when the text is not one, has a parent entry
// outside 1..n, or has more than `max_vertices` vertices.
std::optional<instances::parent_list> parents_of_text(std::string_view text,
                                                      long long max_vertices);

// What rendering a graph gave: the SVG text, or why there is none (one line, empty on success).
struct svg_rendering {
  std::string svg;
  std::string error;
  bool cancelled = false;  // the renderer was ended through its group (an interruption)
};

// The most SVG that a rendering may write: the renderer is stopped once it writes more.
inline constexpr std::size_t svg_bytes = std::size_t{1} << 26;

// Runs `dot_program` -Tsvg on the file `dot_file` as a child process (through run_child, with
// `timeout_seconds`, stopped once it writes more than svg_bytes, and, when `groups` is given,
// registered there under `tag`) and returns the SVG that it writes on standard output. A file
// whose name starts with '-' is passed as ./-..., so that it is not read as an option.
svg_rendering render_svg(const std::string& dot_program, const std::string& dot_file,
                         double timeout_seconds, process::child_groups* groups = nullptr,
                         long long tag = 0);

}  // namespace drawing
