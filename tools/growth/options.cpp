/*
 * Declares growth's options on a CLI11 parser, parses the command line into the caller's
 * growth_options, and then makes the checks that span several options. Most options are declared
 * through the shared measuring::command_line, the rest are bound here to fields of the struct,
 * whose defaults stand for what was not given. The order matters: declare everything, parse, then
 * check_together, which asks what was given, and last output_status, whose answer becomes the
 * result.
 */
#include "tools/growth/options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>

#include "tools/generator/command_line.h"
#include "tools/instances/instance_options.h"

namespace growth {
namespace {

// The checks of growth's own options that need more than one option; false after a usage error.
bool check_together(const measuring::command_line& line, growth_options& options) {
  if (!options.generator_words.empty()) {
    // One command serves the whole ladder. Without {n} it would be the same at every size, and a
    // slope of cost against n would mean nothing.
    if (!generators::has_size_mark(options.generator_words)) {
      return line.refuse("--generator: the command has no {n}, where the size goes");
    }
    if (!line.generator_runs()) return false;
  }
  // The report compares the limit directly with a point's cost, so both must be in seconds: under
  // --cost memory, --limit 1 would be held against a number of KiB.
  if (line.given("--limit") && options.cost != meter::cost::cpu &&
      options.cost != meter::cost::wall) {
    return line.refuse("--limit is a time: it applies to --cost cpu and --cost wall");
  }
  return true;
}

}  // namespace

int parse_options(int argc, char** argv, int closed_descriptors, growth_options& options) {
  // The statuses after a signal are 128 plus its number on Linux: SIGINT is 2 and gives 130,
  // SIGUSR1 is 10 and gives 138.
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
  measuring::command_line line(app, options, "growth", measuring::lists::split_by_parser);
  line.add_family();
  line.add_programs("");
  line.add_shape(
      "comma-separated shapes of the trees, or orders of the words (default: every tree shape "
      "but arbitrary; every order)");
  // The lower end of 1 keeps log n defined for the fit. The upper end, 1073741824, is the largest
  // power of two that a 32-bit int holds.
  instances::add_range_option(app, "--n", options.sizes,
                              "the sizes: vertices of a tree, bytes of a word; from LOW, doubling, "
                              "up to HIGH, which is measured too",
                              1, 1 << 30);
  // With s steps, neighbouring sizes differ by a factor of 2^(1/s): 1 gives 1000, 2000, 4000, and
  // 4 multiplies by about 1.19 each time.
  instances::add_integer_option(app, "--steps", options.steps, 1, 16,
                                "sizes per doubling of n: 2 gives n, 1.41n, 2n, ...");
  line.add_k(
      "the parameter K of the trees: a range LOW..HIGH or a value, or n for K = n on every "
      "instance");
  line.add_leaves();
  line.add_alphabet("");
  line.add_generator("");
  line.add_seed("seed of the instances: each shape and size has one instance");
  line.add_runs(
      "runs of each program on each instance, the programs taking turns; a point is their "
      "median time");
  line.add_cost(
      "what a run costs, the measure of every point: cpu (CPU time, user + system), instructions "
      "(retired in user space: the hardware counter, or valgrind), memory (peak resident set) or "
      "wall (wall-clock time, for programs that wait)");
  // The backstop is for programs that wait without using CPU time: with --timeout 10 and --cost
  // cpu, one that only sleeps is over the limit after 30 seconds on the clock.
  line.add_timeout(
      "CPU seconds a run may take (wall-clock seconds under --cost wall, and a wall-clock "
      "backstop of 3 times as much otherwise); a program that passes it is over the limit and "
      "not run on larger sizes of that shape. It also bounds each run of --generator, on the "
      "clock");
  // sysconf returns -1 when it cannot tell, which the inner max turns into 1 job. Otherwise 2
  // cores give 2 and 64 give 4. The help text states the 4 by hand.
  line.add_jobs(std::min(4L, std::max(1L, sysconf(_SC_NPROCESSORS_ONLN))),
                "shapes measured at once (default: 4, or the online cores when fewer)");
  line.add_memory();
  // The least value accepted is above 0, which leaves 0 free to mean that no limit was given; the
  // report adds its limit lines only above 0.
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
  line.add_quiet_and_version();
  // The floor's 20 ms and 10^7 instructions are plain text here, not taken from a constant, so a
  // change to the floor has to be repeated in this footer.
  app.footer(
      line.shapes_help() +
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
  // Zero counts as an end too, as after the help; only a negative status goes on to the checks
  // below. The names listed are the options above that write a file or fill a folder.
  if (const int status = line.parse(argc, argv, closed_descriptors,
                                    {"--json", "--plot", "--save", "--save-instances"});
      status >= 0) {
    return status;
  }
  if (!check_together(line, options)) return 2;
  return line.output_status(closed_descriptors);
}

}  // namespace growth
