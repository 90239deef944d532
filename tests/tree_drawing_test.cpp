// Pictures of tree instances: the text drawing in both sets of line characters, the Graphviz
// graph, its rendering by dot, and gen writing a tree as a graph.

#include "tools/tree_drawing.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/process.h"
#include "tools/instances.h"

namespace {

using testing_support::program_path;
using testing_support::temp_file;

// The drawing in ASCII lines, from the drawing in box-drawing lines.
std::string in_ascii(std::string drawing) {
  const std::pair<std::string, std::string> pieces[] = {
      {"\u251c\u2500\u2500 ", "|-- "}, {"\u2514\u2500\u2500 ", "`-- "}, {"\u2502   ", "|   "}};
  for (const auto& [utf8, ascii] : pieces) {
    for (std::size_t at = drawing.find(utf8); at != std::string::npos;
         at = drawing.find(utf8, at)) {
      drawing.replace(at, utf8.size(), ascii);
    }
  }
  return drawing;
}

struct drawing_case {
  const char* name;
  instances::parent_list parents;  // of vertices 2..n
  const char* drawing;             // with box-drawing lines
};

TEST(TreeDrawing, SmallTreesInBothLineSets) {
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
    EXPECT_EQ(instances::tree_drawing(c.parents, instances::tree_lines::utf8), c.drawing);
    EXPECT_EQ(instances::tree_drawing(c.parents, instances::tree_lines::ascii),
              in_ascii(c.drawing));
  }
  EXPECT_EQ(instances::tree_drawing({1, 1, 2}, instances::tree_lines::ascii),
            "1\n|-- 2\n|   `-- 4\n`-- 3\n");
}

// On any parent list, every vertex is drawn once, and once more for each cycle: the vertex
// that closes it.
TEST(TreeDrawing, EveryParentListIsDrawnWhole) {
  std::mt19937_64 rng(3);
  for (int round = 0; round < 300; ++round) {
    const int n = static_cast<int>(instances::uniform(rng, 1, 40));
    const auto parents = instances::make_tree(instances::tree_shape::arbitrary, n, rng);
    const std::string drawing = instances::tree_drawing(parents, instances::tree_lines::ascii);
    std::vector<int> seen(n + 1, 0);
    int cycles = 0;
    bool unreached_line = false;
    std::istringstream lines(drawing);
    for (std::string line; std::getline(lines, line);) {
      if (line == "not reached from vertex 1:") {
        EXPECT_FALSE(unreached_line);
        unreached_line = true;
        continue;
      }
      const std::size_t digits = line.find_first_of("0123456789");
      ASSERT_NE(digits, std::string::npos) << drawing;
      const int v = std::stoi(line.substr(digits));
      ASSERT_TRUE(v >= 1 && v <= n) << drawing;
      if (line.find(": a cycle)") != std::string::npos) {
        EXPECT_TRUE(unreached_line);
        ++cycles;
      } else {
        ++seen[v];
      }
    }
    for (int v = 1; v <= n; ++v) EXPECT_EQ(seen[v], 1) << "vertex " << v << " in\n" << drawing;
    EXPECT_EQ(unreached_line, cycles > 0) << drawing;
  }
}

// The character set comes from the environment; the program's own locale stays as it was.
TEST(TreeDrawing, LocaleCharacterSet) {
  const std::string before = setlocale(LC_CTYPE, nullptr);
  const struct {
    const char* lc_all;
    bool utf8;
  } cases[] = {{"C.UTF-8", true}, {"C", false}, {"POSIX", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lc_all);
    setenv("LC_ALL", c.lc_all, 1);
    EXPECT_EQ(instances::locale_is_utf8(), c.utf8);
    EXPECT_EQ(setlocale(LC_CTYPE, nullptr), before);
  }
  unsetenv("LC_ALL");
}

