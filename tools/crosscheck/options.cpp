/*
 * Turns the argument vector into the settings of a campaign and refuses combinations that the
 * parser cannot judge by itself. Defaults go into the options structure first, parsing overwrites
 * those that were given, and the checks that need several options together follow. The options
 * about the source of the instances are registered and checked by two helpers, called before and
 * after the parse. A second function then copies the fields that concern the runs into the
 * structure from which the instance source is built, so it has to be called on options that were
 * already parsed.
 */
#include "tools/crosscheck/options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <random>

#include "tools/crosscheck/source_options.h"
#include "tools/instances/instance_options.h"

namespace crosscheck {

// The parser holds references to the locals and to `options`, so nothing read from them is final
// until parse_arguments has returned. Each refusal after that prints one line to standard error
// and returns 2, the usage status named in the help.
int parse_options(int argc, char** argv, int closed_descriptors, crosscheck_options& options) {
  CLI::App app{
      "Runs two or more programs on random instances of one family and stops at the first\n"
      "instance on which their standard outputs or exit statuses differ, or one of them writes\n"
      "to standard error, is killed by a signal or runs out of time or memory. Prints that\n"
      "instance as generated, then shrunk to a small one that fails the same way, with what\n"
      "each program did.\n"
      "Exit status: 0 no difference found, 1 a difference found, 2 a usage error, a program\n"
      "that cannot be run, a result that cannot be written or no memory left for crosscheck;\n"
      "130, 143, 129 or 131 after SIGINT, SIGTERM, SIGHUP or SIGQUIT (138, 140 after SIGUSR1,\n"
      "SIGUSR2)."};
  std::string family;
  // Drawn before parsing, so that a given --seed replaces it.
  options.seed = std::random_device{}();
  // sysconf returns -1 when the number is not known; the maximum turns that into one job.
  options.jobs = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
  app.add_option("--family", family,
                 "instances: tree (for the tree counters) or word (for the preorder programs)")
      ->required()
      ->check(CLI::IsMember({"tree", "word"}));
  app.add_option(
         "--programs", options.programs,
         "two or more programs, comma-separated: names in the folder of crosscheck, or paths "
         "(with a /)")
      ->required()
      ->delimiter(',')
      ->type_name("PROGRAM,PROGRAM[,...]");
  instances::add_integer_option(app, "--runs", options.runs, 1, LLONG_MAX,
                                "number of random instances");
  // The empty default string keeps the number drawn for this process out of the help text; --jobs
  // does the same with the core count of the machine.
  instances::add_integer_option(app, "--seed", options.seed, 0, ULLONG_MAX,
                                "seed of the random generator; the same seed repeats a run, for "
                                "any --jobs (default: drawn, and printed)")
      ->default_str("");
  instances::add_seconds_option(app, "--timeout", options.timeout, 0.001, 1e9,
                                "seconds a program may run on one instance");
  instances::add_integer_option(app, "--jobs", options.jobs, 1, 1024,
                                "programs run at once (default: the number of online cores)")
      ->default_str("");
  // The upper bound keeps the later conversion to bytes in range: 2^30 MiB shifted left by 20 is
  // 2^50, well within 64 bits. Zero is not accepted here, because it stands for no limit when the
  // option is absent.
  instances::add_integer_option(app, "--memory", options.memory_mib, 1, 1LL << 30,
                                "address-space limit of each program run, in MiB (as ulimit -v "
                                "sets it); running out of it is a failure of its own")
      ->default_str("");
  instances::add_seconds_option(app, "--shrink-time", options.shrink_time, 0, 1e9,
                                "seconds that shrinking may take at most");
  app.add_option("--save", options.save,
                 "write the failing instance to this file (a regular file or a new name): as "
                 "generated, then shrunk");
  app.add_option("--corpus", options.corpus,
                 "folder of kept failures: its instances are checked first, and every failure "
                 "found is written there (a tree of up to 2,000 vertices also as a Graphviz graph, "
                 ".dot, and as .svg when dot is on the PATH)");
  app.add_flag("--no-shrink", options.no_shrink, "report the failing instance as it was generated");
  app.add_flag("--no-prove", options.no_prove,
               "after shrinking a tree to m vertices, do not try the trees of fewer vertices "
               "(every labelled one when m <= 8, else every shape in its canonical labelling, "
               "until --shrink-time runs out when m > 12)");
  app.add_flag("--quiet", options.quiet, "no progress line on standard error");
  app.add_flag("--no-draw", options.no_draw,
               "no drawing of failing trees of up to 64 vertices below their report (drawn with "
               "box-drawing lines in a UTF-8 locale, ASCII otherwise)");
  std::string generator_command;
  add_source_options(app, options, generator_command);
  instances::add_version_flag(app);

  instances::tree_settings& tree = options.family.tree;
  // Emptied first so that no shape is listed twice. The loop casts each index of tree_shape_names
  // to the enumeration, so the enumerators must count up from 0 in the order of the names; a shape
  // added to one must be added at the same place in the other.
  tree.shapes.clear();
  for (std::size_t i = 0; i < std::size(instances::tree_shape_names); ++i) {
    tree.shapes.push_back(static_cast<instances::tree_shape>(i));
  }
  tree.n = {1, 60};
  instances::add_tree_options(app, tree, "Trees (--family tree)");
  instances::word_settings& word = options.family.word;
  word.kind = instances::alphabet::admissible;
  word.length = {0, 10};
  instances::add_word_options(app, word, "Words (--family word)");
  app.footer(std::string(instances::tree_shapes_help) + "\n" + instances::alphabets_help +
             "\n"
             "Every program reads the same instance text. tree_count_bounded honours K and agrees\n"
             "with the cherry counters (tree_count_pairs, tree_count_brute, tree_count_mont) only\n"
             "for K = 3, the default. preorder_brute and preorder_greedy agree on admissible\n"
             "words, the default alphabet, and differ by design on bytes from 0x7B on. A failing\n"
             "instance shrinks within the family asked for: K stays in its range, and the bytes\n"
             "of a word in the alphabet.\n"
             "\n"
             "Example:\n"
             "  crosscheck --family tree --shape random --n 1..60 --runs 10000 --seed 7 \\\n"
             "      --programs tree_count_pairs,tree_count_brute,tree_count_mont\n");
  if (const int status = instances::parse_arguments(app, argc, argv, closed_descriptors);
      status >= 0) {
    return status;
  }

  // Has to be stored before check_source_options, which reads options.family.trees to judge
  // --unlabelled.
  const bool trees = family == "tree";
  options.family.trees = trees;
  if (!check_source_options(app, options, generator_command)) return 2;
  // Counting occurrences instead of comparing values refuses an option of the other family even
  // when it repeats the default, as in --family word --n 1..60.
  for (const char* option : {"--shape", "--n", "--k", "--leaves", "--relabel"}) {
    if (!trees && app.count(option) > 0) {
      std::fprintf(stderr, "crosscheck: %s applies to --family tree\n", option);
      return 2;
    }
  }
  for (const char* option : {"--alphabet", "--order", "--length"}) {
    if (trees && app.count(option) > 0) {
      std::fprintf(stderr, "crosscheck: %s applies to --family word\n", option);
      return 2;
    }
  }
  // An empty path means "not given" to the rest of the program, so --save "" would silently save
  // nothing; only the count tells the two apart. The same holds for --corpus below.
  if (app.count("--save") > 0 && options.save.empty()) {
    std::fputs("crosscheck: --save: the path is empty\n", stderr);
    return 2;
  }
  if (app.count("--corpus") > 0 && options.corpus.empty()) {
    std::fputs("crosscheck: --corpus: the path is empty\n", stderr);
    return 2;
  }
  // Descriptor 1 is tested as the mask 1 << 1 = 2. Refusing here comes before any program has run,
  // not after a long campaign whose result has nowhere to go.
  if ((closed_descriptors & (1 << STDOUT_FILENO)) != 0) {
    std::fputs("crosscheck: cannot write the result: standard output is closed\n", stderr);
    return 2;
  }
  // The parser is content with one name: --programs a gives one element and a,b gives two, so the
  // minimum is checked here.
  if (options.programs.size() < 2) {
    std::fputs("crosscheck: --programs takes two or more programs, to compare\n", stderr);
    return 2;
  }
  // Negative, because 0 is already an exit status, the one returned after the help.
  return -1;
}

checking::run_settings settings_of_runs(const crosscheck_options& options) {
  // The values are matched by position, so their order must follow the fields of run_settings.
  // Swapping `all` and `runs_given`, both bool, would still compile.
  return {options.family,          options.runs, options.seed,       options.timeout,
          options.generator_words, options.all,  options.runs_given, options.part,
          options.unlabelled};
}

}  // namespace crosscheck
