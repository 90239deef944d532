#pragma once
// The signals that interrupt a tool: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1 and SIGUSR2,
// unless the tool was started with them ignored (nohup, `trap '' HUP`). SIGINT and SIGQUIT, which
// a shell ignores in a background job of a script, then still count when a process sends them
// (kill), not when the terminal's keys do.
// They are taken by a thread of their own, which ends every running program; the campaign then
// reports what it found so far.

#include <atomic>
#include <string>

#include "tools/process/child_process.h"

namespace checking {

// The signal that interrupted the tool, or 0.
extern std::atomic<int> interrupted_by;

// Blocks the interrupting signals in this thread (and so in every thread started after it) and
// starts the thread that waits for them: on one, it records it and stops every group.
void watch_interruptions(process::child_groups& groups);

// "interrupted by SIGINT".
std::string interruption();
// "crosscheck: interrupted by SIGINT", named for `program`.
std::string interrupted_text(const char* program = "crosscheck");
// 128 + the signal, after flushing what was printed.
int interrupted_status();

}  // namespace checking
