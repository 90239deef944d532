#pragma once
// Runs the work of a program on a large stack and turns every failure that would otherwise end
// the process abruptly into one line "<program>: <cause>" on standard error and exit status 1.
//
// The stack is reserved as address space and committed only as the recursion touches it, so
// the depth of a recursion is bounded by memory rather than by a fixed reserve. It is never
// smaller than 256 MiB. Below it lies an inaccessible guard region; running into the guard is
// reported as stack exhaustion instead of a bare segmentation fault.

#include <stdexcept>

namespace common {

// Thrown for malformed input; the message names what is wrong, without the program name.
struct input_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs `work` on the large stack and returns its result as the exit status. An input_error,
// an allocation failure or an exhausted stack ends the run with status 1 and one line on
// standard error. `program` is the name that prefixes that line. When `work` returns 0,
// standard output is flushed, and a failed write of the answer ends the run the same way.
int run_program(const char* program, int (*work)());

}  // namespace common
