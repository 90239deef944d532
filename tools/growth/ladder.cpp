#include "tools/growth/ladder.h"

#include <cmath>
#include <cstring>

#include "tools/crosscheck/corpus.h"
#include "tools/crosscheck/sources.h"
#include "tools/generator/command_line.h"
#include "tools/generator/generator.h"

namespace growth {

std::vector<long long> ladder(instances::int_range sizes, long long steps) {
  std::vector<long long> rungs;
  const double factor = std::pow(2.0, 1.0 / static_cast<double>(steps));
  for (long long i = 0;; ++i) {
    const auto n =
        std::llround(static_cast<double>(sizes.low) * std::pow(factor, static_cast<double>(i)));
    if (n >= sizes.high) break;
    if (rungs.empty() || n > rungs.back()) rungs.push_back(n);
  }
  rungs.push_back(sizes.high);
  return rungs;
}

made_instance make_instance(const growth_options& options, std::size_t shape, long long n,
                            process::child_groups* groups) {
  made_instance made;
  if (!options.generator_words.empty()) {
    const generators::generator source(
        generators::command_with_size(options.generator_words, static_cast<unsigned long long>(n)),
        options.timeout, options.trees);
    const generators::generated run = source.run(options.seed, groups, 0);
    made.cancelled = run.cancelled;
    if (!run.problem.empty() && !run.cancelled) {
      made.problem = "the generator failed at n = " + std::to_string(n) + ": " +
                     generators::shell_line(run.command) + ": " + run.problem;
      if (!run.errors.empty()) made.problem += "; its standard error: " + run.errors;
    }
    made.text = run.text;
    return made;
  }
  crosscheck::family_settings family;
  family.trees = options.trees;
  const std::string& name = options.shapes[shape];
  if (options.trees) {
    for (std::size_t i = 0; i < std::size(instances::tree_shape_names); ++i) {
      if (instances::tree_shape_names[i] == name) {
        family.tree.shapes = {static_cast<instances::tree_shape>(i)};
      }
    }
    family.tree.n = {n, n};
    family.tree.k = options.k_is_n ? instances::int_range{n, n} : options.k;
    family.tree.leaves = options.leaves;
  } else {
    for (std::size_t i = 0; i < std::size(instances::word_order_names); ++i) {
      if (instances::word_order_names[i] == name) {
        family.word.order = static_cast<instances::word_order>(i);
      }
    }
    family.word.kind = options.kind;
    family.word.length = {n, n};
  }
  // The shape's index by its name, so that adding or reordering --shape keeps each instance.
  unsigned long long shape_key = 0;
  for (const char c : name) shape_key = shape_key * 131 + static_cast<unsigned char>(c);
  made.text = crosscheck::generate(family, options.seed,
                                   (shape_key << 32) ^ static_cast<unsigned long long>(n))
                  .text();
  return made;
}

std::string instance_path(const growth_options& options, std::size_t shape, long long n) {
  return options.save_instances + "/" + options.shapes[shape] + "-n" + std::to_string(n) + ".txt";
}

std::string save_instance(const growth_options& options, std::size_t shape, long long n,
                          const std::string& text) {
  const std::string path = instance_path(options, shape, n);
  const int error = crosscheck::write_file(path, text);
  return error == 0 ? "" : "--save-instances: cannot write " + path + ": " + std::strerror(error);
}

}  // namespace growth
