#pragma once
// What the machine allows a campaign, checked before the first run: open files for the jobs, and
// memory for the largest instance that the options allow.

#include "tools/checking/sources.h"

namespace checking {

// What the check of memory needs to know of a campaign: its family (with the largest sizes), how
// many jobs hold an instance at once, and how many instances it holds besides theirs (a search's
// population and batch).
struct campaign_size {
  family_settings family;
  long long jobs = 1;
  long long held = 0;
};

// Descriptors that one job holds at most while its program starts: the input file, the three
// pipes of the runner (both ends) and the program's own open description of the input.
inline constexpr long long descriptors_per_job = 8;

// Raises the soft limit of open files to the hard limit, then caps `jobs` at what that limit
// allows, with a note on standard error when it does.
void fit_jobs_to_open_files(long long& jobs, const char* program = "crosscheck");

// The bytes of text of the largest instance that the options allow (an upper bound).
unsigned long long largest_instance_bytes(const family_settings& family);

// False, after a usage error on standard error, when the largest instance held by every job
// (see the README: four copies per job and four for the report and shrinking) would not fit in
// the memory that the tool may use: the machine's, or less under an address-space limit or the
// limit of its control group.
// The message comes from `program` and names the sizes as `size_option` (by default --n or
// --length) followed by their range.
bool instances_fit_in_memory(const campaign_size& options, const char* program = "crosscheck",
                             const char* size_option = nullptr);

}  // namespace checking
