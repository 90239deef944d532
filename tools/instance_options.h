#pragma once
// The command-line options that describe generated instances, shared by gen and stress, so
// that both take the same names and values.

#include <CLI/CLI.hpp>
#include <string>

#include "tools/instances.h"

namespace instances {

// Adds --shape, --n, --k, --leaves and --relabel to `app`, writing into `settings`; the values
// that `settings` holds are the defaults shown by --help. `group` heads them in the help.
void add_tree_options(CLI::App& app, tree_settings& settings, const std::string& group);

// Adds --alphabet, --order and --length to `app`, writing into `settings`.
void add_word_options(CLI::App& app, word_settings& settings, const std::string& group);

// Adds an option that takes a range "LOW..HIGH" or a single value, each end within
// [min, max]; the value that `range` holds is the default.
CLI::Option* add_range_option(CLI::App& app, const std::string& name, int_range& range,
                              const std::string& description, long long min, long long max);

// Texts for the help: what each tree shape and each alphabet is.
extern const char* const tree_shapes_help;
extern const char* const alphabets_help;

// Parses the command line. Returns -1 when the program should go on; otherwise the exit status
// after --help (0) or after a usage error has been reported on standard error (2).
int parse_arguments(CLI::App& app, int argc, char** argv);

}  // namespace instances
