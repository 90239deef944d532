#include "tools/slowest/cost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/text/text.h"

namespace slowest {
namespace {

double median_of(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Elapsed seconds that a run under valgrind may take: it runs a program many times slower than
// the program runs alone, which the check has limited already.
double counted_timeout(double timeout) {
  return std::max(60.0, 100 * timeout);
}

}  // namespace

bool noisy(meter::cost cost) {
  return cost == meter::cost::cpu || cost == meter::cost::wall;
}

std::string counter_text(const slowest_options& options, const meter::meter& counter) {
  std::string text = std::string(meter::description_of(options.cost)) + " of the first program";
  if (options.cost == meter::cost::instructions)
    return text + ", counted by " + (counter.counting() == meter::counter::hardware ? "the " : "") +
           counter.counter_name();
  if (noisy(options.cost)) {
    text += ", the median of " +
            text::count_of(static_cast<unsigned long long>(options.runs), "run", "runs");
  }
  return text;
}

std::string counter_name(const meter::meter& counter) {
  switch (counter.what()) {
    case meter::cost::instructions:
      return counter.counter_name();
    case meter::cost::wall:
      return "clock";
    default:
      return "rusage";
  }
}

std::string cost_text(double cost, meter::cost kind) {
  if (kind != meter::cost::instructions) return meter::value_text(kind, cost);
  // Two significant digits with a plain exponent: 4.1e7.
  char text[64];
  std::snprintf(text, sizeof text, "%.1e", cost);
  const std::string written = text;
  const std::size_t e = written.find('e');
  return written.substr(0, e) + "e" + std::to_string(std::atoi(written.c_str() + e + 1)) +
         " instructions";
}

evaluator::evaluator(const slowest_options& options, const checking::check_settings& settings,
                     const meter::meter& counter)
    : options_(options), settings_(settings), meter_(counter), checker_(settings) {}

evaluation evaluator::evaluate(const std::string& text, long long tag) {
  evaluation result;
  switch (checker_.check(text, tag)) {
    case checking::checker::outcome::cannot_run:
      result.what = evaluation::outcome::cannot_run;
      result.problem = checker_.problem();
      return result;
    case checking::checker::outcome::cancelled:
      result.what = evaluation::outcome::cancelled;
      return result;
    case checking::checker::outcome::fail:
      result.what = evaluation::outcome::failed;
      result.failed = {0, text, checker_.results(), *checker_.found()};
      result.checked = settings_;
      return result;
    case checking::checker::outcome::agree:
      break;
  }
  // The check's own run of the first program counts as a sample of CPU time and memory.
  const process::child_result& first = checker_.results()[0];
  long long runs = options_.runs;
  if (options_.cost == meter::cost::cpu) {
    result.samples.push_back(first.cpu_seconds);
    --runs;
  } else if (options_.cost == meter::cost::memory) {
    result.samples.push_back(static_cast<double>(first.peak_kib));
    runs = 0;
  } else if (options_.cost == meter::cost::instructions) {
    runs = 1;
  }
  if (!sample(text, runs, result, tag)) return result;
  result.cost = median_of(result.samples);
  return result;
}

void evaluator::measure_again(const std::string& text, evaluation& found, long long tag) {
  if (sample(text, options_.runs, found, tag)) found.cost = median_of(found.samples);
}

bool evaluator::sample(const std::string& text, long long runs, evaluation& into, long long tag) {
  if (runs <= 0) return true;
  if (const int error = input_.set(text); error != 0) {
    into.what = evaluation::outcome::cannot_run;
    into.problem = std::string("cannot hold an instance: ") + std::strerror(error);
    return false;
  }
  const checking::program& first = settings_.programs[0];
  const bool counted = options_.cost == meter::cost::instructions;
  for (long long run = 0; run < runs; ++run) {
    process::child_options child;
    child.stdin_fd = input_.fd();
    child.stdout_path = "/dev/null";
    child.timeout_seconds = counted ? counted_timeout(options_.timeout) : settings_.timeout;
    child.cpu_timeout_seconds = counted ? 0 : settings_.cpu_timeout;
    child.address_space_limit = settings_.memory;
    child.groups = settings_.groups;
    child.tag = tag;
    child.kept_bytes = checking::kept_output_bytes;
    const process::child_result r = meter_.run(first.path, child);
    if (r.cancelled) {
      into.what = evaluation::outcome::cancelled;
      return false;
    }
    if (!r.start_error.empty() || (counted && meter_.value(r) < 0)) {
      into.what = evaluation::outcome::cannot_run;
      into.problem =
          "cannot measure " + first.path +
          (r.start_error.empty() ? ": no count of its instructions" : ": " + r.start_error);
      return false;
    }
    if (r.timed_out && !counted) {
      into.what = evaluation::outcome::failed;
      into.checked = settings_;
      into.checked.programs = {first};
      into.failed = {0,
                     text,
                     {r},
                     {checking::failure_kind::timeout,
                      first.name + " " + checking::how_it_ended(r, into.checked)}};
      return false;
    }
    into.samples.push_back(meter_.value(r));
  }
  return true;
}

}  // namespace slowest