TEST(TreeGraph, SmallTreeAndCluster) {
  EXPECT_EQ(instances::dot_text({3, 1, 1}),
            "digraph tree {\n"
            "  ordering=out;\n"
            "  node [shape=circle];\n"
            "  1;\n"
            "  1 -> 3;\n"
            "  1 -> 4;\n"
            "  3 -> 2;\n"
            "}\n");
  EXPECT_EQ(instances::dot_text({1, 4, 3, 4}),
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
  const int n = 1 << 20;
  instances::parent_list path(n - 1);
  for (int v = 2; v <= n; ++v) path[v - 2] = v - 1;
  const std::string graph = instances::dot_text(path);
  EXPECT_NE(graph.find("  1048575 -> 1048576;\n}\n"), std::string::npos);
  path[0] = n;  // 2 below n: the whole path but the root is one cycle
  EXPECT_NE(instances::dot_text(path).find("cluster_unreached"), std::string::npos);
}

TEST(TreeGraph, DotRendersEveryVertex) {
  const std::string dot = instances::find_dot_program();
  if (dot.empty()) GTEST_SKIP() << "dot (Graphviz) is not on the PATH";
  const instances::parent_list parents = {1, 4, 3, 4, 1, 6};
  const temp_file graph(instances::dot_text(parents));
  const instances::svg_rendering rendering = instances::render_svg(dot, graph.path(), 60);
  ASSERT_EQ(rendering.error, "");
  EXPECT_NE(rendering.svg.find("<svg"), std::string::npos);
  EXPECT_NE(rendering.svg.find(">not reached from vertex 1</text>"), std::string::npos);
  for (std::size_t v = 1; v <= parents.size() + 1; ++v) {
    EXPECT_NE(rendering.svg.find(">" + std::to_string(v) + "</text>"), std::string::npos)
        << "vertex " << v;
  }
  // A graph that dot cannot read is reported on one line.
  const temp_file broken("digraph {");
  const instances::svg_rendering failed = instances::render_svg(dot, broken.path(), 60);
  EXPECT_EQ(failed.svg, "");
  EXPECT_EQ(failed.error.rfind(dot + " ended with exit status ", 0), 0u) << failed.error;
  EXPECT_EQ(failed.error.find('\n'), std::string::npos) << failed.error;
}

TEST(TreeDrawing, ParentListsOfInstanceTexts) {
  EXPECT_EQ(instances::parents_of_text("1 3\n\n", 64), instances::parent_list{});
  EXPECT_EQ(instances::parents_of_text("4 -2\n3 1 4\n", 4), (instances::parent_list{3, 1, 4}));
  for (const char* text : {"", "0 3\n\n", "4 3\n1 1\n", "4 3\n1 1 5\n", "3 3\n1 0\n",
                           "3 3\n1 1 1\n", "5 3\n1 1 1 1\n", "3 3\n1 x\n"}) {
    EXPECT_EQ(instances::parents_of_text(text, 4), std::nullopt) << text;
  }
}

TEST(Gen, WritesTheTreeAsAGraph) {
  for (const char* shape : {"random", "relabelled", "arbitrary"}) {
    for (const char* seed : {"1", "2", "3"}) {
      SCOPED_TRACE(std::string(shape) + " seed " + seed);
      const std::vector<std::string> args = {"--seed", seed,  "tree", "--shape",
                                             shape,    "--n", "1..30"};
      const auto text = testing_support::run_path(program_path("gen"), args);
      std::vector<std::string> as_text = args;
      as_text.insert(as_text.end(), {"--format", "text"});
      EXPECT_EQ(testing_support::run_path(program_path("gen"), as_text).out, text.out);
      std::vector<std::string> as_dot = args;
      as_dot.insert(as_dot.end(), {"--format", "dot"});
      const auto graph = testing_support::run_path(program_path("gen"), as_dot);
      EXPECT_EQ(graph.exit_code, 0);
      EXPECT_EQ(graph.err, "");
      const auto parents = instances::parents_of_text(text.out, 30);
      ASSERT_TRUE(parents.has_value()) << text.out;
      EXPECT_EQ(graph.out, instances::dot_text(*parents));
    }
  }
}

TEST(Gen, FormatIsATreeOption) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"tree", "--format", "svg"}, "gen: --format: svg not in {text,dot}\n"},
      {{"word", "--format", "dot"},
       "gen: the following arguments were not expected: dot --format\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto result = testing_support::run_path(program_path("gen"), c.args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
  }
}

#ifndef SANITIZE_BUILD  // (the address sanitizer's shadow memory does not fit under a limit)
// A graph holds its tree: one too large for memory ends with gen's one line.
TEST(Gen, GraphTooLargeToHold) {
  const auto result = testing_support::run_path(
      "/bin/sh", {"-c", "ulimit -v 65536; exec \"$0\" tree --n 100000000 --format dot > /dev/null",
                  program_path("gen")});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "gen: out of memory: the instance is too large to hold\n");
}
#endif

}  // namespace
