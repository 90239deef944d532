#pragma once
// The programs that a campaign compares: names are looked up in the folder of the running tool,
// paths (with a /) are taken as they are.

#include <string>
#include <vector>

#include "tools/checking/check.h"
#include "tools/checking/sources.h"

namespace checking {

// Appends the programs of `names` to `programs`; false, after a message from `tool`, when one of
// them cannot be run.
bool find_programs(const std::vector<std::string>& names, std::vector<program>& programs,
                   const char* tool = "crosscheck");

// Notes on standard error where the programs are known to agree only on part of the family.
void note_known_differences(const std::vector<program>& programs, const family_settings& family);

}  // namespace checking
