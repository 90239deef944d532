/*
 * Provides the inputs of a sweep: ladder picks the sizes, make_instance turns a shape and a size
 * into text, and save_instance stores such a text under the name from instance_path. The text
 * comes from the user's generator when one is given, otherwise from the built-in tree or word
 * makers. instance_gen_arguments spells out the same settings as make_instance, so a setting
 * changed in one must change in the other.
 */
#include "tools/growth/ladder.h"

#include <cmath>
#include <cstring>

#include "tools/checking/corpus.h"
#include "tools/checking/sources.h"
#include "tools/generator/command_line.h"
#include "tools/generator/generator.h"

namespace growth {

std::vector<long long> ladder(instances::int_range sizes, long long steps) {
  std::vector<long long> rungs;
  // With 10..40 and 2 steps the factor is 1.414 and the rungs are 10, 14, 20, 28 and 40. sizes.low
  // must be above 0, because from 0 the product never grows towards the end of the loop.
  const double factor = std::pow(2.0, 1.0 / static_cast<double>(steps));
  for (long long i = 0;; ++i) {
    // Taken from the power of i each time, so that rounding does not build up from rung to rung.
    const auto n =
        std::llround(static_cast<double>(sizes.low) * std::pow(factor, static_cast<double>(i)));
    if (n >= sizes.high) break;
    // Small sizes round to the same number: from 1 with 4 steps, 1, 1.19 and 1.41 all give 1.
    if (rungs.empty() || n > rungs.back()) rungs.push_back(n);
  }
  rungs.push_back(sizes.high);
  return rungs;
}

made_instance make_instance(const growth_options& options, std::size_t shape, long long n,
                            process::child_groups* groups) {
  made_instance made;
  if (!options.generator_words.empty()) {
    // The size is put into the words here, the seed by run.
    const generators::generator source(
        generators::command_with_size(options.generator_words, static_cast<unsigned long long>(n)),
        options.timeout, options.trees);
    const generators::generated run = source.run(options.seed, groups, 0);
    made.cancelled = run.cancelled;
    // A cancelled run is not reported as a problem, so callers have to look at `cancelled` as well
    // before using the text.
    if (!run.problem.empty() && !run.cancelled) {
      made.problem = "the generator failed at n = " + std::to_string(n) + ": " +
                     generators::shell_line(run.command) + ": " + run.problem;
      if (!run.errors.empty()) made.problem += "; its standard error: " + run.errors;
    }
    made.text = run.text;
    return made;
  }
  const std::string& name = options.shapes[shape];
  // Seeded afresh on each call, so an instance does not depend on which others were made before
  // it.
  std::mt19937_64 rng = instances::generator_of_seed(options.seed);
  if (options.trees) {
    instances::tree_settings tree;
    for (std::size_t i = 0; i < std::size(instances::tree_shape_names); ++i) {
      if (instances::tree_shape_names[i] == name) {
        // The position in the name table is used as the enum value, so both must keep the same
        // order; a name not found leaves the default shapes.
        tree.shapes = {static_cast<instances::tree_shape>(i)};
      }
    }
    // A range of one value pins the size to exactly n.
    tree.n = {n, n};
    tree.k = options.k_is_n ? instances::int_range{n, n} : options.k;
    tree.leaves = options.leaves;
    const instances::tree_instance made_tree = instances::make_tree_instance(tree, rng);
    made.text = instances::tree_text(made_tree.parents, made_tree.k);
  } else {
    instances::word_settings word;
    for (std::size_t i = 0; i < std::size(instances::word_order_names); ++i) {
      if (instances::word_order_names[i] == name)
        word.order = static_cast<instances::word_order>(i);
    }
    word.kind = options.kind;
    word.length = {n, n};
    made.text = instances::make_word(word, rng) + "\n";
  }
  return made;
}

std::string instance_gen_arguments(const growth_options& options, std::size_t shape,
                                   const std::string& size) {
  if (!options.generator_words.empty()) return "";
  if (!options.trees) {
    return "word --alphabet " +
           std::string(instances::alphabet_names[static_cast<int>(options.kind)]) + " --order " +
           options.shapes[shape] + " --length " + size + " --seed " + std::to_string(options.seed);
  }
  // `size` is used as text, so a placeholder "N" also appears after --k when K follows n.
  return "tree --shape " + options.shapes[shape] + " --n " + size + " --k " +
         (options.k_is_n ? size : instances::range_text(options.k)) +
         (options.leaves > 0 ? " --leaves " + std::to_string(options.leaves) : "") + " --seed " +
         std::to_string(options.seed);
}

std::string instance_path(const growth_options& options, std::size_t shape, long long n) {
  return options.save_instances + "/" + options.shapes[shape] + "-n" + std::to_string(n) + ".txt";
}

std::string save_instance(const growth_options& options, std::size_t shape, long long n,
                          const std::string& text) {
  const std::string path = instance_path(options, shape, n);
  // The result is 0 or an error number that strerror can name.
  const int error = checking::write_file(path, text);
  return error == 0 ? "" : "--save-instances: cannot write " + path + ": " + std::strerror(error);
}

}  // namespace growth
