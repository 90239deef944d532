#pragma once
// The files that growth writes: --json, --plot and --save, checked before the first run and
// written whole.

#include <string>

namespace growth {

// False, after a message, when `path` (given with `option`) cannot be written: it is not a
// regular file, or its folder does not take new files.
bool check_writable(const std::string& option, const std::string& path);

// Writes `content` to `path` whole or not at all; false after a message.
bool write_whole(const std::string& path, const std::string& content);

}  // namespace growth
