#pragma once
// The files a tool is asked to write: two options that name one file would leave only the last
// one written, so they are told apart before anything runs.

#include <string>
#include <utility>
#include <vector>

namespace checking {

// True when `a` and `b` name the same file: an existing file reached through both (the same
// path spelt differently, a hard or a symbolic link), or, for a file not there yet, the same
// name in the same folder.
bool same_file(const std::string& a, const std::string& b);

// False, after a message "PROGRAM: --json and --plot name the same file "x"", when two of the
// outputs given (option, path; an empty path is not asked for) name the same file.
bool outputs_apart(const char* program,
                   const std::vector<std::pair<std::string, std::string>>& outputs);

}  // namespace checking
