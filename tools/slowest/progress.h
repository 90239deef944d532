#pragma once
// The progress line on standard error: the evaluations, the best cost so far and its ratio to
// the slowest shape; rewritten in place on a terminal, otherwise a line every ten seconds.

#include <chrono>
#include <string>

#include "tools/slowest/options.h"

namespace slowest {

class progress_line {
 public:
  progress_line(bool enabled, const slowest_options& options);

  // After a batch: `evaluations` so far, the best cost and the slowest shape's.
  void update(long long evaluations, double best, double slowest_shape);
  void finish();

 private:
  bool enabled_;
  bool terminal_;
  long long total_;
  meter::cost cost_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace slowest
