// Writes one random instance to standard output: a tree instance or a word and a newline.
//   instance_gen tree --shape random --n 1000000 --k 3 --seed 1
//   instance_gen word --alphabet letters --order falling --length 1000000
//   instance_gen tree --n 12 --format dot | dot -Tsvg > tree.svg
// A range such as --n 10..20 draws the value from the seed.

#include <CLI/CLI.hpp>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "tools/drawing/tree_drawing.h"
#include "tools/instances/instance_options.h"
#include "tools/instances/instances.h"

namespace {

// What --format dot holds per vertex at most: the parent list, the children lists and the
// walks over them (about 21 bytes, measured at 10^7 vertices), with a margin.
constexpr unsigned long long graph_bytes_per_vertex = 24;

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Writes one random instance to standard output; the same seed writes the same "
      "instance."};
  app.require_subcommand(1);
  unsigned long long seed = 1;
  instances::add_integer_option(app, "--seed", seed, 0, ULLONG_MAX, "seed of the random generator");
  instances::add_version_flag(app);
  app.fallthrough();

  CLI::App* tree = app.add_subcommand("tree", "a tree instance: \"n K\", then the parents");
  instances::tree_settings tree_settings;
  instances::add_tree_options(*tree, tree_settings, "Tree");
  std::string format = "text";
  tree->add_option("--format", format,
                   "text: the instance as the programs read it, written vertex by vertex; dot: "
                   "the tree as a Graphviz graph, which holds the whole tree in memory")
      ->check(CLI::IsMember({"text", "dot"}))
      ->capture_default_str();
  tree->footer(instances::tree_shapes_help);

  CLI::App* word = app.add_subcommand("word", "a word and a newline");
  instances::word_settings word_settings;
  instances::add_word_options(*word, word_settings, "Word");
  word->footer(instances::alphabets_help);

  if (const int status = instances::parse_arguments(app, argc, argv); status >= 0) return status;
  if (tree->parsed() && format == "dot") {
    // The graph holds the tree and its children lists: refused up front when the largest tree
    // of the range cannot be held, rather than ended by the kernel halfway.
    const auto bytes =
        static_cast<unsigned long long>(tree_settings.n.high) * graph_bytes_per_vertex;
    const instances::usable_memory usable = instances::memory_available();
    if (usable.bytes > 0 && bytes > usable.bytes) {
      std::fprintf(stderr,
                   "instance_gen: --n %s: the graph takes %s of memory, more than %s %s allows "
                   "(--format text takes none)\n",
                   instances::range_text(tree_settings.n).c_str(),
                   instances::gigabytes(bytes).c_str(), usable.whose.c_str(),
                   instances::gigabytes(usable.bytes).c_str());
      return 2;
    }
  }
  std::mt19937_64 rng = instances::generator_of_seed(seed);
  std::ios::sync_with_stdio(false);
  // errno is kept from the write that failed: the stream does nothing after its first failure.
  errno = 0;
  try {
    if (tree->parsed() && format == "dot") {
      drawing::write_dot(std::cout, instances::make_tree_instance(tree_settings, rng).parents);
    } else if (tree->parsed()) {
      instances::write_tree_instance(std::cout, tree_settings, rng);
    } else {
      std::cout << instances::make_word(word_settings, rng) << '\n';
    }
  } catch (const std::bad_alloc&) {
    std::fputs("instance_gen: out of memory: the instance is too large to hold\n", stderr);
    return 1;
  }
  if (std::cout) std::cout.flush();
  if (!std::cout) {
    const int error = errno;
    std::fprintf(stderr, "instance_gen: cannot write the instance: %s\n",
                 error != 0 ? std::strerror(error) : "the output stream failed");
    return 1;
  }
  return 0;
}
