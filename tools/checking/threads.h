#pragma once
// Worker threads that a memory limit cannot make fail: under an address-space limit (ulimit -v)
// a thread's stack may not fit, and the work then runs on the threads that did start.

#include <cstddef>
#include <functional>

namespace checking {

// Runs work(0) on the calling thread and work(1) .. work(count - 1) on threads of their own, as
// many of them as the system starts; returns when all that ran have ended. Each work must take
// its pieces from a queue shared by all, so that fewer threads do the same work.
void run_on_threads(std::size_t count, const std::function<void(std::size_t)>& work);

// Starts `body` on a detached thread with a small stack (64 KiB), which fits under any memory
// limit that lets the tool start; false when it cannot start.
bool start_small_thread(std::function<void()> body);

}  // namespace checking
