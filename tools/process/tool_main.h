#pragma once
// The main of a tool that runs children: the standard descriptors filled first, the work, no
// memory left reported as one line, and whatever the children left behind ended last.

namespace process {

// Runs `work(argc, argv, closed_descriptors)` and returns its exit status; 2, after
// "<tool>: out of memory: ..." on standard error, when it runs out of memory.
int tool_main(const char* tool, int argc, char** argv, int (*work)(int, char**, int));

}  // namespace process
