/*
 * Registers the command-line options for generated trees and words with CLI11 and runs the parse.
 * The options that take names or ranges pair a check with a store callback: the check refuses bad
 * text during parsing, so the callback can convert the text without testing it again. Callbacks
 * write through references into the caller's settings, which must therefore outlive the parse. The
 * defaults shown in the help are read from the settings when an option is added, so the settings
 * have to be filled in before that, and parse_arguments comes last.
 */
#include "tools/instance_options.h"

#include <cstdint>
#include <vector>

namespace instances {
namespace {

// The array's length is deduced from the reference parameter, so a table is passed without a
// separate count.
template <std::size_t count>
std::vector<std::string> names_of(const std::string_view (&names)[count]) {
  return std::vector<std::string>(std::begin(names), std::end(names));
}

// The position of a name is the value of its enumerator, so a table must list its names in the
// order of the enum. In tree_shape_names "star" has index 2, which is tree_shape::star.
template <class Enum, std::size_t count>
Enum value_of(const std::string_view (&names)[count], const std::string& name) {
  for (std::size_t i = 0; i < count; ++i) {
    if (names[i] == name) return static_cast<Enum>(i);
  }
  return static_cast<Enum>(0);  // unreachable: the option's check accepts the names only
}

// An option that takes one of `names` and stores the matching enumerator in `target`.
template <class Enum, std::size_t count>
CLI::Option* add_choice(CLI::App& app, const std::string& name, Enum& target,
                        const std::string_view (&names)[count], const std::string& description) {
  return app
      .add_option_function<std::string>(
          name,
          [&target, &names](const std::string& value) { target = value_of<Enum>(names, value); },
          description)
      ->check(CLI::IsMember(names_of(names)))
      ->default_str(std::string(names[static_cast<std::size_t>(target)]));
}

}  // namespace

CLI::Option* add_range_option(CLI::App& app, const std::string& name, int_range& range,
                              const std::string& description, long long min, long long max) {
  const std::string bounds = "LOW..HIGH or VALUE, within " + range_text({min, max});
  // CLI11 takes an empty result as acceptance and any other text as the cause of a usage error.
  CLI::Validator valid(
      [min, max](std::string& text) -> std::string {
        const auto parsed = parse_range(text);
        if (!parsed) return "\"" + text + "\" is not a range LOW..HIGH (LOW <= HIGH) or a number";
        // With low <= high, which the message above counts as part of being a range, these two
        // tests bound both ends.
        if (parsed->low < min || parsed->high > max) {
          return "\"" + text + "\" is not within " + range_text({min, max});
        }
        return "";
      },
      "", "range");
  return app
      .add_option_function<std::string>(
          name, [&range](const std::string& text) { range = *parse_range(text); },
          description + " (" + bounds + ")")
      ->check(valid)
      ->type_name("RANGE")
      ->default_str(range_text(range));
}

void add_tree_options(CLI::App& app, tree_settings& settings, const std::string& group) {
  std::vector<std::string> shapes = names_of(tree_shape_names);
  shapes.push_back("any");
  std::string initial;
  // Joins the default shapes with commas, as a user would type them: path and star give
  // "path,star".
  for (tree_shape shape : settings.shapes) {
    initial +=
        (initial.empty() ? "" : ",") + std::string(tree_shape_names[static_cast<int>(shape)]);
  }
  // The test goes by count alone, so it takes the default list to hold no shape twice.
  if (settings.shapes.size() == std::size(tree_shape_names)) initial = "any";
  app.add_option_function<std::vector<std::string>>(
         "--shape",
         [&settings](const std::vector<std::string>& names) {
           // The shapes given replace the defaults instead of adding to them. Duplicates are kept:
           // "any,star" stores eight entries, two of them star.
           settings.shapes.clear();
           for (const std::string& name : names) {
             if (name == "any") {
               for (std::size_t i = 0; i < std::size(tree_shape_names); ++i) {
                 settings.shapes.push_back(static_cast<tree_shape>(i));
               }
             } else {
               settings.shapes.push_back(value_of<tree_shape>(tree_shape_names, name));
             }
           }
         },
         "shape of the trees (see below), or a comma-separated list of shapes to draw one from "
         "per instance; any: all of them")
      ->delimiter(',')
      ->check(CLI::IsMember(shapes))
      ->default_str(initial)
      ->group(group);
  // 1 << 30 is 1073741824, which fits the int that make_tree takes for the number of vertices.
  add_range_option(app, "--n", settings.n, "number of vertices", 1, 1 << 30)->group(group);
  add_range_option(app, "--k", settings.k, "the parameter K", INT32_MIN, INT32_MAX)->group(group);
  // Zero passes the check; make_tree takes it as n/2.
  app.add_option("--leaves", settings.leaves, "leaves of a broom's star (default n/2)")
      ->check(CLI::NonNegativeNumber)
      ->group(group);
  app.add_flag("--relabel", settings.relabel,
               "renumber the vertices of every tree, so that parents may exceed children")
      ->group(group);
}

void add_word_options(CLI::App& app, word_settings& settings, const std::string& group) {
  add_choice(app, "--alphabet", settings.kind, alphabet_names, "bytes of the words (see below)")
      ->group(group);
  add_choice(app, "--order", settings.order, word_order_names,
             "order of the bytes: as drawn, sorted by byte value, or the first byte repeated")
      ->group(group);
  add_range_option(app, "--length", settings.length, "number of bytes", 0, 1 << 30)->group(group);
}

const char* const tree_shapes_help =
    "Tree shapes (vertex 1 is the root):\n"
    "  random       the parent of vertex i is uniform in 1..i-1\n"
    "  path         the parent of vertex i is i-1\n"
    "  star         every vertex hangs below the root\n"
    "  caterpillar  a path of n/2 vertices, the others below random path vertices\n"
    "  broom        a path ending in a star of --leaves leaves\n"
    "  binary       the parent of vertex i is i/2\n"
    "  hubs         the parent of vertex i is uniform in 1..min(i-1, 4)\n"
    "  relabelled   a random tree renumbered: parents may exceed children\n"
    "  arbitrary    every parent uniform in 1..n: cycles may form, and the root does not\n"
    "               reach the vertices on them or below them\n";

const char* const alphabets_help =
    "Alphabets (whitespace bytes never occur in a word):\n"
    "  letters      a..z\n"
    "  abc          a, b and c\n"
    "  digits       0..9\n"
    "  admissible   every byte below 0x7B (\"{\")\n"
    "  bytes        every byte\n";

int parse_arguments(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // exit() prints the help or the error and returns CLI11's own code, which differs by kind of
    // error; every nonzero code becomes 2 here.
    const int status = app.exit(error);
    return status == 0 ? 0 : 2;
  }
  return -1;
}

}  // namespace instances
