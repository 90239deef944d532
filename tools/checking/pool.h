#pragma once
// The workers: each has a checker of its own and takes the next instance in order. A search
// over instances 0..count-1 returns the lowest failing one once every lower one has passed, so
// its answer does not depend on how many workers there are.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/checking/check.h"
#include "tools/checking/progress.h"

namespace checking {

// Thrown by the maker of an instance whose source failed (a generator of the user's own): it
// ends the search, as a failing check would, when no lower index fails; then problem() holds
// its message.
struct source_failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class job_pool {
 public:
  job_pool(std::size_t jobs, const check_settings& settings);

  std::size_t size() const { return checkers_.size(); }

  // Checks the instances make(0..count-1), several at once, and returns the lowest index that
  // fails (with `expected` as its reason, when given) once every lower index has passed.
  // Nothing when all pass, or when the run was stopped before (see stopped() and problem()):
  // then what failed so far is returned. `progress_line`, when given, is updated meanwhile.
  std::optional<failure> first(unsigned long long count,
                               const std::function<std::string(unsigned long long)>& make,
                               const std::optional<std::string>& expected,
                               progress* progress_line = nullptr,
                               std::optional<std::chrono::steady_clock::time_point> deadline = {});

  // True when the checks were ended early: interrupted, out of time or a fatal problem.
  bool stopped() const { return settings_.groups->stopped() || out_of_time_; }
  bool out_of_time() const { return out_of_time_; }
  bool out_of_memory() const { return out_of_memory_.load(); }
  // What made the checks impossible (a program that cannot be run, ...), or empty.
  const std::string& problem() const { return problem_; }
  // The instances of the last search that passed.
  unsigned long long passed() const { return passed_; }
  checker& first_checker() { return *checkers_[0]; }

 private:
  void fail(const std::string& problem);

  const check_settings& settings_;
  std::vector<std::unique_ptr<checker>> checkers_;
  std::mutex problem_mutex_;
  std::string problem_;
  std::atomic<bool> out_of_memory_{false};
  bool out_of_time_ = false;
  unsigned long long passed_ = 0;
};

}  // namespace checking
