#pragma once
// What must hold of crosscheck's own parts on any input, written once for the tests that walk
// every small instance and for the fuzz targets: each check returns what is wrong, or an empty
// text when all is well.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tools/drawing/tree_drawing.h"
#include "tools/instances/instances.h"
#include "tools/shrinking/shrink.h"

namespace testing_support {

// The tree instance of a text that tree_text wrote.
instances::tree_instance tree_of_text(const std::string& text);

// Facts about a parent list whose entries are in 1..n.
bool all_reached(const instances::parent_list& parents);  // every vertex reaches vertex 1
int most_children(const instances::parent_list& parents);
int longest_cycle(const instances::parent_list& parents);  // 0 when there is none

// A failure that a shrinker is to keep; `invariant` when it does not depend on the vertex
// numbers, so that the result is also renumbered from the root.
struct tree_failure {
  std::function<bool(const instances::tree_instance&)> fails;
  bool invariant = true;
};

// Shrinks `input` (which must fail) with batches of `batch` and checks the result: a tree
// instance with n >= 1, parents in 1..n and K in `k_range`, with every vertex reached when the
// input had them all; it still fails and is no larger; for an invariant failure, no vertex, no
// vertex together with its parent or child, and in a tree of at most 8 vertices no two vertices
// can be removed, and K cannot step towards the simplest K of its range, without it passing, and
// it is renumbered from the root. `shrunk` receives the result and `tried` the candidates tested.
std::string shrunk_tree_problem(const instances::tree_instance& input, instances::int_range k_range,
                                const tree_failure& failure, std::size_t batch,
                                instances::tree_instance* shrunk = nullptr,
                                std::size_t* tried = nullptr);

// The same for words: the result is over `alphabet` (its bytes in increasing order) and no
// longer, still fails, and no byte can be removed without it passing; when the alphabet holds
// only small letters or only digits, no byte can be replaced by one of its three first bytes
// either.
std::string shrunk_word_problem(const std::string& input, const std::string& alphabet,
                                const std::function<bool(const std::string&)>& fails,
                                std::size_t batch, std::string* shrunk = nullptr);

// Reads the drawing back: every vertex on exactly one line of its own, below its parent, the
// children of a vertex in increasing number with the last one marked, the vertices that vertex
// 1 does not reach after their heading, each cycle drawn from its smallest vertex and closed by
// one marked line.
std::string drawing_problem(const instances::parent_list& parents, drawing::tree_lines lines);

// Reads the Graphviz graph back: vertex 1 declared, an edge from its parent to each other vertex,
// the edges in increasing order of parent and child, and the unreached vertices, each once, in
// their cluster.
std::string dot_problem(const instances::parent_list& parents);

// Whether the drawings read `text` as the programs do: a parent list exactly when the check of a
// generator's output accepts the text and its n is at most `max_vertices`, with the parents it
// holds.
std::string parents_of_text_problem(std::string_view text, long long max_vertices);

// What the tree programs' checked reader says is wrong with `text` (without the program name),
// or nothing when it reads a whole instance. It reads from the text in-process, as the programs
// read standard input: n and K, then the parents of vertices 2..n.
std::optional<std::string> reader_problem(std::string_view text);

}  // namespace testing_support
