#pragma once
// The progress line on standard error: rewritten in place on a terminal, otherwise a line
// every ten seconds. The first line, with the seed, is shown at once.

#include <chrono>

namespace stress {

class progress {
 public:
  progress(bool enabled, unsigned long long seed, unsigned long long runs);

  // Shows `done` runs when the line is due, or at once with `force`.
  void update(unsigned long long done, bool force = false);
  // Ends the line; nothing is shown after.
  void finish();

 private:
  double seconds() const;

  bool enabled_;
  bool terminal_;
  unsigned long long seed_;
  unsigned long long runs_;
  bool shown_ = false;
  double next_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace stress
