#include "tools/slowest/cost.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tools/text/text.h"

namespace slowest {
namespace {

double median_of(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Seconds that a run under valgrind may take: it runs a program many times slower.
double counted_timeout(double timeout) {
  return std::max(60.0, 100 * timeout);
}

// The instructions that the cachegrind files of `folder` count, summed; each file is removed.
// Negative when there is none.
double summed_counts(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return -1;
  double total = -1;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = folder + "/" + entry->d_name;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("summary:", 0) == 0) {
        total = std::max(total, 0.0) + std::strtod(line.c_str() + 8, nullptr);
      }
    }
    std::remove(path.c_str());
  }
  closedir(dir);
  return total;
}

}  // namespace

bool noisy(cost_kind cost) {
  return cost == cost_kind::cpu || cost == cost_kind::wall;
}

std::string counter_text(const slowest_options& options) {
  const std::string runs =
      "the median of " +
      text::count_of(static_cast<unsigned long long>(options.runs), "run", "runs");
  switch (options.cost) {
    case cost_kind::cpu:
      return "CPU time (user + system) of the first program, " + runs;
    case cost_kind::instructions:
      return "instructions of the first program and its children, counted by valgrind "
             "(cachegrind)";
    case cost_kind::memory:
      return "peak resident set of the first program";
    case cost_kind::wall:
      return "elapsed time of the first program, " + runs;
  }
  return "";
}

std::string counter_name(cost_kind cost) {
  switch (cost) {
    case cost_kind::cpu:
      return "cpu time";
    case cost_kind::instructions:
      return "valgrind";
    case cost_kind::memory:
      return "peak resident set";
    case cost_kind::wall:
      return "clock";
  }
  return "";
}

std::string cost_text(double cost, cost_kind kind) {
  char text[64];
  switch (kind) {
    case cost_kind::instructions: {
      // Two significant digits with a plain exponent: 4.1e7.
      std::snprintf(text, sizeof text, "%.1e", cost);
      std::string written = text;
      const std::size_t e = written.find('e');
      const int exponent = std::atoi(written.c_str() + e + 1);
      return written.substr(0, e) + "e" + std::to_string(exponent) + " instructions";
    }
    case cost_kind::memory:
      std::snprintf(text, sizeof text, "%.0f KiB", cost);
      return text;
    default:
      std::snprintf(text, sizeof text, "%.3g s", cost);
      return text;
  }
}

meter::meter(const slowest_options& options, const crosscheck::check_settings& settings)
    : options_(options), settings_(settings), checker_(settings) {
  if (options.cost == cost_kind::instructions) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/slowest-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
  }
}

meter::~meter() {
  if (!folder_.empty()) {
    summed_counts(folder_);
    rmdir(folder_.c_str());
  }
}

evaluation meter::evaluate(const std::string& text, long long tag) {
  evaluation result;
  switch (checker_.check(text, tag)) {
    case crosscheck::checker::outcome::cannot_run:
      result.what = evaluation::outcome::cannot_run;
      result.problem = checker_.problem();
      return result;
    case crosscheck::checker::outcome::cancelled:
      result.what = evaluation::outcome::cancelled;
      return result;
    case crosscheck::checker::outcome::fail:
      result.what = evaluation::outcome::failed;
      result.failed = {0, text, checker_.results(), *checker_.found()};
      result.checked = settings_;
      return result;
    case crosscheck::checker::outcome::agree:
      break;
  }
  if (const int error = input_.set(text); error != 0) {
    result.what = evaluation::outcome::cannot_run;
    result.problem = std::string("cannot hold an instance: ") + std::strerror(error);
    return result;
  }
  const process::child_result& first = checker_.results()[0];
  long long runs = options_.runs;
  switch (options_.cost) {
    case cost_kind::cpu:
      result.samples.push_back(first.cpu_seconds);
      --runs;
      break;
    case cost_kind::memory:
      result.samples.push_back(static_cast<double>(first.peak_kib));
      runs = 0;
      break;
    case cost_kind::instructions:
      runs = 1;
      break;
    case cost_kind::wall:
      break;
  }
  if (!sample(runs, result, tag)) return result;
  result.cost = median_of(result.samples);
  return result;
}

void meter::measure_again(const std::string& text, evaluation& found, long long tag) {
  if (const int error = input_.set(text); error != 0) return;
  sample(options_.runs, found, tag);
  if (found.what == evaluation::outcome::measured) found.cost = median_of(found.samples);
}

bool meter::sample(long long runs, evaluation& into, long long tag) {
  const crosscheck::program& first = settings_.programs[0];
  for (long long run = 0; run < runs; ++run) {
    if (options_.cost == cost_kind::instructions) {
      const double counted = instructions(into, tag);
      if (counted < 0) return false;
      into.samples.push_back(counted);
      continue;
    }
    process::child_options child;
    child.stdin_fd = input_.fd();
    child.stdout_path = "/dev/null";
    child.timeout_seconds = settings_.timeout;
    child.address_space_limit = settings_.memory;
    child.groups = settings_.groups;
    child.tag = tag;
    child.kept_bytes = crosscheck::kept_output_bytes;
    child.own_peak_memory = options_.cost == cost_kind::cpu;
    const auto started = std::chrono::steady_clock::now();
    const process::child_result r = process::run_child(first.path, child);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    if (r.cancelled) {
      into.what = evaluation::outcome::cancelled;
      return false;
    }
    if (r.timed_out) {
      into.what = evaluation::outcome::failed;
      into.checked = settings_;
      into.checked.programs = {first};
      into.failed = {0,
                     "",
                     {r},
                     {crosscheck::failure_kind::timeout,
                      first.name + " " + crosscheck::how_it_ended(r, into.checked)}};
      return false;
    }
    into.samples.push_back(options_.cost == cost_kind::cpu ? r.cpu_seconds : elapsed.count());
  }
  return true;
}

double meter::instructions(evaluation& into, long long tag) {
  const crosscheck::program& first = settings_.programs[0];
  if (folder_.empty()) {
    into.what = evaluation::outcome::cannot_run;
    into.problem = "cannot make a folder for valgrind's counts";
    return -1;
  }
  static const std::string valgrind = process::find_in_path("valgrind");
  process::child_options child;
  child.args = {"--tool=cachegrind",
                "--cache-sim=no",
                "--trace-children=yes",
                "-q",
                "--cachegrind-out-file=" + folder_ + "/%p",
                first.path};
  child.stdin_fd = input_.fd();
  child.stdout_path = "/dev/null";
  child.timeout_seconds = counted_timeout(settings_.timeout);
  child.groups = settings_.groups;
  child.tag = tag;
  child.kept_bytes = 4096;
  const process::child_result r = process::run_child(valgrind, child);
  if (r.cancelled) {
    into.what = evaluation::outcome::cancelled;
    return -1;
  }
  const double counted = summed_counts(folder_);
  if (counted < 0 || !r.start_error.empty()) {
    into.what = evaluation::outcome::cannot_run;
    into.problem = "valgrind counted nothing for " + first.path +
                   (r.start_error.empty() ? "" : ": " + r.start_error);
    return -1;
  }
  return counted;
}

}  // namespace slowest
