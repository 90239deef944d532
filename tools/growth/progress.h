#pragma once
// The progress line on standard error: the run being measured and how many are done, rewritten
// in place on a terminal, otherwise a line every ten seconds. Safe to call from every worker.

#include <chrono>
#include <mutex>
#include <string>

namespace growth {

class progress_line {
 public:
  progress_line(bool enabled, std::size_t points);

  // A run begins: `what` names it ("star, n = 4000, run 2 of 3").
  void begin(const std::string& what);
  // Runs are done (measured or passed over).
  void done(std::size_t count = 1);
  // Ends the line; nothing is shown after.
  void finish();

 private:
  void show();

  std::mutex mutex_;
  bool enabled_;
  bool terminal_;
  std::size_t points_;
  std::size_t done_ = 0;
  std::string current_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

}  // namespace growth
