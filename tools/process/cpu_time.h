#pragma once
// The CPU time that the kernel counted for a process, as wait4 reports it.

#include <sys/resource.h>

namespace process {

// The user and system time of a resource usage, in microseconds.
long long microseconds_of_cpu(const rusage& usage);

}  // namespace process
