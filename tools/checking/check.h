#pragma once
// Checking one instance: every program runs on the same text, and their results are compared.
// A disagreement is a verdict of one kind, which shrinking keeps.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/process/child_process.h"

namespace checking {

using process::child_result;

// Bytes of each program's standard output and error that are held; longer streams are
// compared by their size and a hash of all their bytes.
constexpr std::size_t kept_output_bytes = std::size_t{1} << 20;

struct program {
  std::string name;  // as given
  std::string path;
};

// The kinds of failure, which shrinking keeps.
enum class failure_kind {
  timeout,
  out_of_memory,
  crash,
  standard_error,
  different_status,
  different_output
};
inline constexpr const char* kind_names[] = {
    "timeout", "out of memory", "crash", "standard error", "different status", "different output"};

struct verdict {
  failure_kind kind;
  std::string reason;  // names the programs too; shrinking keeps it as it stands
};

// What a check of the programs is given besides the instance.
struct check_settings {
  std::vector<program> programs;
  double timeout = 10;
  std::optional<unsigned long long> memory;  // address-space limit in bytes
  process::child_groups* groups = nullptr;
  bool own_peak_memory = false;  // see process::child_options
  // With own_peak_memory, the limit of a run's CPU time in seconds (0: none); `timeout` then
  // stays the wall-clock limit, which catches a program that waits.
  double cpu_timeout = 0;
  // Runs one program; when empty, process::run_child.
  std::function<child_result(const std::string& path, const process::child_options& options)> run;
};

// Sets the limits of every run: under a cost on the clock (`wall_clock`) the clock counts
// `timeout`; otherwise the program's CPU time does, with a wall-clock backstop of `backstop` times
// as much for a program that waits. Runs measure the program's own CPU time and peak memory;
// `memory_mib` (0: none) limits each run's address space.
void set_run_limits(check_settings& settings, bool wall_clock, double timeout, double backstop,
                    long long memory_mib);

// A failing instance with what the programs did on it.
struct failure {
  std::size_t index = 0;
  std::string text;
  std::vector<child_result> results;
  verdict why;
};

// "exit status 1", "killed by signal 9 (Killed)", "ran longer than 10 s and was killed", "took
// more than 10 s of CPU time and was killed".
std::string how_it_ended(const child_result& r, const check_settings& settings);

// Runs every program on one instance and says how they disagree.
class checker {
 public:
  enum class outcome { agree, fail, cancelled, cannot_run };

  explicit checker(const check_settings& settings) : settings_(settings) {}

  // `tag` registers the programs' groups, so that the pool can end the checks it no longer needs.
  outcome check(const std::string& text, long long tag);

  const std::vector<child_result>& results() const { return results_; }
  const std::optional<verdict>& found() const { return verdict_; }
  const std::string& problem() const { return problem_; }

 private:
  child_result run(const program& p, long long tag, std::optional<unsigned long long> memory);
  std::optional<verdict> disagreement() const;

  const check_settings& settings_;
  process::child_input input_;
  std::vector<child_result> results_;
  std::vector<bool> rerun_;  // passed when run again without the memory limit
  std::optional<verdict> verdict_;
  std::string problem_;
};

}  // namespace checking
