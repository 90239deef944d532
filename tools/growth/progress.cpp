/*
 * Counts runs and names the newest one; begin and done both end in show, which decides whether a
 * line is due, and finish turns it off for good.
 */
#include "tools/growth/progress.h"

#include <unistd.h>

#include <cstdio>

namespace growth {

progress_line::progress_line(bool enabled, std::size_t points)
    : enabled_(enabled), terminal_(isatty(STDERR_FILENO) == 1), points_(points) {}

void progress_line::begin(const std::string& what) {
  const std::lock_guard<std::mutex> lock(mutex_);
  current_ = what;
  show();
}

void progress_line::done(std::size_t count) {
  const std::lock_guard<std::mutex> lock(mutex_);
  done_ += count;
  show();
}

void progress_line::finish() {
  const std::lock_guard<std::mutex> lock(mutex_);
  // On a terminal the last line still lacks its newline; elsewhere show wrote it.
  if (shown_ && terminal_) std::fputs("\n", stderr);
  enabled_ = false;
}

// The caller holds mutex_, which this must not lock again.
void progress_line::show() {
  const auto now = std::chrono::steady_clock::now();
  if (!enabled_ || (!terminal_ && now < next_)) return;
  next_ = now + std::chrono::seconds(10);
  std::fprintf(stderr, "%sgrowth: %zu of %zu runs done, measuring %s%s",
               terminal_ ? "\r\033[K" : "", done_, points_, current_.c_str(),
               terminal_ ? "" : "\n");
  std::fflush(stderr);
  shown_ = true;
}

}  // namespace growth
