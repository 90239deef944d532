#pragma once
// The options that choose where the instances of a campaign come from besides the random
// family: --generator, --all and --shard.

#include <string>

#include "tools/crosscheck/options.h"

// The option library's types, declared only: the files that build a command line include it.
namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace crosscheck {

// Adds --generator (its command text goes to `generator_command`), --all, --unlabelled and
// --shard.
void add_source_options(CLI::App& app, crosscheck_options& options, std::string& generator_command);

// After parsing: splits the generator's command into options.generator_words, and reports the
// options that do not go together (the built-in shape and size options beside --generator,
// --all beside --generator, shapes other than arbitrary, --leaves or --order beside --all,
// --unlabelled without --all, with words or with --shape).
// False after a usage error was printed.
bool check_source_options(const CLI::App& app, crosscheck_options& options,
                          const std::string& generator_command);

}  // namespace crosscheck
