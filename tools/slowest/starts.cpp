#include "tools/slowest/starts.h"

#include <climits>

#include "tools/drawing/tree_drawing.h"
#include "tools/generator/command_line.h"
#include "tools/generator/generator.h"

namespace slowest {
namespace {

// The settings of one shape's instances at size n.
checking::family_settings family_of(const slowest_options& options, const std::string& shape) {
  checking::family_settings family;
  family.trees = options.trees;
  family.tree.n = {options.n, options.n};
  family.tree.k = options.k_is_n ? instances::int_range{options.n, options.n} : options.k;
  family.tree.leaves = options.leaves;
  family.word.kind = options.kind;
  family.word.length = {options.n, options.n};
  for (std::size_t i = 0; i < std::size(instances::tree_shape_names); ++i) {
    if (instances::tree_shape_names[i] == shape) {
      family.tree.shapes = {static_cast<instances::tree_shape>(i)};
    }
  }
  for (std::size_t i = 0; i < std::size(instances::word_order_names); ++i) {
    if (instances::word_order_names[i] == shape) {
      family.word.order = static_cast<instances::word_order>(i);
    }
  }
  return family;
}

}  // namespace

bool read_instance(const std::string& text, bool trees, checking::instance& made) {
  made.is_tree = trees;
  if (!trees) {
    const std::size_t end = text.find_last_not_of(" \t\n\v\f\r");
    const std::size_t begin = text.find_first_not_of(" \t\n\v\f\r");
    if (end == std::string::npos) return false;
    made.word = text.substr(begin, end - begin + 1);
    return true;
  }
  std::string_view rest = text;
  instances::next_token(rest);
  long long k = 0;
  if (instances::parse_decimal(instances::next_token(rest), k) != instances::decimal_status::ok) {
    return false;
  }
  const auto parents = drawing::parents_of_text(text, INT_MAX);
  if (!parents) return false;
  made.tree = {*parents, k};
  return true;
}

starts make_starts(const slowest_options& options, process::child_groups* groups) {
  starts made;
  if (!options.generator_words.empty()) {
    const generators::generator source(
        generators::command_with_size(options.generator_words,
                                      static_cast<unsigned long long>(options.n)),
        options.timeout, options.trees);
    for (unsigned long long i = 0; i <= random_starts; ++i) {
      const generators::generated run = source.run(options.seed + i, groups, 0);
      made.cancelled = run.cancelled;
      if (run.cancelled) return made;
      start point{i == 0 ? "generator" : "generator " + std::to_string(i + 1), i == 0, {}};
      if (!run.problem.empty()) {
        made.problem =
            "the generator failed: " + generators::shell_line(run.command) + ": " + run.problem;
        if (!run.errors.empty()) made.problem += "; its standard error: " + run.errors;
        return made;
      }
      if (!read_instance(run.text, options.trees, point.made)) {
        made.problem =
            "the generator's instance cannot be read: " + generators::shell_line(run.command);
        return made;
      }
      const std::size_t size =
          options.trees ? point.made.tree.parents.size() + 1 : point.made.word.size();
      if (size != static_cast<std::size_t>(options.n)) {
        made.problem = "the generator's instance has " + std::to_string(size) +
                       (options.trees ? " vertices" : " bytes") + ", not --n " +
                       std::to_string(options.n) + ": " + generators::shell_line(run.command);
        return made;
      }
      made.points.push_back(std::move(point));
    }
    return made;
  }
  unsigned long long place = 0;
  for (const std::string& shape : options.shapes) {
    made.points.push_back(
        {shape, true, checking::generate(family_of(options, shape), options.seed, ++place)});
  }
  for (unsigned long long i = 1; i <= random_starts; ++i) {
    const std::string shape = options.trees ? (i % 2 == 1 ? "random" : "relabelled") : "random";
    made.points.push_back({"random " + std::to_string(i), false,
                           checking::generate(family_of(options, shape), options.seed, ++place)});
  }
  return made;
}

}  // namespace slowest
