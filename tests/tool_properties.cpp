/*
 * Checks the shrinkers, the drawings and the readers of instances by working out again, in a plain
 * and slow way, what must hold of their results. The shrinking, drawing and parent list checks
 * return an empty string when all is well and otherwise the first problem met. A parent list keeps
 * the parent of vertex v at index v - 2, and vertex 1 has none. Printed trees and graphs are read
 * back by cutting pieces off the front of each line, then compared with the parents they came
 * from. The last function lends std::cin another buffer, so nothing else may read from it
 * meanwhile.
 */
#include "tests/tool_properties.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <vector>

#include "common/checked_reader.h"
#include "common/run_program.h"
#include "tools/generator/instance_check.h"

namespace testing_support {
namespace {

// Valid for v from 2 up, as vertex 1 has no entry; the walks below stop before asking for it or
// stay among vertices that never reach it.
int parent_of(const instances::parent_list& parents, int v) {
  return parents[static_cast<std::size_t>(v) - 2];
}

// Which vertices reach vertex 1 through their parents.
std::vector<bool> reached_set(const instances::parent_list& parents) {
  const int n = static_cast<int>(parents.size()) + 1;
  // Indexed by vertex number, so slot 0 belongs to no vertex and stays false; users of the result
  // skip it.
  std::vector<bool> reached(static_cast<std::size_t>(n) + 1, false);
  for (int v = 1; v <= n; ++v) {
    int u = v;
    // Reaching vertex 1 takes at most n - 1 steps, so the limit of n only cuts off walks caught in
    // a cycle.
    for (int steps = 0; u != 1 && steps < n; ++steps) u = parent_of(parents, u);
    reached[static_cast<std::size_t>(v)] = u == 1;
  }
  return reached;
}

std::string shown_tree(const instances::tree_instance& tree) {
  std::string text = instances::tree_text(tree.parents, tree.k);
  // Slashes for newlines keep the tree on one line within a message.
  std::replace(text.begin(), text.end(), '\n', '/');
  return "\"" + text + "\"";
}

// The lines are views into the text, which must outlive them. A closing newline starts no further
// line: "a\nb\n" gives a and b, while an empty line in the middle is kept.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Removes the prefix only when it is there. A failed try leaves the text as it was, so callers can
// test one piece after another.
bool take(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// A vertex number in 1..n at the front of `text`, taken off; 0 when there is none.
int take_vertex(std::string_view& text, int n) {
  std::size_t digits = 0;
  long long value = 0;
  // Ten digits are enough for any int and cannot overflow a long long. An eleventh stays in the
  // text, where the caller sees it as something unexpected.
  while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + (text[digits++] - '0');
  }
  // A leading zero is refused, and so is 0 itself, which leaves 0 free to mean that there is no
  // vertex. The text is not shortened in that case.
  if (digits == 0 || text[0] == '0' || value > n) return 0;
  text.remove_prefix(digits);
  return static_cast<int>(value);
}

}  // namespace

// Does no checking of its own, so it is meant for texts already known to be instances.
instances::tree_instance tree_of_text(const std::string& text) {
  std::istringstream in(text);
  instances::tree_instance tree;
  int n = 0;
  in >> n >> tree.k;
  // A single vertex has no parents. The test also keeps n - 1 from wrapping round to a huge size
  // when n is 0.
  tree.parents.resize(n > 1 ? static_cast<std::size_t>(n) - 1 : 0);
  for (int& p : tree.parents) in >> p;
  return tree;
}

bool all_reached(const instances::parent_list& parents) {
  const std::vector<bool> reached = reached_set(parents);
  // Slot 0 is false for every tree and has to be skipped.
  return std::all_of(reached.begin() + 1, reached.end(), [](bool r) { return r; });
}

int most_children(const instances::parent_list& parents) {
  // One slot for each of the n vertices and an unused slot 0. The vector is thus never empty, and
  // a lone vertex gives 0. The parents must already lie within 1..n.
  std::vector<int> children(parents.size() + 2, 0);
  for (const int p : parents) ++children[static_cast<std::size_t>(p)];
  return *std::max_element(children.begin(), children.end());
}

int longest_cycle(const instances::parent_list& parents) {
  const int n = static_cast<int>(parents.size()) + 1;
  const std::vector<bool> reached = reached_set(parents);
  int longest = 0;
  for (int v = 2; v <= n; ++v) {
    // A vertex that reaches vertex 1 is on no cycle and leads to none. If all of them do, the
    // result stays 0.
    if (reached[static_cast<std::size_t>(v)]) continue;
    int on_cycle = v;  // after n steps the walk is on its cycle
    for (int steps = 0; steps < n; ++steps) on_cycle = parent_of(parents, on_cycle);
    int length = 1;
    // Goes round once and counts. With parents 3 2 for vertices 2 and 3, the walk from 2 stands on
    // 3 after three steps, then passes 2 and is back, so the length is 2. A vertex that is its own
    // parent gives 1.
    for (int u = parent_of(parents, on_cycle); u != on_cycle; u = parent_of(parents, u)) ++length;
    longest = std::max(longest, length);
  }
  return longest;
}

std::string shrunk_tree_problem(const instances::tree_instance& input, instances::int_range k_range,
                                const tree_failure& failure, std::size_t batch,
                                instances::tree_instance* shrunk, std::size_t* tried) {
  std::size_t candidates = 0;
  // Answers the shrinker with the index of the first text that fails, or with nothing. Texts after
  // that one are not tried, so the count covers the candidates really tested and not the whole
  // batch.
  const shrinking::first_failing test =
      [&](const std::vector<std::string>& texts) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      ++candidates;
      if (failure.fails(tree_of_text(texts[i]))) return i;
    }
    return std::nullopt;
  };
  const instances::tree_instance result = shrinking::shrink_tree(input, k_range, test, batch);
  // Handed out before any check, so the caller has the result and the count even when a problem is
  // returned.
  if (shrunk != nullptr) *shrunk = result;
  if (tried != nullptr) *tried = candidates;
  const std::string about = " (" + shown_tree(input) + " shrunk to " + shown_tree(result) + ")";
  const int n = static_cast<int>(result.parents.size()) + 1;
  // Has to come first: the later checks use parents as indices.
  for (const int p : result.parents) {
    if (p < 1 || p > n) return "a parent is outside 1..n" + about;
  }
  if (result.k < k_range.low || result.k > k_range.high) return "K left its range" + about;
  // Asked only when the input was a tree; an input with cycles may keep them.
  if (all_reached(input.parents) && !all_reached(result.parents)) {
    return "a vertex no longer reaches vertex 1" + about;
  }
  if (result.parents.size() > input.parents.size()) return "the result is larger" + about;
  if (!failure.fails(result)) return "the result no longer fails" + about;
  // The checks below ask that no simpler instance fails, and they apply only to failures marked
  // invariant. For the others it is enough that the result is in bounds, no larger and still
  // failing.
  if (!failure.invariant) return "";
  for (int v = 2; v <= n; ++v) {
    if (failure.fails(shrinking::remove_vertices(result, v, 1))) {
      return "vertex " + std::to_string(v) + " could still be removed" + about;
    }
  }
  // Two vertices may be removable together although neither is alone.
  for (int u = 2; u <= n; ++u) {
    for (int w = u + 1; w <= n; ++w) {
      const bool related = result.parents[u - 2] == w || result.parents[w - 2] == u;
      // A parent and its child are tried at every size, other pairs only up to 8 vertices, where
      // there are at most 21 pairs.
      if (!related && n > 8) continue;
      std::vector<bool> removed(static_cast<std::size_t>(n) + 1, false);
      removed[static_cast<std::size_t>(u)] = removed[static_cast<std::size_t>(w)] = true;
      if (failure.fails(shrinking::remove_vertex_set(result, removed))) {
        return "vertices " + std::to_string(u) + " and " + std::to_string(w) +
               " could still be removed together" + about;
      }
    }
  }
  // The value of the range nearest to 0: 0 itself for -3..9, 2 for 2..5 and -2 for -7..-2.
  const long long simplest = std::clamp(0LL, k_range.low, k_range.high);
  if (result.k != simplest) {
    instances::tree_instance nearer = result;
    // One step is enough to show that K is not yet minimal; a jump straight to the simplest value
    // is not tried here.
    nearer.k += simplest > result.k ? 1 : -1;
    if (failure.fails(nearer))
      return "K could still step towards " + std::to_string(simplest) + about;
  }
  // Renumbering must change nothing, so the result already has the numbering that it would be
  // given.
  if (shrinking::renumber_from_root(result).parents != result.parents) {
    return "the result is not renumbered from the root" + about;
  }
  return "";
}

