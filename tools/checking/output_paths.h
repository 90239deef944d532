#pragma once
// The files a tool writes, checked before the first run: no two options may name the same file.

#include <string>
#include <utility>
#include <vector>

namespace checking {

// True when `a` and `b` name the same file: an existing file reached through both (the same
// path spelt differently, a hard or a symbolic link), or, for a file not there yet, the same
// name in the same folder.
bool same_file(const std::string& a, const std::string& b);

// False, after "PROGRAM: --A and --B name the same file "PATH"" on standard error, when two of
// the (option, path) pairs name one file; empty paths are options not given. Paths are compared
// as files: spellings of one path ("a", "./a", "d/../a") and links to one existing file clash.
bool paths_distinct(const std::vector<std::pair<std::string, std::string>>& outputs,
                    const char* program);

// Makes `folder` when it is missing (its parent must be there); false, after "PROGRAM: OPTION
// FOLDER: why" on standard error, when it cannot be made, is not a folder, or takes no new files.
bool folder_for_files(const std::string& folder, const char* program, const char* option);

}  // namespace checking
