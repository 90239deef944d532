// Pictures of tree instances: the text drawing in both sets of line characters, the Graphviz
// graph, its rendering by dot, and instance_gen writing a tree as a graph.

#include "tools/drawing/tree_drawing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/crosscheck_support.h"
#include "tests/process.h"
#include "tools/instances/instances.h"
#include "tools/process/child_process.h"
#include "tools/text/quoted.h"

namespace {

using testing_support::program_path;
using testing_support::temp_file;

// The drawing in ASCII lines, from the drawing in box-drawing lines.
std::string in_ascii(std::string drawing) {
  // A box-drawing piece and its ASCII piece both fill four columns but differ in bytes: each line
  // character takes three bytes in UTF-8, so "├── " is 10 bytes long and "|-- " is 4.
  const std::pair<std::string, std::string> pieces[] = {
      {"\u251c\u2500\u2500 ", "|-- "}, {"\u2514\u2500\u2500 ", "`-- "}, {"\u2502   ", "|   "}};
  for (const auto& [utf8, ascii] : pieces) {
    // The search resumes where the replacement was put. That ends, because no ASCII piece contains
    // a line character and so a replaced piece cannot match again.
    for (std::size_t at = drawing.find(utf8); at != std::string::npos;
         at = drawing.find(utf8, at)) {
      drawing.replace(at, utf8.size(), ascii);
    }
  }
  return drawing;
}

// Entry i of `parents` is the parent of vertex i + 2, so a list of k entries is a tree of k + 1
// vertices and the empty list is the single vertex 1.
struct drawing_case {
  const char* name;
  instances::parent_list parents;  // of vertices 2..n
  const char* drawing;             // with box-drawing lines
};

TEST(TreeDrawing, SmallTreesInBothLineSets) {
  // In the last case the entries {1, 4, 6, 3, 5, 4} put 3 below 4, 4 below 6, 6 below 5 and 5
  // below 3. The drawing starts at 3, the smallest of that cycle, goes down through 5, 6 and 4,
  // and names 3 once more where the cycle closes. Vertex 7, also below 4, follows as an ordinary
  // child.
  const drawing_case cases[] = {
      {"one vertex", {}, "1\n"},
      {"a path", {1, 2, 3}, "1\n└── 2\n    └── 3\n        └── 4\n"},
      {"a star", {1, 1, 1}, "1\n├── 2\n├── 3\n└── 4\n"},
      {"lines continue past a subtree",
       {1, 1, 2, 2, 3},
       "1\n"
       "├── 2\n"
       "│   ├── 4\n"
       "│   └── 5\n"
       "└── 3\n"
       "    └── 6\n"},
      {"children given out of their order",
       {5, 1, 1, 1, 3},
       "1\n"
       "├── 3\n"
       "│   └── 6\n"
       "├── 4\n"
       "└── 5\n"
       "    └── 2\n"},
      {"a cycle below the root",
       {1, 4, 3, 4},
       "1\n"
       "└── 2\n"
       "not reached from vertex 1:\n"
       "3\n"
       "└── 4\n"
       "    ├── 3 (back to 3: a cycle)\n"
       "    └── 5\n"},
      {"a vertex below a vertex that is its own parent, and a cycle of three",
       {2, 2, 6, 1, 7, 4},
       "1\n"
       "└── 5\n"
       "not reached from vertex 1:\n"
       "2\n"
       "├── 2 (back to 2: a cycle)\n"
       "└── 3\n"
       "4\n"
       "└── 7\n"
       "    └── 6\n"
       "        └── 4 (back to 4: a cycle)\n"},
      {"a subtree below a cycle vertex, the cycle drawn from its smallest vertex",
       {1, 4, 6, 3, 5, 4},
       "1\n"
       "└── 2\n"
       "not reached from vertex 1:\n"
       "3\n"
       "└── 5\n"
       "    └── 6\n"
       "        └── 4\n"
       "            ├── 3 (back to 3: a cycle)\n"
       "            └── 7\n"},
  };
  for (const drawing_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(drawing::tree_drawing(c.parents, drawing::tree_lines::utf8), c.drawing);
    // The expected ASCII drawing is derived from the box-drawing one, so a case states its tree
    // only once.
    EXPECT_EQ(drawing::tree_drawing(c.parents, drawing::tree_lines::ascii), in_ascii(c.drawing));
  }
  // One ASCII drawing is written out in full, so that the ASCII pieces are also checked without
  // the help of in_ascii.
  EXPECT_EQ(drawing::tree_drawing({1, 1, 2}, drawing::tree_lines::ascii),
            "1\n|-- 2\n|   `-- 4\n`-- 3\n");
}

// On any parent list, every vertex is drawn once, and once more for each cycle: the vertex
// that closes it.
TEST(TreeDrawing, EveryParentListIsDrawnWhole) {
  // The fixed seed gives the same 300 lists in each run, so a failure can be repeated.
  std::mt19937_64 rng(3);
  for (int round = 0; round < 300; ++round) {
    const int n = static_cast<int>(instances::uniform(rng, 1, 40));
    const auto parents = instances::make_tree(instances::tree_shape::arbitrary, n, rng);
    const std::string drawing = drawing::tree_drawing(parents, drawing::tree_lines::ascii);
    // Indexed by vertex number; entry 0 stays unused.
    std::vector<int> seen(n + 1, 0);
    int cycles = 0;
    bool unreached_line = false;
    std::istringstream lines(drawing);
    for (std::string line; std::getline(lines, line);) {
      // This heading has to be recognised before the search for digits below: it contains a 1 and
      // would otherwise count as another line for vertex 1.
      if (line == "not reached from vertex 1:") {
        EXPECT_FALSE(unreached_line);
        unreached_line = true;
        continue;
      }
      // ASCII line pieces hold no digits, so the first digit starts the vertex number. stoi stops
      // at the first character that is not a digit: "`-- 3 (back to 3: a cycle)" gives 3.
      const std::size_t digits = line.find_first_of("0123456789");
      ASSERT_NE(digits, std::string::npos) << drawing;
      const int v = std::stoi(line.substr(digits));
      // This must stop the test rather than only record a failure, as v is used as an index into
      // `seen` next.
      ASSERT_TRUE(v >= 1 && v <= n) << drawing;
      // A line that closes a cycle repeats a vertex that has its own line already, so it is
      // counted apart from `seen`. It may appear only below the heading: vertex 1 has no parent
      // entry, so going up from a vertex the root reaches ends at 1 and never runs in a circle.
      if (line.find(": a cycle)") != std::string::npos) {
        EXPECT_TRUE(unreached_line);
        ++cycles;
      } else {
        ++seen[v];
      }
    }
    for (int v = 1; v <= n; ++v) EXPECT_EQ(seen[v], 1) << "vertex " << v << " in\n" << drawing;
    // The heading and the cycles come together. A vertex that the root does not reach has a chain
    // of parents that never arrives at 1, and in a finite list such a chain must enter a cycle.
    EXPECT_EQ(unreached_line, cycles > 0) << drawing;
  }
}

// The character set comes from the environment; the program's own locale stays as it was.
TEST(TreeDrawing, LocaleCharacterSet) {
  // A null locale only asks for the current one. The answer is copied into a string because a
  // later setlocale call may overwrite the buffer it points to.
  const std::string before = setlocale(LC_CTYPE, nullptr);
  const struct {
    const char* lc_all;
    bool utf8;
  } cases[] = {{"C.UTF-8", true}, {"C", false}, {"POSIX", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lc_all);
    // LC_ALL takes precedence over LC_CTYPE and LANG, so the result does not depend on how those
    // are set where the test runs.
    setenv("LC_ALL", c.lc_all, 1);
    EXPECT_EQ(drawing::locale_is_utf8(), c.utf8);
    EXPECT_EQ(setlocale(LC_CTYPE, nullptr), before);
  }
  unsetenv("LC_ALL");
}

TEST(TreeGraph, SmallTreeAndCluster) {
  // Vertex 2 is below 3, while 3 and 4 are below 1. The edges are expected by parent number and
  // then by child number, which with ordering=out makes dot place children from left to right in
  // that order.
  EXPECT_EQ(drawing::dot_text({3, 1, 1}),
            "digraph tree {\n"
            "  ordering=out;\n"
            "  node [shape=circle];\n"
            "  1;\n"
            "  1 -> 3;\n"
            "  1 -> 4;\n"
            "  3 -> 2;\n"
            "}\n");
  // Only vertices 3, 4 and 5 are listed in the cluster, since 3 and 4 are each other's parents and
  // 5 hangs below 4. The edges stay outside the cluster, in the same order as in a plain tree.
  EXPECT_EQ(drawing::dot_text({1, 4, 3, 4}),
            "digraph tree {\n"
            "  ordering=out;\n"
            "  node [shape=circle];\n"
            "  1;\n"
            "  subgraph cluster_unreached {\n"
            "    label=\"not reached from vertex 1\";\n"
            "    3;\n"
            "    4;\n"
            "    5;\n"
            "  }\n"
            "  1 -> 2;\n"
            "  3 -> 4;\n"
            "  4 -> 3;\n"
            "  4 -> 5;\n"
            "}\n");
}

// A path as long as a large instance and one long cycle: nothing recurses.
TEST(TreeGraph, LongPathsAndCycles) {
  // 2^20 is 1048576, the vertex that the last edge expected below ends in.
  const int n = 1 << 20;
  instances::parent_list path(n - 1);
  // Vertex v has its parent at index v - 2, since the list starts with vertex 2.
  for (int v = 2; v <= n; ++v) path[v - 2] = v - 1;
  const std::string graph = drawing::dot_text(path);
  // The closing brace right after the edge shows that the edge to the deepest vertex is the last
  // one written.
  EXPECT_NE(graph.find("  1048575 -> 1048576;\n}\n"), std::string::npos);
  path[0] = n;  // 2 below n: the whole path but the root is one cycle
  // Now 2 is below n, 3 below 2 and so on up to n, which leaves vertex 1 alone and all the others
  // in the cluster.
  EXPECT_NE(drawing::dot_text(path).find("cluster_unreached"), std::string::npos);
}

TEST(TreeGraph, DotRendersEveryVertex) {
  const std::string dot = process::find_in_path("dot");
  if (dot.empty()) GTEST_SKIP() << "dot (Graphviz) is not on the PATH";
  // Vertices 2, 6 and 7 hang from the root, while 3 and 4 form a cycle with 5 below it, so one
  // picture covers both the tree and the cluster.
  const instances::parent_list parents = {1, 4, 3, 4, 1, 6};
  const temp_file graph(drawing::dot_text(parents));
  const drawing::svg_rendering rendering = drawing::render_svg(dot, graph.path(), 60);
  ASSERT_EQ(rendering.error, "");
  EXPECT_NE(rendering.svg.find("<svg"), std::string::npos);
  EXPECT_NE(rendering.svg.find(">not reached from vertex 1</text>"), std::string::npos);
  for (std::size_t v = 1; v <= parents.size() + 1; ++v) {
    // The ">" before the number makes the match a whole label: the cluster's own label also ends
    // in "1</text>", but with a space before the 1.
    EXPECT_NE(rendering.svg.find(">" + std::to_string(v) + "</text>"), std::string::npos)
        << "vertex " << v;
  }
  // A graph that dot cannot read is reported on one line.
  const temp_file broken("digraph {");
  const drawing::svg_rendering failed = drawing::render_svg(dot, broken.path(), 60);
  EXPECT_EQ(failed.svg, "");
  // rfind from position 0 tests for a prefix only. The status number itself is left open, as it is
  // dot's choice.
  EXPECT_EQ(failed.error.rfind(dot + " ended with exit status ", 0), 0u) << failed.error;
  EXPECT_EQ(failed.error.find('\n'), std::string::npos) << failed.error;
}

struct renderer_case {
  const char* name;
  std::string body;      // of the stand-in for dot, or empty for a file that cannot start
  std::string dot_file;  // the file given to it
  double timeout;
  std::string svg;    // what the rendering gives
  std::string error;  // after the renderer's path, or empty
};

// What stand-ins for dot make of a graph: each failure on one line that names the renderer once
// and any limit with its value; a file named like an option reaches it as ./-...
TEST(TreeGraph, RenderersThatFailAreNamedOnOneLine) {
  // The bound of 67108864 bytes is 64 MiB. The endless writer gets a time limit of 600 s, far
  // above the 60 s the test allows, so only the bound on the output can end it in time. The
  // scripts use exec so that the command takes the place of the shell and no child is left running
  // when the process is killed.
  const renderer_case cases[] = {
      {"writes nothing", "exit 0\n", "g.dot", 60, "",
       " ended with exit status 0 but wrote no picture"},
      {"writes without end, stopped at the bound long before the time limit", "exec yes\n", "g.dot",
       600, "", " wrote more than 67108864 bytes and was stopped"},
      {"runs too long", "exec sleep 30\n", "g.dot", 0.2, "",
       " ran longer than 0.2 s and was killed"},
      {"cannot start", "", "g.dot", 60, "", " does not start: Exec format error"},
      {"a file named like an option",
       "case \"$2\" in -*) echo \"unknown option $2\" >&2; exit 1;; esac\necho \"<svg>$2</svg>\"\n",
       "-kept/g.dot", 60, "<svg>./-kept/g.dot</svg>\n", ""},
  };
  for (const renderer_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a "#!" line the file is no program the kernel can start, which gives "Exec format
    // error".
    const temp_file renderer(c.body.empty() ? "no interpreter line\n" : "#!/bin/sh\n" + c.body);
    // The file has to be executable even in the case that cannot start, or the failure would be a
    // refused permission instead of the format error expected.
    chmod(renderer.path().c_str(), 0755);
    const auto start = std::chrono::steady_clock::now();
    const drawing::svg_rendering rendering =
        drawing::render_svg(renderer.path(), c.dot_file, c.timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(rendering.svg, c.svg);
    // A rendering that succeeds has an empty error, without the renderer's path in front.
    EXPECT_EQ(rendering.error, c.error.empty() ? "" : renderer.path() + c.error);
  }
}

TEST(TreeDrawing, ParentListsOfInstanceTexts) {
  // The second argument is the largest n accepted. A single vertex has no parent entries, which
  // gives an empty list and not nullopt.
  EXPECT_EQ(drawing::parents_of_text("1 3\n\n", 64), instances::parent_list{});
  // K is read past whatever its value, and a vertex may be its own parent, as 4 is here.
  EXPECT_EQ(drawing::parents_of_text("4 -2\n3 1 4\n", 4), (instances::parent_list{3, 1, 4}));
  // What follows the last parent is not read, by the programs either (a generator may print it).
  EXPECT_EQ(drawing::parents_of_text("3 3\n1 1 1\n", 4), (instances::parent_list{1, 1}));
  EXPECT_EQ(drawing::parents_of_text("3 3\n1 2\nnext 7 x\n", 4), (instances::parent_list{1, 2}));
  // In turn: no n, n below 1, a parent missing, a parent above n, a parent below 1, n above the
  // limit of 4, and a parent that is not an integer.
  for (const char* text : {"", "0 3\n\n", "4 3\n1 1\n", "4 3\n1 1 5\n", "3 3\n1 0\n",
                           "5 3\n1 1 1 1\n", "3 3\n1 x\n"}) {
    EXPECT_EQ(drawing::parents_of_text(text, 4), std::nullopt) << text;
  }
}

TEST(InstanceGen, WritesTheTreeAsAGraph) {
  for (const char* shape : {"random", "relabelled", "arbitrary"}) {
    for (const char* seed : {"1", "2", "3"}) {
      SCOPED_TRACE(std::string(shape) + " seed " + seed);
      // The three runs below share these arguments, seed included, so they generate the same tree
      // and differ only in how it is written.
      const std::vector<std::string> args = {"--seed", seed,  "tree", "--shape",
                                             shape,    "--n", "1..30"};
      const auto text = testing_support::run_path(program_path("instance_gen"), args);
      std::vector<std::string> as_text = args;
      as_text.insert(as_text.end(), {"--format", "text"});
      // Text is the default format: naming it changes nothing in the output.
      EXPECT_EQ(testing_support::run_path(program_path("instance_gen"), as_text).out, text.out);
      std::vector<std::string> as_dot = args;
      as_dot.insert(as_dot.end(), {"--format", "dot"});
      const auto graph = testing_support::run_path(program_path("instance_gen"), as_dot);
      EXPECT_EQ(graph.exit_code, 0);
      EXPECT_EQ(graph.err, "");
      // The limit is the upper end of the --n range, so no generated tree is refused.
      const auto parents = drawing::parents_of_text(text.out, 30);
      ASSERT_TRUE(parents.has_value()) << text.out;
      EXPECT_EQ(graph.out, drawing::dot_text(*parents));
    }
  }
}

TEST(InstanceGen, FormatIsATreeOption) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"tree", "--format", "svg"}, "instance_gen: --format: svg not in {text,dot}\n"},
      {{"word", "--format", "dot"},
       "instance_gen: the following arguments were not expected: dot --format\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto result = testing_support::run_path(program_path("instance_gen"), c.args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
  }
}

