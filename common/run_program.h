#pragma once
// Runs the work of a program on a large stack and turns every failure that would otherwise end
// the process abruptly into one line "<program>: <cause>" on standard error and exit status 1.
//
// The stack is reserved as address space and committed only as the recursion touches it, so
// the depth of a recursion is bounded by memory rather than by a fixed reserve: as much as the
// machine's memory and never less than 256 MiB, or under an address-space limit a quarter of
// the limit. Below it lies an inaccessible guard region; running into the guard is reported as
// stack exhaustion instead of a bare segmentation fault.
//
// No report allocates memory: each is built in a fixed array and written with write(2), so it
// goes out even when memory is exhausted and the tables of the work still hold it.

#include <exception>
#include <string_view>

#include "common/fixed_text.h"

namespace common {

// Thrown for malformed input; the message names what is wrong, without the program name. The
// message is kept in the object itself, so that throwing one needs no allocation beyond the
// exception object (which the runtime takes from its emergency pool when memory is short).
struct input_error : std::exception {
  explicit input_error(std::string_view message) noexcept { text.add(message); }
  explicit input_error(const fixed_text& message) noexcept : text(message) {}
  const char* what() const noexcept override { return text.c_str(); }
  fixed_text text;
};

// Runs `work` on the large stack and returns its result as the exit status. An input_error,
// an allocation failure, an exhausted stack or any other exception ends the run with status 1
// and one line on standard error; nothing escapes. `program` is the name that prefixes that
// line. When `work` returns 0, standard output is flushed, and a failed write of the answer
// ends the run the same way.
int run_program(const char* program, int (*work)());

}  // namespace common
