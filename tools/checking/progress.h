#pragma once
// The progress line on standard error: rewritten in place on a terminal, otherwise a line
// every ten seconds. The first line, with the seed or what else names the campaign, is shown
// at once.

#include <chrono>
#include <string>

namespace checking {

class progress {
 public:
  // `label` names the campaign: "seed 7", "every instance, shard 2/4".
  progress(bool enabled, std::string label, unsigned long long runs);

  // Shows `done` runs when the line is due, or at once with `force`.
  void update(unsigned long long done, bool force = false);
  // Ends the line; nothing is shown after.
  void finish();

 private:
  double seconds() const;

  bool enabled_;
  bool terminal_;
  std::string label_;
  unsigned long long runs_;
  bool shown_ = false;
  double next_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace checking
