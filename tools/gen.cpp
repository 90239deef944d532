// Writes one random instance to standard output: a tree instance or a word.
//   gen tree --shape random --n 1000000 --k 3 --seed 1
//   gen word --alphabet letters --order falling --length 1000000

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "tools/instances.h"

namespace {

// Maps each name to the enumerator whose value is its index: the third name gets value 2. The
// array must therefore follow the enum's order, with values counted from 0 without gaps;
// reordering either one alone silently changes what a name means.
template <class Enum, std::size_t count>
std::map<std::string, Enum> names_of(const std::string_view (&names)[count]) {
  std::map<std::string, Enum> map;
  for (std::size_t i = 0; i < count; ++i) map[std::string(names[i])] = static_cast<Enum>(i);
  return map;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes one random instance to standard output."};
  // Exactly one subcommand must be given, which is why the code after parsing can take "not tree"
  // to mean word.
  app.require_subcommand(1);
  unsigned long long seed = 1;
  app.add_option("--seed", seed, "seed of the random generator")->capture_default_str();

  CLI::App* tree = app.add_subcommand("tree", "a tree instance: \"n K\", then the parents");
  instances::tree_shape shape = instances::tree_shape::random;
  int n = 10;
  long long k = 3;
  int leaves = 0;
  bool relabelled = false;
  // The transformer swaps a listed name for its enum value before conversion, and refuses input
  // that matches neither a name nor a value in the map.
  tree->add_option("--shape", shape, "shape of the tree")
      ->transform(
          CLI::CheckedTransformer(names_of<instances::tree_shape>(instances::tree_shape_names)))
      ->capture_default_str();
  tree->add_option("--n", n, "number of vertices")
      ->check(CLI::Range(1, 1 << 30))
      ->capture_default_str();
  tree->add_option("--k", k, "the parameter K")->capture_default_str();
  // A value of 0 goes to make_tree unchanged; n/2 is not computed here.
  tree->add_option("--leaves", leaves, "leaves of a broom's star (default n/2)")
      ->check(CLI::NonNegativeNumber);
  tree->add_flag("--relabel", relabelled, "renumber the vertices, so parents may exceed children");

  CLI::App* word = app.add_subcommand("word", "a word and a newline");
  instances::alphabet alphabet = instances::alphabet::letters;
  std::string order = "random";
  int length = 10;
  word->add_option("--alphabet", alphabet, "bytes the word is made of")
      ->transform(CLI::CheckedTransformer(names_of<instances::alphabet>(instances::alphabet_names)))
      ->capture_default_str();
  word->add_option("--order", order, "random, rising, falling or constant")
      ->check(CLI::IsMember({"random", "rising", "falling", "constant"}))
      ->capture_default_str();
  word->add_option("--length", length, "number of bytes")
      ->check(CLI::Range(0, 1 << 30))
      ->capture_default_str();

  // On a parse error, and also for --help, this macro returns from main with CLI11's exit status.
  CLI11_PARSE(app, argc, argv);
  // Built after parsing, because the engine copies the seed; built earlier, it would start from
  // the default 1.
  std::mt19937_64 rng(seed);
  // This has to precede the first output on std::cout.
  std::ios::sync_with_stdio(false);
  if (tree->parsed()) {
    instances::parent_list parents = instances::make_tree(shape, n, rng, leaves);
    if (relabelled) parents = instances::relabel(parents, rng);
    std::cout << instances::tree_text(parents, k);
  } else {
    std::string text = instances::make_word(alphabet, length, rng);
    // The check on --order admits four values; "random" needs no branch, as the word is left as
    // drawn.
    if (order == "rising") std::sort(text.begin(), text.end());
    // Sorting upwards through reverse iterators puts the largest byte first: "abca" becomes
    // "cbaa".
    if (order == "falling") std::sort(text.rbegin(), text.rend());
    // Repeats the first drawn byte, so "cab" becomes "ccc". For an empty word the 'a' is only a
    // placeholder, as there is nothing to fill.
    if (order == "constant") std::fill(text.begin(), text.end(), text.empty() ? 'a' : text[0]);
    std::cout << text << '\n';
  }
  // A failed write may surface only when the buffer is emptied, so the stream is flushed before
  // its state is tested.
  std::cout.flush();
  if (!std::cout) {
    std::fputs("gen: cannot write the instance\n", stderr);
    return 1;
  }
  return 0;
}