#ifndef SANITIZE_BUILD  // (the address sanitizer's shadow memory does not fit under a limit)
// A graph holds its tree: one whose largest tree cannot be held is refused up front, with the
// figures, rather than ended by the kernel; the text format takes no memory per vertex.
TEST(InstanceGen, GraphTooLargeToHold) {
  // The limit of 131072 KiB set below is 134217728 bytes, shown as 0.1 GB. The expected figures
  // come to 24 bytes a vertex: 100000000 vertices take 2.4 GB, and 1073741824 take about 25.8 GB.
  // For a range the upper end decides, whatever size would have been drawn.
  const struct {
    const char* n;
    const char* format;
    int status;
    std::string err;
  } cases[] = {
      {"100000000", "dot", 2,
       "instance_gen: --n 100000000: the graph takes 2.4 GB of memory, more than the "
       "address-space limit's 0.1 GB allows (--format text takes none)\n"},
      {"1..1073741824", "dot", 2,
       "instance_gen: --n 1..1073741824: the graph takes 25.8 GB of memory, more than the "
       "address-space limit's 0.1 GB allows (--format text takes none)\n"},
      {"1000000", "text", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    // The words after the script become $0, $1 and $2, which spares quoting them. ulimit holds for
    // the shell and for what it execs, so the test process itself stays unlimited. The tree goes
    // to /dev/null, as only the status and the error text are compared.
    const auto result = testing_support::run_path(
        "/bin/sh",
        {"-c", "ulimit -v 131072; exec \"$0\" tree --n \"$1\" --format \"$2\" > /dev/null",
         program_path("instance_gen"), c.n, c.format});
    EXPECT_EQ(result.exit_code, c.status);
    EXPECT_EQ(result.err, c.err);
  }
}
#endif

// Runs crosscheck with the options all these tests share put before `args`. The seed of 5 is what
// appears as "seed5" in the names of the corpus files further down.
testing_support::process_result run_crosscheck(std::vector<std::string> args) {
  const std::vector<std::string> common = {"--runs", "50", "--seed", "5", "--quiet"};
  args.insert(args.begin(), common.begin(), common.end());
  return testing_support::run_path(program_path("crosscheck"), args);
}

// The planted wrong cherry counter fails on every tree; it shrinks to a root with two children.
const std::vector<std::string> wrong_cherries = {
    "--family", "tree", "--shape", "any", "--programs", "tree_count_pairs,wrong_answer"};

// The report without its drawings: each runs from "drawing:" to the next report, the line on
// the trees of fewer vertices or the end.
std::string without_drawings(std::string report) {
  // Each pass erases at least the word "drawing:", and the search goes on from the same place,
  // where the text after the drawing has moved up.
  for (std::size_t at = report.find("drawing:\n"); at != std::string::npos;
       at = report.find("drawing:\n", at)) {
    // npos is the largest value of its type, so min picks whichever line comes first, and gives
    // npos only when neither follows.
    const std::size_t next = std::min(report.find("\ninstance shrunk from ", at),
                                      report.find("\nno tree of fewer vertices ", at));
    // `next` is at the line break that ends the drawing, and the + 1 takes it along: with `at` 10
    // and `next` 25, the 16 characters 10 to 25 go, and the following line starts at 10.
    report.erase(at, next == std::string::npos ? std::string::npos : next + 1 - at);
  }
  return report;
}

// One run of crosscheck: the locale and options it gets, and how many drawings its report then
// holds.
struct report_drawing_case {
  const char* locale;  // LC_ALL
  const char* n;       // --n
  bool no_draw;
  std::size_t drawings;  // 2: as generated and shrunk; 1: shrunk only
  const char* shrunk;    // the end of the report
};

TEST(CrosscheckReport, SmallTreesAreDrawnInTheLocalesLines) {
  // The shrunk tree, a root with two children, has 2 sets of disjoint cherries: the empty one and
  // the one cherry. The 1 printed here is therefore wrong. Trees of 1 or 2 vertices hold no cherry
  // and have the answer 1, so none of them fails.
  const char* const tail = "wrong_answer: exit status 0\n  standard output: \"1\\n\"\n";
  // Trees of 20 to 60 vertices are drawn as generated and as shrunk. From 65 vertices on the
  // generated tree gets no drawing, but the shrunk one has 3 vertices and still does.
  const report_drawing_case cases[] = {
      {"C.UTF-8", "20..60", false, 2, "drawing:\n1\n├── 2\n└── 3\n"},
      {"C", "20..60", false, 2, "drawing:\n1\n|-- 2\n`-- 3\n"},
      {"C.UTF-8", "65..90", false, 1, "drawing:\n1\n├── 2\n└── 3\n"},
      {"C.UTF-8", "20..60", true, 0, ""},
  };
  // Filled by the first case with 20 to 60 vertices; the later ones of that size, in other line
  // characters or with --no-draw, have to match it.
  std::optional<std::string> undrawn;
  for (const report_drawing_case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " --n " + c.n + (c.no_draw ? " --no-draw" : ""));
    const testing_support::scoped_environment locale("LC_ALL", c.locale);
    std::vector<std::string> args = wrong_cherries;
    args.insert(args.end(), {"--n", c.n});
    if (c.no_draw) args.push_back("--no-draw");
    const auto result = run_crosscheck(args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(testing_support::count_of(result.out, "drawing:\n"), c.drawings) << result.out;
    const std::string end =
        std::string(tail) + c.shrunk +
        "no tree of fewer vertices fails (every labelled tree of 1..2 vertices tried)\n";
    // Stops the test before the subtraction below could wrap around on a report shorter than
    // `end`.
    ASSERT_GE(result.out.size(), end.size());
    EXPECT_EQ(result.out.substr(result.out.size() - end.size()), end) << result.out;
    // Nothing else in the report changes.
    if (std::string(c.n) == "20..60") {
      if (!undrawn) undrawn = without_drawings(result.out);
      EXPECT_EQ(without_drawings(result.out), *undrawn);
    }
  }
}

// A word with bytes that are not printable is also shown in hexadecimal below the report: 16
// bytes a line, in two groups of 8; a printable word is not.
TEST(CrosscheckReport, WordsWithUnprintableBytesAlsoInHex) {
  for (const char* alphabet : {"bytes", "letters"}) {
    SCOPED_TRACE(alphabet);
    const temp_file saved;
    const auto result =
        run_crosscheck({"--family", "word", "--alphabet", alphabet, "--length", "20", "--no-shrink",
                        "--save", saved.path(), "--programs", "preorder_greedy,wrong_answer"});
    EXPECT_EQ(result.exit_code, 1);
    // The saved file may go on after the word, so only the 20 bytes asked for with --length are
    // taken.
    const std::string word = saved.read().substr(0, 20);
    const std::size_t hex = result.out.find("\nhex: ");
    if (std::string(alphabet) == "letters") {
      EXPECT_EQ(hex, std::string::npos) << result.out;
      continue;
    }
    ASSERT_NE(hex, std::string::npos) << result.out;
    // Right after what wrong_answer printed, the word itself, and last.
    const std::string before = "  standard output: " + text::quoted(word + "\n");
    // `hex` is the position of the line break before "hex: ". The last occurrence of `before` has
    // to end exactly there, so nothing stands between the two.
    EXPECT_EQ(result.out.rfind(before, hex), hex - before.size()) << result.out;
    std::istringstream lines(result.out.substr(hex + 1));
    std::string first;
    std::string second;
    std::string rest;
    std::getline(lines, first);
    std::getline(lines, second);
    // 20 bytes at 16 a line fill one line and leave 4 for a second; a third line would be output
    // after the dump.
    EXPECT_FALSE(std::getline(lines, rest)) << result.out;
    // The label "hex:" takes 4 characters, each byte a space and two digits, and the gap between
    // the two groups one more space: 4 + 48 + 1 = 53.
    ASSERT_EQ(first.size(), 4 + 16 * 3 + 1) << first;
    EXPECT_EQ(first.substr(0, 5), "hex: ");
    // After the label and 8 bytes, at position 28, come the extra space of the gap and the space
    // that belongs to the ninth byte.
    EXPECT_EQ(first.substr(4 + 8 * 3, 2), "  ") << first;
    ASSERT_EQ(second.size(), 4 + 4 * 3) << second;
    EXPECT_EQ(second.substr(0, 5), "     ");
    // The label is cut off because its letters would stop the extraction of numbers. The second
    // line begins with spaces, so the two can be joined without a separator.
    std::istringstream bytes(first.substr(4) + second);
    std::string read_back;
    // Reading into an unsigned int takes two digits as one number; reading into a char would take
    // single characters.
    for (unsigned int byte = 0; bytes >> std::hex >> byte;) read_back += static_cast<char>(byte);
    EXPECT_EQ(read_back, word);
  }
}

// The kept tree instances of up to 2,000 vertices get their graph beside them, and its SVG when
// dot is on the PATH; without dot, crosscheck says so once and goes on.
TEST(CrosscheckCorpus, TreesKeepTheirGraphs) {
  const std::string dot = process::find_in_path("dot");
  struct corpus_case {
    const char* name;
    const char* n;
    std::optional<std::string> path;  // PATH for crosscheck
    std::vector<std::string> files;
    const char* note;
  };
  // HASH stands for the part of a name that depends on the content. In the last case the generated
  // tree has more than 2,000 vertices and no .dot file, while the shrunk one, being small, has its
  // own.
  const corpus_case cases[] = {
      {"dot on the PATH",
       "20..60",
       std::nullopt,
       {"tree-seed5-HASH-run1-shrunk.dot", "tree-seed5-HASH-run1-shrunk.in",
        "tree-seed5-HASH-run1-shrunk.svg", "tree-seed5-HASH-run1-shrunk.txt",
        "tree-seed5-HASH-run1.dot", "tree-seed5-HASH-run1.in", "tree-seed5-HASH-run1.svg",
        "tree-seed5-HASH-run1.txt"},
       ""},
      {"no dot",
       "20..60",
       "/nonexistent",
       {"tree-seed5-HASH-run1-shrunk.dot", "tree-seed5-HASH-run1-shrunk.in",
        "tree-seed5-HASH-run1-shrunk.txt", "tree-seed5-HASH-run1.dot", "tree-seed5-HASH-run1.in",
        "tree-seed5-HASH-run1.txt"},
       "crosscheck: note: dot (Graphviz) is not on the PATH; the corpus keeps .dot files without "
       ".svg\n"},
      {"as generated too large for a graph",
       "2001..2100",
       "/nonexistent",
       {"tree-seed5-HASH-run1-shrunk.dot", "tree-seed5-HASH-run1-shrunk.in",
        "tree-seed5-HASH-run1-shrunk.txt", "tree-seed5-HASH-run1.in", "tree-seed5-HASH-run1.txt"},
       "crosscheck: note: dot (Graphviz) is not on the PATH; the corpus keeps .dot files without "
       ".svg\n"},
  };
  for (const corpus_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only this case needs dot, so it alone is passed over; GTEST_SKIP would end the whole test
    // and lose the cases without dot.
    if (!c.path && dot.empty()) {
      std::cout << "skipped: dot (Graphviz) is not on the PATH\n";
      continue;
    }
    const testing_support::temp_folder corpus;
    // Declared outside the `if` so that the changed PATH lasts through the run of crosscheck, and
    // optional because the first case keeps the PATH it finds.
    std::optional<testing_support::scoped_environment> path;
    if (c.path) path.emplace("PATH", c.path);
    std::vector<std::string> args = wrong_cherries;
    args.insert(args.end(), {"--n", c.n, "--corpus", corpus.path()});
    const auto result = run_crosscheck(args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, c.note);
    // The lists are compared in order: "-" sorts before ".", so the files of the shrunk tree come
    // first.
    ASSERT_EQ(testing_support::unhashed(corpus.files(true)), c.files);
    for (const std::string& name : corpus.files(true)) {
      // The length is tested first, as the subtraction would wrap around for a name shorter than
      // the ending.
      if (name.size() < 4 || name.substr(name.size() - 4) != ".dot") continue;
      const std::string base = name.substr(0, name.size() - 4);
      // The graph is checked against the .in file beside it, so both have to describe the same
      // tree.
      const auto parents = drawing::parents_of_text(corpus.read(base + ".in"), 2000);
      ASSERT_TRUE(parents.has_value());
      EXPECT_EQ(corpus.read(name), drawing::dot_text(*parents));
      // The cases that replace PATH have no dot, and therefore no .svg to read.
      if (c.path) continue;
      const std::string svg = corpus.read(base + ".svg");
      EXPECT_NE(svg.find("<svg"), std::string::npos);
      for (std::size_t v = 1; v <= parents->size() + 1; ++v) {
        EXPECT_NE(svg.find(">" + std::to_string(v) + "</text>"), std::string::npos) << v;
      }
    }
  }
}

// A graph that dot fails on is reported on one line; the report and its status stay as they are.
TEST(CrosscheckCorpus, FailedRenderingIsReportedOnly) {
  const testing_support::temp_folder corpus;
  const testing_support::temp_folder programs;
  const std::string fake = programs.path() + "/dot";
  {
    // The inner block closes the script before crosscheck runs it: the text has to be written out,
    // and Linux refuses to execute a file that is still open for writing.
    std::ofstream script(fake);
    script << "#!/bin/sh\necho \"cannot lay it out\" >&2\nexit 3\n";
  }
  chmod(fake.c_str(), 0755);
  const testing_support::scoped_environment path("PATH", programs.path());
  std::vector<std::string> args = wrong_cherries;
  args.insert(args.end(), {"--n", "20..60", "--corpus", corpus.path()});
  const auto result = run_crosscheck(args);
  EXPECT_EQ(result.exit_code, 1);
  const std::string base =
      corpus.path() + "/" + testing_support::hashed(corpus, "tree-seed5-HASH-run1.in");
  EXPECT_EQ(result.err, "crosscheck: cannot render " + base.substr(0, base.size() - 3) +
                            ".svg: " + fake +
                            " ended with exit status 3: cannot lay it out\n"
                            "crosscheck: cannot render " +
                            base.substr(0, base.size() - 3) + "-shrunk.svg: " + fake +
                            " ended with exit status 3: cannot lay it out\n");
  // The .dot files stay although their rendering failed, and no .svg is left behind.
  const std::vector<std::string> files = {
      "tree-seed5-HASH-run1-shrunk.dot", "tree-seed5-HASH-run1-shrunk.in",
      "tree-seed5-HASH-run1-shrunk.txt", "tree-seed5-HASH-run1.dot",
      "tree-seed5-HASH-run1.in",         "tree-seed5-HASH-run1.txt"};
  EXPECT_EQ(testing_support::unhashed(corpus.files(true)), files);
  EXPECT_NE(result.out.find("instance shrunk from "), std::string::npos);
}

}  // namespace
