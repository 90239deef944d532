#pragma once
// A generator of the user's own (--generator 'COMMAND ...'): a program that takes a seed on its
// command line and prints one instance on standard output. It is run directly, without a shell,
// with standard input from /dev/null, under --timeout; what it prints must be an instance of the
// family, or the run of the generator has failed.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/process/child_process.h"

namespace generators {

// Bytes of output a generator may print; more is a failure of the generator.
inline constexpr std::size_t generator_output_bytes = std::size_t{64} << 20;

// What one run of the generator gave.
struct generated {
  std::vector<std::string> command;  // as run, the program as given
  std::string text;                  // standard output, when whole
  bool cancelled = false;            // killed because the run was no longer needed
  std::string problem;               // what went wrong, or empty
  std::string errors;                // the start of its standard error, quoted, or empty
};

class generator {
 public:
  // `words`: the command split into words; `trees`: the family its output must belong to.
  generator(std::vector<std::string> words, double timeout, bool trees);

  // The path of the program, looked up in PATH when it has no /; empty with `problem` set when
  // it cannot be run.
  std::string resolve(std::string& problem) const;

  // The command as given, split into words.
  const std::vector<std::string>& words() const { return words_; }

  // The command line of one seed: the words, each {seed} replaced (or the seed added last).
  std::vector<std::string> command(unsigned long long seed) const;

  // Runs the generator for one seed; the child is registered in `groups` under `tag`.
  generated run(unsigned long long seed, process::child_groups* groups, long long tag) const;

  // The paragraph that reports a failed run of the generator, without a newline: the run, the
  // seed, the command as run (quoted for a shell) and what went wrong.
  static std::string failure_text(unsigned long long run, unsigned long long seed,
                                  const generated& made);

 private:
  std::vector<std::string> words_;
  std::string path_;
  double timeout_;
  bool trees_;
};

}  // namespace generators