std::string shrunk_word_problem(const std::string& input, const std::string& alphabet,
                                const std::function<bool(const std::string&)>& fails,
                                std::size_t batch, std::string* shrunk) {
  const shrinking::first_failing test =
      [&](const std::vector<std::string>& texts) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The shrinker hands over texts with one closing byte after the word, which is cut off
      // because the failure is judged on the bare word.
      if (fails(texts[i].substr(0, texts[i].size() - 1))) return i;
    }
    return std::nullopt;
  };
  const std::string result = shrinking::shrink_word(input, alphabet, test, batch);
  if (shrunk != nullptr) *shrunk = result;
  const std::string about = " (\"" + input + "\" shrunk to \"" + result + "\")";
  if (result.find_first_not_of(alphabet) != std::string::npos) {
    return "a byte outside the alphabet" + about;
  }
  if (result.size() > input.size()) return "the result is longer" + about;
  if (!fails(result)) return "the result no longer fails" + about;
  // True for an alphabet of small letters only or of digits only. The check for simpler bytes is
  // skipped for the rest.
  const bool one_kind =
      std::all_of(alphabet.begin(), alphabet.end(), [](char c) { return c >= 'a' && c <= 'z'; }) ||
      std::all_of(alphabet.begin(), alphabet.end(), [](char c) { return c >= '0' && c <= '9'; });
  for (std::size_t i = 0; i < result.size(); ++i) {
    // Unlike for trees, only single removals are tried; two bytes that could go together are not
    // reported.
    if (fails(result.substr(0, i) + result.substr(i + 1))) {
      return "byte " + std::to_string(i) + " could still be removed" + about;
    }
    // The three simplest bytes of the alphabet are always tried in place of a byte; within one
    // kind the simplest come first.
    if (!one_kind) continue;
    // Stops at the first byte that is not smaller than the present one: with abc, a c is tried as
    // a and b, a b only as a, and an a is left alone.
    for (std::size_t r = 0; r < 3 && r < alphabet.size() && alphabet[r] < result[i]; ++r) {
      std::string other = result;
      other[i] = alphabet[r];
      if (fails(other)) return "byte " + std::to_string(i) + " could still be simpler" + about;
    }
  }
  return "";
}

