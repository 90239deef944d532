#pragma once
// The outline of a walk over sizes (--n LOW..HIGH): the ladder, the search at each size, the
// report of every size done, and the files; a failure reported as a single search reports it.

#include "tools/checking/check.h"
#include "tools/meter/meter.h"
#include "tools/process/child_process.h"
#include "tools/slowest/options.h"

namespace slowest {

// Walks the sizes of options.sizes and reports. Returns the exit status: 0 walked, 1 a program
// failed, 2 a problem; 128 + a signal when interrupted, after the sizes done.
int run_walk(const slowest_options& options, const checking::check_settings& settings,
             const meter::meter& counter, process::child_groups& groups, bool utf8);

}  // namespace slowest
