#pragma once
// The signals that interrupt stress: SIGINT, SIGTERM and SIGHUP, unless stress was started with
// them ignored (nohup, a background job of a script). They are taken by a thread of their own,
// which ends every running program; the campaign then reports what it found so far.

#include <atomic>
#include <string>

#include "tools/child_process.h"

namespace stress {

// The signal that interrupted stress, or 0.
extern std::atomic<int> interrupted_by;

// Blocks the interrupting signals in this thread (and so in every thread started after it) and
// starts the thread that waits for them: on one, it records it and stops every group.
void watch_interruptions(instances::child_groups& groups);

// "stress: interrupted by SIGINT".
std::string interrupted_text();
// 128 + the signal, after flushing what was printed.
int interrupted_status();

}  // namespace stress
