#pragma once
// The command line that the tools measuring programs under limits share: the family and its
// shapes, the programs, the cost, the runs, the limits of a run, the jobs and the files. Each
// option is declared, read and checked here; a tool declares them in the order its help lists
// them, with its own words where the help differs, beside options of its own.

#include <initializer_list>
#include <string>
#include <vector>

#include "tools/instances/instances.h"
#include "tools/meter/cost.h"

namespace CLI {
class App;
}  // namespace CLI

namespace measuring {

// Under a limit of CPU time, a run also ends when it takes this many times the limit on the clock.
inline constexpr double timeout_backstop = 3;

struct measured_options {
  std::vector<std::string> programs;  // as given
  bool trees = true;
  // The shapes of the trees, or the orders of the words, by name; "generator" alone with
  // --generator.
  std::vector<std::string> shapes;
  instances::int_range k{3, 3};
  bool k_is_n = false;  // --k n: K is the size of each instance
  long long leaves = 0;
  instances::alphabet kind = instances::alphabet::letters;
  std::vector<std::string> generator_words;  // the user's generator, split into words, or empty
  unsigned long long seed = 1;
  meter::cost cost = meter::cost::cpu;  // what a run costs
  long long runs = 3;
  // The limit of a run: CPU seconds of the program (wall-clock seconds under --cost wall), with a
  // wall-clock backstop of timeout_backstop times as much.
  double timeout = 10;
  long long jobs = 1;
  long long memory_mib = 0;  // 0: no limit
  std::string save;          // or empty
  std::string json;          // or empty
  std::string plot;          // or empty
  bool quiet = false;
};

// How a comma-separated list is read: as CLI11 splits it, a value of commas alone refused and
// empty names dropped; or split here, any empty name refused.
enum class lists { split_by_parser, empty_names_refused };

// The shared options on one CLI11 parser, and their reading into a measured_options.
class command_line {
 public:
  command_line(CLI::App& app, measured_options& options, const char* tool, lists reading);

  void add_family();
  // `more` follows the shared words of the help.
  void add_programs(const std::string& more);
  void add_shape(const std::string& help);
  void add_k(const std::string& help);
  void add_leaves();
  void add_alphabet(const std::string& more);
  void add_generator(const std::string& more);
  void add_seed(const std::string& help);
  void add_cost(const std::string& help);
  void add_runs(const std::string& help);
  void add_timeout(const std::string& help);
  // `jobs` is the default, which the help names in its own words.
  void add_jobs(long long jobs, const std::string& help);
  void add_memory();
  void add_quiet_and_version();

  // The tree shapes and the word orders, for the help's footer.
  static std::string shapes_help();

  // Parses the command line. Returns -1 when the tool should go on; otherwise the exit status,
  // after the help or the version was written or a usage error reported in one line. The checks
  // of the shared options that need more than one of them come here; `paths` are the options
  // that name a file, none of which may be empty.
  int parse(int argc, char** argv, int closed_descriptors,
            std::initializer_list<const char*> paths);
  // After the tool's own checks: 2, after a message, when standard output was closed at start
  // (bits 1 << fd of `closed_descriptors`); -1 otherwise.
  int output_status(int closed_descriptors) const;

  // False after "TOOL: MESSAGE" on standard error.
  bool refuse(const std::string& message) const;
  // True when there is no --generator or its program can be run; false after a usage error
  // ("Permission denied", not found) before anything runs.
  bool generator_runs() const;
  bool given(const char* option) const;
  const std::string& family() const { return family_; }

 private:
  bool split(const char* option, const std::string& text, std::vector<std::string>& names) const;
  bool check_together(std::initializer_list<const char*> paths);
  bool check_shapes();

  CLI::App& app_;
  measured_options& options_;
  const char* tool_;
  lists reading_;
  std::string family_;
  std::string generator_command_;
  std::string alphabet_ = "letters";
  std::string cost_ = "cpu";
  std::string programs_;  // the lists as given, under lists::empty_names_refused
  std::string shapes_;
};

}  // namespace measuring