// Reads the drawing line by line, rebuilds from the indents which vertex hangs from which, and
// compares that with the parents at the end.
std::string drawing_problem(const instances::parent_list& parents, drawing::tree_lines lines) {
  struct pieces_of {
    std::string_view child, last_child, through, after_last;
  };
  // Each piece stands for one level of depth. The first two come right before a vertex, the other
  // two fill the columns of its ancestors. The UTF-8 pieces take more bytes than columns, which
  // does no harm as whole pieces are compared.
  const pieces_of pieces =
      lines == drawing::tree_lines::utf8
          ? pieces_of{"\u251c\u2500\u2500 ", "\u2514\u2500\u2500 ", "\u2502   ", "    "}
          : pieces_of{"|-- ", "`-- ", "|   ", "    "};
  const int n = static_cast<int>(parents.size()) + 1;
  const std::string text = drawing::tree_drawing(parents, lines);
  if (text.empty() || text.back() != '\n') return "the drawing does not end in a newline";
  const std::vector<bool> reached = reached_set(parents);
  const bool any_unreached = std::find(reached.begin() + 1, reached.end(), false) != reached.end();
  std::vector<int> drawn_parent(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> times(static_cast<std::size_t>(n) + 1, 0);
  std::vector<std::vector<int>> drawn_children(static_cast<std::size_t>(n) + 1);
  std::vector<int> marked_last(static_cast<std::size_t>(n) + 1, 0);  // the child marked last
  std::vector<int> path;  // the vertex of each depth above the line
  bool unreached_part = false;
  int top = 0;              // of the cycle being drawn
  std::vector<int> closed;  // the cycles closed by a marked line
  std::vector<int> tops;    // in the order drawn
  const std::vector<std::string_view> all = lines_of(text);
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::string_view rest = all[i];
    const std::string where = " on line " + std::to_string(i + 1) + ": " + std::string(rest);
    if (rest == "not reached from vertex 1:") {
      // The part reached from vertex 1 comes first, so the heading cannot be the first line, and
      // it may appear once.
      if (unreached_part || i == 0) return "a second or early heading" + where;
      unreached_part = true;
      continue;
    }
    // Counts the ancestors' columns; the branch adds one more. A line such as "|   `-- 5" thus has
    // depth 2.
    std::size_t depth = 0;
    while (take(rest, pieces.through) || take(rest, pieces.after_last)) ++depth;
    bool last = false;
    // The second piece is tried only when the first does not match, so last stays false for an
    // ordinary child.
    if (take(rest, pieces.child) || (last = take(rest, pieces.last_child))) {
      ++depth;
    } else if (depth > 0) {
      return "an indent without a branch" + where;
    }
    const int v = take_vertex(rest, n);
    if (v == 0) return "no vertex" + where;
    // A cycle is drawn from its top downwards. The parent of the top then shows the top again as
    // its child, with this text after it in place of a subtree.
    const bool back = rest == " (back to " + std::to_string(top) + ": a cycle)";
    if (!rest.empty() && !(back && unreached_part && v == top && depth > 0)) {
      return "an unexpected text after the vertex" + where;
    }
    // A line may go at most one level below the vertex above it. Cutting the path to the depth
    // then leaves the parent of this line at its end.
    if (depth > path.size()) return "a line deeper than the one above allows" + where;
    path.resize(depth);
    if (depth == 0) {
      // The first line has to be vertex 1, and another vertex without a parent is allowed only
      // below the heading.
      if (i == 0 ? v != 1 : !unreached_part) return "vertex 1 is not the one top" + where;
      if (unreached_part && !tops.empty() && v < tops.back()) return "cycles out of order" + where;
      top = v;
      tops.push_back(v);
    } else {
      const int parent = path.back();
      drawn_children[static_cast<std::size_t>(parent)].push_back(v);
      if (last) marked_last[static_cast<std::size_t>(parent)] = v;
      if (drawn_parent[static_cast<std::size_t>(v)] != 0) return "a second parent" + where;
      drawn_parent[static_cast<std::size_t>(v)] = parent;
    }
    if (back) {
      closed.push_back(v);
      // The top was counted on its own line already. It also stays off the path, so nothing can be
      // drawn below the repeated vertex.
      continue;
    }
    ++times[static_cast<std::size_t>(v)];
    path.push_back(v);
  }
  // The heading must be there exactly when some vertex does not reach vertex 1.
  if (unreached_part != any_unreached) return "the heading of the unreached vertices is wrong";
  for (int v = 1; v <= n; ++v) {
    const std::string what = "vertex " + std::to_string(v);
    if (times[static_cast<std::size_t>(v)] != 1) {
      return what + " is drawn " + std::to_string(times[static_cast<std::size_t>(v)]) + " times";
    }
    if (v >= 2 && drawn_parent[static_cast<std::size_t>(v)] != parent_of(parents, v)) {
      return what + " is drawn below the wrong vertex";
    }
    const std::vector<int>& kids = drawn_children[static_cast<std::size_t>(v)];
    if (!std::is_sorted(kids.begin(), kids.end()))
      return "the children of " + what + " are out of order";
    // With the children in rising order the last one is the largest. A vertex without children
    // must have no mark, which is the 0.
    if (marked_last[static_cast<std::size_t>(v)] != (kids.empty() ? 0 : kids.back())) {
      return "the last child of " + what + " is not the one marked";
    }
  }
  // Each cycle once, from its smallest vertex, and closed once.
  tops.erase(tops.begin());
  if (tops != closed) return "the cycles drawn are not the cycles closed";
  for (const int t : tops) {
    // Comes back to t because t was drawn again below its own descendants, and those edges have
    // been found to match the parents.
    for (int u = parent_of(parents, t); u != t; u = parent_of(parents, u)) {
      if (u < t)
        return "the cycle of " + std::to_string(t) + " is not drawn from its smallest vertex";
    }
  }
  return "";
}

