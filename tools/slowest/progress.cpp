/*
 * Prints the state of a running search to standard error. update may be called as often as the
 * caller likes, since it decides itself whether to print; finish ends the line and turns later
 * updates into no-ops.
 */
#include "tools/slowest/progress.h"

#include <unistd.h>

#include <cstdio>

#include "tools/slowest/cost.h"

namespace slowest {

progress_line::progress_line(bool enabled, const slowest_options& options)
    : enabled_(enabled),
      terminal_(isatty(STDERR_FILENO) == 1),
      total_(options.evaluations),
      cost_(options.cost) {}

void progress_line::update(long long evaluations, double best, double slowest_shape) {
  const auto now = std::chrono::steady_clock::now();
  // Only output that is not a terminal is held back; next_ starts at the clock's epoch, so the
  // first update prints at once.
  if (!enabled_ || (!terminal_ && now < next_)) return;
  next_ = now + std::chrono::seconds(10);
  std::string ratio;
  if (slowest_shape > 0) {
    char text[48];
    std::snprintf(text, sizeof text, ", %.2fx the slowest shape", best / slowest_shape);
    ratio = text;
  }
  // The escape sequence clears the old line, so a shorter text leaves no remains of a longer one.
  std::fprintf(stderr, "%sslowest: %lld of %lld evaluations, best %s%s%s",
               terminal_ ? "\r\033[K" : "", evaluations, total_, cost_text(best, cost_).c_str(),
               ratio.c_str(), terminal_ ? "" : "\n");
  std::fflush(stderr);
  shown_ = true;
}

void progress_line::finish() {
  if (enabled_ && shown_ && terminal_) std::fputs("\n", stderr);
  enabled_ = false;
}

}  // namespace slowest
