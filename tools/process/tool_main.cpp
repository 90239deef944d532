#include "tools/process/tool_main.h"

#include <cstdio>
#include <new>

#include "tools/process/child_process.h"

namespace process {

int tool_main(const char* tool, int argc, char** argv, int (*work)(int, char**, int)) {
  // Before anything else is opened, so that no file takes the place of a closed standard stream.
  const int closed = open_standard_descriptors();
  int status = 2;
  try {
    status = work(argc, argv, closed);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory: an instance or an output is too large to hold\n",
                 tool);
    status = 2;
  }
  end_strays();
  return status;
}

}  // namespace process