std::string dot_problem(const instances::parent_list& parents) {
  const int n = static_cast<int>(parents.size()) + 1;
  const std::string text = drawing::dot_text(parents);
  if (text.empty() || text.back() != '\n') return "the graph does not end in a newline";
  const std::vector<std::string_view> lines = lines_of(text);
  const std::vector<bool> reached = reached_set(parents);
  std::size_t at = 0;
  for (const std::string_view expected :
       {"digraph tree {", "  ordering=out;", "  node [shape=circle];", "  1;"}) {
    // Moves on with each line that matches, so the rest of the checks start right behind the head.
    if (at >= lines.size() || lines[at++] != expected) return "the head of the graph is wrong";
  }
  std::vector<bool> in_cluster(static_cast<std::size_t>(n) + 1, false);
  // The cluster may be left out; whether it was needed shows when its members are compared with
  // the reached vertices.
  if (at < lines.size() && lines[at] == "  subgraph cluster_unreached {") {
    if (at + 1 >= lines.size() || lines[at + 1] != "    label=\"not reached from vertex 1\";") {
      return "the cluster has no label";
    }
    for (at += 2; at < lines.size() && lines[at] != "  }"; ++at) {
      std::string_view rest = lines[at];
      const int v = take(rest, "    ") ? take_vertex(rest, n) : 0;
      if (v == 0 || rest != ";") return "a stray line in the cluster: " + std::string(lines[at]);
      if (in_cluster[static_cast<std::size_t>(v)]) return "a vertex twice in the cluster";
      in_cluster[static_cast<std::size_t>(v)] = true;
    }
    // Compares first and steps afterwards: reaching the end means that the closing brace never
    // came, otherwise the brace is passed over.
    if (at++ == lines.size()) return "the cluster is not closed";
  }
  for (int v = 1; v <= n; ++v) {
    // Each vertex must be either reached or in the cluster, so equal flags are wrong both ways.
    if (in_cluster[static_cast<std::size_t>(v)] == reached[static_cast<std::size_t>(v)]) {
      return "vertex " + std::to_string(v) + " is " +
             (reached[static_cast<std::size_t>(v)] ? "" : "not ") + "in the cluster";
    }
  }
  std::vector<int> heads(static_cast<std::size_t>(n) + 1, 0);
  std::pair<int, int> previous{0, 0};
  // Leaves the last line for the closing brace. Adding 1 on the left avoids subtracting from an
  // unsigned size.
  for (; at + 1 < lines.size(); ++at) {
    std::string_view rest = lines[at];
    const int from = take(rest, "  ") ? take_vertex(rest, n) : 0;
    const int to = from != 0 && take(rest, " -> ") ? take_vertex(rest, n) : 0;
    if (to == 0 || rest != ";") return "a stray line: " + std::string(lines[at]);
    if (to == 1 || parent_of(parents, to) != from) return "a wrong edge: " + std::string(lines[at]);
    // Edges must rise strictly by parent and then by child, which also rules out the same edge
    // twice. The starting pair 0, 0 lies below every edge.
    if (std::pair(from, to) <= previous) return "edges out of order: " + std::string(lines[at]);
    previous = {from, to};
    ++heads[static_cast<std::size_t>(to)];
  }
  // The count is compared first, so the line is read only when it exists.
  if (at + 1 != lines.size() || lines[at] != "}") return "the graph is not closed";
  for (int v = 2; v <= n; ++v) {
    // Each edge was found to start at the right parent, so one edge into each vertex from 2 up
    // means that the graph is complete.
    if (heads[static_cast<std::size_t>(v)] != 1) {
      return "vertex " + std::to_string(v) + " ends " +
             std::to_string(heads[static_cast<std::size_t>(v)]) + " edges";
    }
  }
  return "";
}

