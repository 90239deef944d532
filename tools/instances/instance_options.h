#pragma once
// The command-line options that describe generated instances, shared by instance_gen and
// crosscheck, so that both take the same names and values.

#include <string>

#include "tools/instances/instances.h"

// The option library's types, declared only: the files that build a command line include it.
namespace CLI {
class App;
class Option;
}  // namespace CLI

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

// An option that takes one decimal integer within [min, max]: an optional sign and digits,
// leading zeros still decimal ("010" is 10); anything else, or a value outside the range, is a
// usage error that names the option and the range in plain numbers. The value that `value`
// holds is shown as the default (override with ->default_str).
CLI::Option* add_integer_option(CLI::App& app, const std::string& name, long long& value,
                                long long min, long long max, const std::string& description);
CLI::Option* add_integer_option(CLI::App& app, const std::string& name, unsigned long long& value,
                                unsigned long long min, unsigned long long max,
                                const std::string& description);
// An option that takes a finite decimal number of seconds within [min, max]: an optional sign,
// digits with an optional fraction and an optional decimal exponent ("0.5", "2", "1e-3"); no
// NaN, no infinities, no hex.
CLI::Option* add_seconds_option(CLI::App& app, const std::string& name, double& value, double min,
                                double max, const std::string& description);

// Adds --k as growth and slowest take it: a range LOW..HIGH or a value of 32-bit integers, or
// "n" (then `k_is_n` is set: K is the size of each instance). `k` holds the default.
CLI::Option* add_k_option(CLI::App& app, int_range& k, bool& k_is_n,
                          const std::string& description);

// Adds --version, which prints "<program> <version>" (the program as it was run, without its
// folder) on standard output and ends the program with status 0.
CLI::Option* add_version_flag(CLI::App& app);

// Texts for the help: what each tree shape and each alphabet is.
extern const char* const tree_shapes_help;
extern const char* const alphabets_help;

// The memory that this process may take: the least of this machine's physical memory, the
// address-space limit and the memory limit of its control group, and whose it is ("this
// machine's", "the address-space limit's", "the control group's"); 0 bytes when unknown.
struct usable_memory {
  unsigned long long bytes = 0;
  std::string whose;
};
usable_memory memory_available();
// "11.8 GB".
std::string gigabytes(unsigned long long bytes);

// Parses the command line. Returns -1 when the program should go on; otherwise the exit status:
// 0 after --help or --version was written to standard output, 2 after a usage error was
// reported on standard error as one line "<program>: <cause>" (the program is the last part of
// argv[0]), or after the help or the version could not be written. `closed_descriptors` names the
// standard descriptors that were closed when the program started, as bits 1 << fd (what
// open_standard_descriptors returns): with standard output among them, the help and the version
// fail as unwritable ("Bad file descriptor") even though /dev/null now fills the descriptor.
int parse_arguments(CLI::App& app, int argc, char** argv, int closed_descriptors = 0);

}  // namespace instances
