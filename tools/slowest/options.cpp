/*
 * Turns the command line into a filled slowest_options, or into an exit status that ends the
 * program before any search. It works in two stages: options are first registered against fields
 * of the options object, then one parse fills those fields. The checks that involve several
 * options come after the parse, because they need the final values and need to know which options
 * were given. A refused combination ends with status 2. The text given to the parser and its
 * footer is also the program's help, so a change of behaviour elsewhere in slowest has to be
 * carried into it.
 */
#include "tools/slowest/options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>

#include "tools/instances/instance_options.h"

namespace slowest {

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
  // CLI11 binds options to variables by reference, so registering reads nothing: the fields get
  // their values in line.parse below, and no code before it can rely on them. The order of the add
  // calls is also the order in which --help lists the options.
  measuring::command_line line(app, options, "slowest", measuring::lists::empty_names_refused);
  line.add_family();
  line.add_programs("; the first one's cost is maximised, and all must agree");
  // The upper bound, 1 << 30 = 1073741824, leaves room below the largest 32-bit int, 2147483647.
  // The mutations number vertices with int and compute values such as n + 2, which would overflow
  // if sizes up to that largest int were accepted.
  instances::add_range_option(app, "--n", options.sizes,
                              "the size of every instance: vertices of a tree, bytes of a word; "
                              "a range LOW..HIGH walks the sizes from LOW, doubling, up to HIGH, "
                              "searching at each in turn",
                              1, 1 << 30);
  // The factor between neighbouring sizes is the steps-th root of 2: 1 step gives 2, 2 steps about
  // 1.41, 4 steps about 1.19.
  instances::add_integer_option(app, "--steps", options.steps, 1, 16,
                                "sizes per doubling of n in a walk: 2 gives n, 1.41n, 2n, ...");
  // The lower bound is above zero, so an accepted limit always passes the limit > 0 test after the
  // parse. The empty default_str keeps a default value out of the help.
  instances::add_seconds_option(app, "--limit", options.limit, 1e-6, 1e9,
                                "in a walk under --cost cpu or wall: the largest n that the found "
                                "instances take at most this many seconds at, by their fit")
      ->default_str("");
  app.add_option("--save-instances", options.save_instances,
                 "in a walk: write the instance found at every size n to DIR/found-nN.txt")
      ->type_name("DIR");
  line.add_shape(
      "comma-separated starting shapes of the trees, or orders of the words (default: every tree "
      "shape but arbitrary; every order)");
  line.add_k("the parameter K of the trees: a range LOW..HIGH or a value, or n for K = n");
  line.add_leaves();
  line.add_alphabet("; mutations keep to them");
  line.add_generator("; its instances are the starting points");
  line.add_seed("seed of the starting instances and of the mutations");
  line.add_cost(
      "what is maximised: cpu (CPU seconds, the median of --runs runs), instructions (retired in "
      "user space, by the hardware counter, else under valgrind; the check's run is the counted "
      "one), memory (peak resident KiB) or wall (elapsed seconds, the median of --runs runs); a "
      "gain in time or memory is claimed only when two rounds of 15 paired runs against the "
      "slowest shape each give a ratio whose interval lies above 1");
  line.add_runs(
      "runs of the first program on each instance under --cost cpu or wall; its cost is their "
      "median");
  // The LL suffix matters: shifting a 32-bit int by 40 would be undefined.
  instances::add_integer_option(app, "--evaluations", options.evaluations, 1, 1LL << 40,
                                "instances measured at most, the starting ones included");
  instances::add_seconds_option(app, "--time", options.time, 0.001, 1e9,
                                "seconds the search may take at most (it ends after the batch "
                                "that passes them)")
      ->default_str("");
  line.add_timeout(
      "CPU seconds a program may take on one instance (elapsed seconds under --cost wall, and 3 "
      "times as many elapsed seconds otherwise); passing it is a failure");
  // sysconf returns -1 when it cannot tell the number of cores; the maximum with 1 turns that into
  // one job.
  line.add_jobs(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)),
                "instances measured at once (default: the online cores); the instance found does "
                "not depend on it under valgrind's count");
  line.add_memory();
  // An empty path means that the output was not asked for, and write_files skips it. When a search
  // at a single size ends in a failure, find_slowest writes this file alone, with the failure's
  // instance.
  app.add_option("--save", options.save,
                 "write the instance found, or a failure's instance, to this file");
  app.add_option("--json", options.json,
                 "write the costs of the shapes, the instance found (whether it is a gain, and the "
                 "ratio measured again) and the history as JSON (in a walk: every size's costs and "
                 "the fits)");
  app.add_option("--plot", options.plot,
                 "draw the best cost against evaluations into this SVG file, with gnuplot (in "
                 "a walk: the cost against n, the found instances against every shape)");
  app.add_option("--dot", options.dot,
                 "write the tree found as a Graphviz graph to this file, or drawn by Graphviz's "
                 "dot when its name ends in .svg");
  line.add_quiet_and_version();
  app.footer(
      line.shapes_help() +
      "Mutations of a tree: move a vertex, or a whole subtree, under another parent outside\n"
      "it; swap two subtrees; replace a subtree by a copy of another of the same size;\n"
      "swap two vertices' numbers. Of a word: change a byte, copy a block over another\n"
      "place, reverse a block, rotate the word. Each evaluation is checked as crosscheck\n"
      "checks an instance. The search ends after --evaluations instances or --time\n"
      "seconds, whichever comes first.\n"
      "\n"
      "With --n LOW..HIGH the search runs at each size of the ladder in turn, --evaluations at\n"
      "each, starting from every shape there and from the instance found at the size before,\n"
      "grown to this one: a tree repeated below its root, its chains lengthened, or its widest\n"
      "vertex widened by copies of its children's subtrees; a word repeated, or its bytes\n"
      "stretched into blocks. The cost of each shape and of the found instances is fitted as\n"
      "growth fits it, and the found instances are said to grow faster only when their interval\n"
      "lies above every shape's.\n"
      "\n"
      "Examples:\n"
      "  slowest --family tree --programs tree_count_brute,tree_count_pairs --n 300 \\\n"
      "      --evaluations 200 --save worst.txt\n"
      "  slowest --family tree --programs tree_count_pairs --n 1000..64000 --cost instructions \\\n"
      "      --evaluations 100 --save-instances found\n");
  // A status of zero or more ends the run here and is passed on as it is; a negative one means
  // that parsing succeeded and the checks go on. --save-instances names a directory, is not in
  // this list of outputs, and has its own check below.
  if (const int status =
          line.parse(argc, argv, closed_descriptors, {"--save", "--json", "--plot", "--dot"});
      status >= 0) {
    return status;
  }
  // The graph is drawn from the parent list of the best instance, which a word does not have.
  if (!options.dot.empty() && !options.trees) {
    line.refuse("--dot applies to --family tree");
    return 2;
  }
  if (!line.generator_runs()) return 2;
  // For a walk this is the largest size: --n 1000..64000 gives 64000. The memory check in up_front
  // uses n, so it covers the top of the ladder.
  options.n = options.sizes.high;
  if (!options.walks()) {
    // Asks whether each option was given, not what it holds, so --steps is refused without a walk
    // even when its value equals the default.
    for (const char* option : {"--steps", "--limit", "--save-instances"}) {
      if (line.given(option)) {
        line.refuse(std::string(option) + " applies to a walk, --n LOW..HIGH");
        return 2;
      }
    }
  }
  // A --limit without a walk has been refused above, so what remains is the unit: instructions and
  // memory are not measured in seconds and cannot be compared with it.
  if (options.limit > 0 && options.cost != meter::cost::cpu && options.cost != meter::cost::wall) {
    line.refuse("--limit is a time: it applies under --cost cpu or wall");
    return 2;
  }
  // The value alone cannot tell an option left out from one given an empty path, hence the
  // question to the command line first.
  if (line.given("--save-instances") && options.save_instances.empty()) {
    line.refuse("--save-instances: the path is empty");
    return 2;
  }
  return line.output_status(closed_descriptors);
}

}  // namespace slowest
