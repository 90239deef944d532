#pragma once
// The kernel's hardware counter of instructions retired in user space, for a child process: it
// is opened on the child before the child execs and counts from the exec on, over every thread
// of the program and every child it starts (a child's count is added when that child ends).

#include <sys/types.h>

namespace process {

// A counter that starts when `pid` execs, or -1 when the machine or its settings allow none.
int open_instruction_counter(pid_t pid);

// What the counter counted, and closes it; -1 when it cannot be read.
long long close_instruction_counter(int fd);

// True when this machine counts a process's user-space instructions: a counter opened on this
// process counts a short loop.
bool instruction_counter_works();

}  // namespace process