std::string parents_of_text_problem(std::string_view text, long long max_vertices) {
  const std::optional<instances::parent_list> parents =
      drawing::parents_of_text(text, max_vertices);
  std::string_view rest = text;
  long long n = 0;
  const bool small =
      instances::parse_decimal(instances::next_token(rest), n) == instances::decimal_status::ok &&
      n <= max_vertices;
  // A list is due exactly when the instance check finds no problem and n is within the limit. The
  // first token is parsed again here because the check does not tell n.
  const bool accepted = !generators::tree_instance_problem(text).has_value() && small;
  if (parents.has_value() != accepted) {
    return parents ? "a parent list of a text the programs refuse"
                   : "no parent list of a text the programs accept";
  }
  // Both sides are written with K = 0, so that only the parents are compared.
  if (parents && instances::tree_text(*parents, 0) !=
                     instances::tree_text(tree_of_text(std::string(text)).parents, 0)) {
    return "the parent list is not the text's";
  }
  return "";
}

std::optional<std::string> reader_problem(std::string_view text) {
  std::stringbuf buffer(std::string(text), std::ios::in);
  // The text takes the place of standard input, so the programs' own reading code runs here
  // unchanged. The old buffer is kept to be put back.
  std::streambuf* const kept = std::cin.rdbuf(&buffer);
  std::cin.clear();
  std::optional<std::string> problem;
  try {
    int n = 0;
    int k = 0;
    common::mcin(n, k);
    // Comes before the loop, so a bad n is reported as such and no parent is asked for.
    common::require_vertex_count(n);
    // The parents themselves are dropped: what counts is whether reading them raises a complaint.
    for (int v = 2; v <= n; ++v) common::read_parent(v, n);
  } catch (const common::input_error& e) {
    problem = e.what();
  }
  // The lent buffer is local, so std::cin must have its own back before the function returns.
  // Clearing the state then lets later reads start afresh.
  std::cin.rdbuf(kept);
  std::cin.clear();
  return problem;
}

}  // namespace testing_support
