/*
 * Registers the options that replace the random family as the source of instances, and after the
 * parse decides whether they fit together and with the rest of the command line. The first
 * function only binds options to storage; the second needs a parsed command line and the family
 * already chosen, and it completes the options with the generator's words and whether a run count
 * was given. The first conflict found is printed and ends the check.
 */
#include "tools/crosscheck/source_options.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "tools/generator/command_line.h"

namespace crosscheck {

void add_source_options(CLI::App& app, crosscheck_options& options,
                        std::string& generator_command) {
  app.add_option(
         "--generator", generator_command,
         "a program of your own that prints one instance of the family: 'COMMAND "
         "ARG...', split as a shell splits words and run without a shell; every {seed} "
         "in an argument becomes the seed of the run, or the seed is added as the last argument")
      ->type_name("'COMMAND ARG...'");
  app.add_flag("--all", options.all,
               "every instance within the ranges of --n and --k, or of --length and --alphabet, "
               "in a fixed order, instead of random ones (--runs, when given, caps their count)");
  app.add_flag("--unlabelled", options.unlabelled,
               "with --all: every unlabelled rooted tree (every shape) of the --n range once, in "
               "preorder labelling (or one random labelling with --relabel), instead of every "
               "labelled tree; the count is printed first, and more than 10^9 are refused unless "
               "--runs or --shard bound them");
  // The check runs before the callback, which is why the callback can dereference the parsed
  // result without testing it. For example, 2/3 is accepted and selects runs 2, 5, 8 and so on,
  // while 4/3 is refused.
  app.add_option_function<std::string>(
         "--shard",
         [&options](const std::string& text) { options.part = *checking::parse_shard(text); },
         "do only the runs r with r = I modulo N, counted from 1 as in the whole campaign")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            // An empty string tells the option library that the text is valid; any other string is
            // its error message.
            return checking::parse_shard(text) ? ""
                                               : "\"" + text + "\" is not I/N with 1 <= I <= N";
          },
          "", "I/N"))
      ->type_name("I/N");
}

bool check_source_options(const CLI::App& app, crosscheck_options& options,
                          const std::string& generator_command) {
  // The value cannot tell a given --runs 1000 from the default of 1000, so the occurrence is
  // recorded.
  options.runs_given = app.count("--runs") > 0;
  auto refuse = [](const std::string& message) {
    std::fprintf(stderr, "crosscheck: %s\n", message.c_str());
    return false;
  };
  if (app.count("--generator") > 0) {
    const generators::split_words split = generators::split_command(generator_command);
    if (!split.error.empty()) return refuse("--generator: " + split.error);
    // Reading the first word relies on split_command reporting an error for a command without
    // words.
    const std::string& program = split.words[0];
    if (program.empty()) return refuse("--generator: the program's name is empty");
    // So 'gen {seed}' passes and 'gen{seed} 5' does not.
    if (program.find(generators::seed_mark) != std::string::npos) {
      return refuse("--generator: {seed} stands in the program's name; it goes in an argument");
    }
    options.generator_words = split.words;
    if (options.all) return refuse("--all does not apply with --generator");
    for (const char* option :
         {"--shape", "--n", "--k", "--leaves", "--relabel", "--alphabet", "--order", "--length"}) {
      if (app.count(option) > 0)
        return refuse(std::string(option) + " does not apply with --generator");
    }
  }
  // Beside --generator this is refused too: --all was turned away above, and without it the first
  // test here fails.
  if (options.unlabelled) {
    if (!options.all) return refuse("--unlabelled applies to --all");
    if (!options.family.trees) return refuse("--unlabelled applies to --family tree");
    if (app.count("--shape") > 0) return refuse("--unlabelled takes every shape; no --shape");
  }
  if (options.all) {
    for (const char* option : {"--leaves", "--order"}) {
      if (app.count(option) > 0) return refuse(std::string(option) + " does not apply with --all");
    }
    // Tested only when --shape was given, since the default list holds every shape.
    if (app.count("--shape") > 0 && !checking::arbitrary_only(options.family.tree)) {
      return refuse(
          "--all takes every tree, or with --shape arbitrary every parent sequence; no other "
          "--shape");
    }
  }
  return true;
}

}  // namespace crosscheck
