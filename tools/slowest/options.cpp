#include "tools/slowest/options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>

#include "tools/generator/command_line.h"
#include "tools/instances/instance_options.h"

namespace slowest {
namespace {

// The predefined starting points of a family: every tree shape but arbitrary (most of its
// vertices are unreachable), or every order of the words.
std::vector<std::string> predefined_shapes(bool trees) {
  std::vector<std::string> names;
  if (trees) {
    for (const std::string_view name : instances::tree_shape_names) {
      if (name != "arbitrary") names.emplace_back(name);
    }
  } else {
    for (const std::string_view name : instances::word_order_names) names.emplace_back(name);
  }
  return names;
}

// False after "slowest: MESSAGE" on standard error.
bool usage_error(const std::string& message) {
  std::fprintf(stderr, "slowest: %s\n", message.c_str());
  return false;
}

// The names of a comma-separated list; false after a usage error when one of them is empty.
bool split_list(const char* option, const std::string& text, std::vector<std::string>& names) {
  names.clear();
  for (std::size_t from = 0;;) {
    const std::size_t comma = text.find(',', from);
    names.push_back(
        text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (names.back().empty()) {
      return usage_error(std::string(option) + ": \"" + text + "\" has an empty name in its list");
    }
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
}

// The shapes given, each known to the family and given once; every shape when none is given.
bool check_shapes(slowest_options& options, const std::string& family) {
  const std::vector<std::string> known = predefined_shapes(options.trees);
  if (options.shapes.empty()) {
    options.shapes = known;
    return true;
  }
  for (auto shape = options.shapes.begin(); shape != options.shapes.end(); ++shape) {
    const bool listed = std::find(known.begin(), known.end(), *shape) != known.end();
    if (!listed && !(options.trees && *shape == "arbitrary")) {
      std::string names;
      for (const std::string& name : known) names += (names.empty() ? "" : ", ") + name;
      return usage_error("--shape: \"" + *shape + "\" is not a shape of --family " + family + " (" +
                         names + (options.trees ? ", arbitrary" : "") + ")");
    }
    if (std::find(options.shapes.begin(), shape, *shape) != shape) {
      return usage_error("--shape: \"" + *shape + "\" is given twice");
    }
  }
  return true;
}

// The checks that need more than one option; false after a usage error.
bool check_combination(const CLI::App& app, slowest_options& options, const std::string& family,
                       const std::string& generator_command) {
  options.trees = family == "tree";
  if (app.count("--generator") > 0) {
    const generators::split_words split = generators::split_command(generator_command);
    if (!split.error.empty()) return usage_error("--generator: " + split.error);
    for (const char* option : {"--shape", "--k", "--leaves", "--alphabet"}) {
      if (app.count(option) > 0) {
        return usage_error(std::string(option) + " does not apply with --generator");
      }
    }
    options.generator_words = split.words;
    options.shapes = {"generator"};
  }
  if (!options.trees) {
    for (const char* option : {"--k", "--leaves"}) {
      if (app.count(option) > 0) {
        return usage_error(std::string(option) + " applies to --family tree");
      }
    }
  } else if (app.count("--alphabet") > 0) {
    return usage_error("--alphabet applies to --family word");
  }
  if (options.generator_words.empty() && !check_shapes(options, family)) return false;
  for (const char* option : {"--save", "--json", "--plot", "--dot"}) {
    if (app.count(option) > 0 && app.get_option(option)->as<std::string>().empty()) {
      return usage_error(std::string(option) + ": the path is empty");
    }
  }
  if (!options.dot.empty() && !options.trees) return usage_error("--dot applies to --family tree");
  return true;
}

}  // namespace

int parse_options(int argc, char** argv, int closed_descriptors, slowest_options& options) {
  CLI::App app{
      "Searches for the instance of exactly --n vertices (trees) or bytes (words) on which the\n"
      "first program of --programs costs most: it starts from every predefined shape and from\n"
      "random instances, mutates the costliest ones while keeping them valid, and keeps those\n"
      "that cost more. Every program runs on the instances kept, and all must agree, as\n"
      "crosscheck asks; a failure (a disagreement, a crash, standard error, a timeout) ends the\n"
      "search and is reported, shrunk, as crosscheck reports it.\n"
      "Exit status: 0 searched, 1 a program failed or disagreed, 2 a usage error, a program\n"
      "that cannot be run, a result that cannot be written or no memory left for slowest; 130,\n"
      "143, 129 or 131 after SIGINT, SIGTERM, SIGHUP or SIGQUIT (138, 140 after SIGUSR1,\n"
      "SIGUSR2), after the report of the best instance so far."};
  std::string family;
  std::string generator_command;
  app.add_option("--family", family,
                 "instances: tree (for the tree counters) or word (for the preorder programs)")
      ->required()
      ->check(CLI::IsMember({"tree", "word"}));
  std::string programs;
  app.add_option("--programs", programs,
                 "one or more programs, comma-separated: names in the folder of slowest, or paths "
                 "(with a /); the first one's cost is maximised, and all must agree")
      ->required()
      ->type_name("PROGRAM[,...]");
  instances::add_integer_option(app, "--n", options.n, 1, 1 << 30,
                                "the size of every instance: vertices of a tree, bytes of a word");
  std::string shapes;
  app.add_option("--shape", shapes,
                 "comma-separated starting shapes of the trees, or orders of the words (default: "
                 "every tree shape but arbitrary; every order)")
      ->type_name("SHAPE[,...]");
  instances::add_k_option(
      app, options.k, options.k_is_n,
      "the parameter K of the trees: a range LOW..HIGH or a value, or n for K = n");
  instances::add_integer_option(app, "--leaves", options.leaves, 0, 1 << 30,
                                "leaves of a broom's star, 0 for n/2");
  std::string alphabet = "letters";
  std::vector<std::string> alphabets(std::begin(instances::alphabet_names),
                                     std::end(instances::alphabet_names));
  app.add_option("--alphabet", alphabet,
                 "bytes of the words (as instance_gen takes them); mutations keep to them")
      ->check(CLI::IsMember(alphabets))
      ->default_str(alphabet);
  app.add_option("--generator", generator_command,
                 "a program of your own that prints one instance of the family: 'COMMAND ARG...', "
                 "split as a shell splits words and run without a shell; {n} becomes the size "
                 "and {seed} the seed (added last when missing); its instances are the starting "
                 "points")
      ->type_name("'COMMAND {n} ...'");
  instances::add_integer_option(app, "--seed", options.seed, 0, ULLONG_MAX,
                                "seed of the starting instances and of the mutations");
  std::string cost = "cpu";
  app.add_option("--cost", cost,
                 "what is maximised: cpu (CPU seconds, the median of --runs runs), instructions "
                 "(retired in user space, by the hardware counter, else under valgrind; the "
                 "check's run is the counted one), memory (peak resident KiB) or wall (elapsed "
                 "seconds, the median of --runs runs); a gain in time or memory is claimed only "
                 "when 15 paired runs against the slowest shape give a ratio whose interval lies "
                 "above 1")
      ->check(CLI::IsMember(
          std::vector<std::string>(std::begin(meter::cost_names), std::end(meter::cost_names))))
      ->default_str(cost);
  instances::add_integer_option(app, "--runs", options.runs, 1, 1000,
                                "runs of the first program on each instance under --cost cpu or "
                                "wall; its cost is their median");
  instances::add_integer_option(app, "--evaluations", options.evaluations, 1, 1LL << 40,
                                "instances measured at most, the starting ones included");
  instances::add_seconds_option(app, "--time", options.time, 0.001, 1e9,
                                "seconds the search may take at most (it ends after the batch "
                                "that passes them)")
      ->default_str("");
  instances::add_seconds_option(app, "--timeout", options.timeout, 0.001, 1e9,
                                "CPU seconds a program may take on one instance (elapsed "
                                "seconds under --cost wall, and 3 times as many elapsed seconds "
                                "otherwise); passing it is a failure");
  options.jobs = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  instances::add_integer_option(app, "--jobs", options.jobs, 1, 1024,
                                "instances measured at once (default: the online cores); the "
                                "instance found does not depend on it under valgrind's count")
      ->default_str("");
  instances::add_integer_option(app, "--memory", options.memory_mib, 1, 1LL << 30,
                                "address-space limit of each program run, in MiB (as ulimit -v "
                                "sets it); running out of it is a failure; under valgrind it "
                                "limits valgrind too")
      ->default_str("");
  app.add_option("--save", options.save,
                 "write the instance found, or a failure's instance, to this file");
  app.add_option("--json", options.json,
                 "write the costs of the shapes, the instance found (whether it is a gain, and the "
                 "ratio measured again) and the history as JSON");
  app.add_option("--plot", options.plot,
                 "draw the best cost against evaluations into this SVG file, with gnuplot");
  app.add_option("--dot", options.dot,
                 "write the tree found as a Graphviz graph to this file, or drawn by Graphviz's "
                 "dot when its name ends in .svg");
  app.add_flag("--quiet", options.quiet, "no progress line on standard error");
  instances::add_version_flag(app);
  app.footer(
      std::string(instances::tree_shapes_help) +
      "\n"
      "Word orders: random, rising, falling, constant (the first byte repeated).\n"
      "\n"
      "Mutations of a tree: move a vertex, or a whole subtree, under another parent outside\n"
      "it; swap two subtrees; replace a subtree by a copy of another of the same size;\n"
      "swap two vertices' numbers. Of a word: change a byte, copy a block over another\n"
      "place, reverse a block, rotate the word. Each evaluation is checked as crosscheck\n"
      "checks an instance. The search ends after --evaluations instances or --time\n"
      "seconds, whichever comes first.\n"
      "\n"
      "Example:\n"
      "  slowest --family tree --programs tree_count_brute,tree_count_pairs --n 300 \\\n"
      "      --evaluations 200 --save worst.txt\n");
  if (const int status = instances::parse_arguments(app, argc, argv, closed_descriptors);
      status >= 0) {
    return status;
  }
  for (std::size_t i = 0; i < std::size(instances::alphabet_names); ++i) {
    if (instances::alphabet_names[i] == alphabet) {
      options.kind = static_cast<instances::alphabet>(i);
    }
  }
  options.cost = *meter::cost_named(cost);
  // The lists are split here, so that a list of commas alone is refused and never takes the
  // next option as its value.
  if (!split_list("--programs", programs, options.programs)) return 2;
  if (app.count("--shape") > 0 && !split_list("--shape", shapes, options.shapes)) return 2;
  if (!check_combination(app, options, family, generator_command)) return 2;
  if ((closed_descriptors & (1 << STDOUT_FILENO)) != 0) {
    std::fputs("slowest: cannot write the result: standard output is closed\n", stderr);
    return 2;
  }
  return -1;
}

}  // namespace slowest
