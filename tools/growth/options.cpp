#include "tools/growth/options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>

#include "tools/generator/command_line.h"
#include "tools/generator/generator.h"
#include "tools/instances/instance_options.h"

namespace growth {
namespace {

// The names of the shapes of a family: tree shapes, or the orders of words.
template <std::size_t count>
std::vector<std::string> all_names(const std::string_view (&names)[count]) {
  return std::vector<std::string>(std::begin(names), std::end(names));
}

std::vector<std::string> shapes_of(bool trees) {
  if (!trees) return all_names(instances::word_order_names);
  std::vector<std::string> names = all_names(instances::tree_shape_names);
  names.pop_back();  // arbitrary: most of its vertices are unreachable, and only on request
  return names;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

bool refuse(const std::string& message) {
  std::fprintf(stderr, "growth: %s\n", message.c_str());
  return false;
}

// The checks that need more than one option; false after a usage error.
bool check_together(const CLI::App& app, growth_options& options, const std::string& family,
                    const std::string& generator_command) {
  options.trees = family == "tree";
  const bool generated = app.count("--generator") > 0;
  if (generated) {
    const generators::split_words split = generators::split_command(generator_command);
    if (!split.error.empty()) return refuse("--generator: " + split.error);
    if (!generators::has_size_mark(split.words)) {
      return refuse("--generator: the command has no {n}, where the size goes");
    }
    options.generator_words = split.words;
    for (const char* option : {"--shape", "--k", "--leaves", "--alphabet"}) {
      if (app.count(option) > 0) {
        return refuse(std::string(option) + " does not apply with --generator");
      }
    }
    options.shapes = {"generator"};
    std::string problem;
    if (generators::generator(split.words, options.timeout, options.trees)
            .resolve(problem)
            .empty()) {
      return refuse("--generator: " + problem);
    }
  }
  for (const char* option : {"--k", "--leaves"}) {
    if (!options.trees && app.count(option) > 0) {
      return refuse(std::string(option) + " applies to --family tree");
    }
  }
  if (app.count("--limit") > 0 && options.cost != meter::cost::cpu &&
      options.cost != meter::cost::wall) {
    return refuse("--limit is a time: it applies to --cost cpu and --cost wall");
  }
  if (options.trees && app.count("--alphabet") > 0) {
    return refuse("--alphabet applies to --family word");
  }
  if (!generated) {
    const std::vector<std::string> known = shapes_of(options.trees);
    if (options.shapes.empty()) options.shapes = known;
    for (const std::string& shape : options.shapes) {
      bool found = shape == "arbitrary" && options.trees;
      for (const std::string& name : known) found = found || name == shape;
      if (!found) {
        return refuse("--shape: \"" + shape + "\" is not a shape of --family " + family + " (" +
                      joined(known) + (options.trees ? ", arbitrary" : "") + ")");
      }
    }
  }
  for (std::size_t i = 0; i < options.shapes.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (options.shapes[i] == options.shapes[j]) {
        return refuse("--shape: \"" + options.shapes[i] + "\" is given twice");
      }
    }
  }
  for (const char* option : {"--json", "--plot", "--save", "--save-instances"}) {
    if (app.count(option) > 0 && app.get_option(option)->as<std::string>().empty()) {
      return refuse(std::string(option) + ": the path is empty");
    }
  }
  return true;
}

}  // namespace

int parse_options(int argc, char** argv, int closed_descriptors, growth_options& options) {
  CLI::App app{
      "Measures how the cost of each program grows with n on every shape of a family: runs the\n"
      "programs on one instance per shape and size, from LOW to HIGH, doubling, and fits the\n"
      "exponent of n in their cost (--cost: CPU time by default, user + system, of the program\n"
      "and all it waited for).\n"
      "The programs must agree on every instance, as crosscheck asks; the first that fails\n"
      "stops growth, which reports the instance as crosscheck does.\n"
      "Exit status: 0 measured, 1 a program failed or disagreed, 2 a usage error, a program\n"
      "that cannot be run, a generator that failed (after the table of the points measured\n"
      "before), a result that cannot be written or no memory left for growth; 130,\n"
      "143, 129 or 131 after SIGINT, SIGTERM, SIGHUP or SIGQUIT (138, 140 after SIGUSR1,\n"
      "SIGUSR2), after the table of the points measured so far."};
  std::string family;
  std::string generator_command;
  app.add_option("--family", family,
                 "instances: tree (for the tree counters) or word (for the preorder programs)")
      ->required()
      ->check(CLI::IsMember({"tree", "word"}));
  app.add_option("--programs", options.programs,
                 "one or more programs, comma-separated: names in the folder of growth, or paths "
                 "(with a /)")
      ->required()
      ->delimiter(',')
      ->type_name("PROGRAM[,...]");
  app.add_option("--shape", options.shapes,
                 "comma-separated shapes of the trees, or orders of the words (default: every "
                 "tree shape but arbitrary; every order)")
      ->delimiter(',')
      ->type_name("SHAPE[,...]");
  instances::add_range_option(app, "--n", options.sizes,
                              "the sizes: vertices of a tree, bytes of a word; from LOW, doubling, "
                              "up to HIGH, which is measured too",
                              1, 1 << 30);
  instances::add_integer_option(app, "--steps", options.steps, 1, 16,
                                "sizes per doubling of n: 2 gives n, 1.41n, 2n, ...");
  instances::add_k_option(
      app, options.k, options.k_is_n,
      "the parameter K of the trees: a range LOW..HIGH or a value, or n for K = n on every "
      "instance");
  instances::add_integer_option(app, "--leaves", options.leaves, 0, 1 << 30,
                                "leaves of a broom's star, 0 for n/2");
  std::string alphabet = "letters";
  app.add_option("--alphabet", alphabet, "bytes of the words (as instance_gen takes them)")
      ->check(CLI::IsMember(all_names(instances::alphabet_names)))
      ->default_str(alphabet);
  app.add_option("--generator", generator_command,
                 "a program of your own that prints one instance of the family: 'COMMAND ARG...', "
                 "split as a shell splits words and run without a shell; {n} becomes the size "
                 "and {seed} the seed (added last when missing)")
      ->type_name("'COMMAND {n} ...'");
  instances::add_integer_option(app, "--seed", options.seed, 0, ULLONG_MAX,
                                "seed of the instances: each shape and size has one instance");
  instances::add_integer_option(app, "--runs", options.runs, 1, 1000,
                                "runs of each program on each instance, the programs taking "
                                "turns; a point is their median time");
  std::string cost = "cpu";
  app.add_option("--cost", cost,
                 "what a run costs, the measure of every point: cpu (CPU time, user + system), "
                 "instructions (retired in user space: the hardware counter, or valgrind), memory "
                 "(peak resident set) or wall (wall-clock time, for programs that wait)")
      ->check(CLI::IsMember(all_names(meter::cost_names)))
      ->default_str(cost);
  instances::add_seconds_option(app, "--timeout", options.timeout, 0.001, 1e9,
                                "CPU seconds a run may take (wall-clock seconds under --cost "
                                "wall, and a wall-clock backstop of 3 times as much otherwise); "
                                "a program that passes it is over the limit and not run on "
                                "larger sizes of that shape. It also bounds each run of "
                                "--generator, on the clock");
  options.jobs = std::min(4L, std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  instances::add_integer_option(app, "--jobs", options.jobs, 1, 1024,
                                "shapes measured at once (default: 4, or the online cores when "
                                "fewer)")
      ->default_str("");
  instances::add_integer_option(app, "--memory", options.memory_mib, 1, 1LL << 30,
                                "address-space limit of each program run, in MiB (as ulimit -v "
                                "sets it); running out of it is a failure")
      ->default_str("");
  instances::add_seconds_option(app, "--limit", options.limit, 0.001, 1e9,
                                "also report the largest n that each program handles within "
                                "this many seconds on its worst shape (with --cost cpu or wall)")
      ->default_str("");
  app.add_option("--json", options.json, "write the points and the fits to this file as JSON");
  app.add_option("--plot", options.plot,
                 "draw time against n on log-log axes into this SVG file, with gnuplot");
  app.add_option("--save", options.save, "write the instance of a failure to this file");
  app.add_option("--save-instances", options.save_instances,
                 "write every instance measured into this folder, as SHAPE-nN.txt")
      ->type_name("DIR");
  app.add_flag("--quiet", options.quiet, "no progress line on standard error");
  instances::add_version_flag(app);
  app.footer(
      std::string(instances::tree_shapes_help) +
      "\n"
      "Word orders: random, rising, falling, constant (the first byte repeated).\n"
      "\n"
      "A point's cost is the median cost of its runs, in the unit of --cost, its memory\n"
      "the largest peak resident set. The exponent is the least-squares slope of log cost\n"
      "against log n over the points above the noise floor: the cost of a program that\n"
      "reads its input and exits, never less than 20 ms (10^7 instructions), and twice the\n"
      "program's own cost on the smallest instance of all for a program slow to start.\n"
      "With no such point a program is too fast to tell on that shape (under --cost memory,\n"
      "no growth above the floor); with 1 or 2 it has too few points above the floor, and a\n"
      "larger --steps or a wider --n measures more sizes. Under --cost memory the table has\n"
      "one column of memory, the cost.\n"
      "CPU time is summed over the threads of a program and the children it waited for.\n"
      "Instructions are counted by the kernel's hardware counter, or under valgrind where\n"
      "the machine has none (STAR_METER_COUNTER=valgrind in the environment chooses it).\n"
      "Each exponent is printed with its interval: the least-squares one, or the\n"
      "spread of the exponents of single runs when larger. A shape is worst when its\n"
      "interval lies above every other shape's; else the shapes tie, and the slowest of\n"
      "them at the largest n is named. A cost whose log is a line in n is reported as\n"
      "faster than any power of n, with its factor per added unit of n.\n"
      "\n"
      "Example:\n"
      "  growth --family tree --programs tree_count_pairs,tree_count_mont --shape star,random \\\n"
      "      --n 100000..1600000\n");
  if (const int status = instances::parse_arguments(app, argc, argv, closed_descriptors);
      status >= 0) {
    return status;
  }
  for (std::size_t i = 0; i < std::size(instances::alphabet_names); ++i) {
    if (instances::alphabet_names[i] == alphabet)
      options.kind = static_cast<instances::alphabet>(i);
  }
  options.cost = *meter::cost_named(cost);
  if (!check_together(app, options, family, generator_command)) return 2;
  if ((closed_descriptors & (1 << STDOUT_FILENO)) != 0) {
    std::fputs("growth: cannot write the result: standard output is closed\n", stderr);
    return 2;
  }
  return -1;
}

}  // namespace growth
