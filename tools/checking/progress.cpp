/*
 * Prints how far a campaign has come, with a rate and an estimate of the time left. An update is
 * shown once the time set by the last one is reached, and finish() closes the line and turns later
 * updates off.
 */
#include "tools/checking/progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "tools/text/text.h"

namespace checking {

progress::progress(bool enabled, std::string label, unsigned long long runs)
    : enabled_(enabled),
      terminal_(isatty(STDERR_FILENO) == 1),
      label_(std::move(label)),
      runs_(runs) {}

void progress::update(unsigned long long done, bool force) {
  if (!enabled_) return;
  const double elapsed = seconds();
  // next_ starts at 0, so the first call shows its line.
  if (!force && elapsed < next_) return;
  next_ = elapsed + (terminal_ ? 0.5 : 10);
  std::string line = "crosscheck: " + label_ + ", " + std::to_string(done) + " of " +
                     text::count_of(runs_, "run", "runs");
  if (elapsed > 0.2 && done > 0) {
    // With 200 of 1000 runs done after 4 s, the rate is 50 runs/s and 800 / 50 = 16 s are left.
    // done must not exceed runs_, as the difference is unsigned.
    const double rate = static_cast<double>(done) / elapsed;
    char figures[96];
    std::snprintf(figures, sizeof figures, ", %.0f runs/s, %.0f s left", rate,
                  static_cast<double>(runs_ - done) / rate);
    line += figures;
  }
  std::fprintf(stderr, "%s%s%s", terminal_ ? "\r\033[K" : "", line.c_str(), terminal_ ? "" : "\n");
  std::fflush(stderr);
  shown_ = true;
}

void progress::finish() {
  if (shown_ && terminal_) std::fputs("\n", stderr);
  shown_ = false;
  enabled_ = false;
}

double progress::seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace checking
