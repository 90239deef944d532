#pragma once
// The programs that a campaign compares: names are looked up in the folder of stress, paths
// (with a /) are taken as they are.

#include <string>
#include <vector>

#include "tools/stress/check.h"
#include "tools/stress/sources.h"

namespace stress {

// Appends the programs of `names` to `programs`; false, after a message, when one of them
// cannot be run.
bool find_programs(const std::vector<std::string>& names, std::vector<program>& programs);

// Notes on standard error where the programs are known to agree only on part of the family.
void note_known_differences(const std::vector<program>& programs, const family_settings& family);

}  // namespace stress
