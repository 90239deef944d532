/*
 * Tries the entries of PATH from left to right and returns the first candidate that passes both
 * file checks.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tools/process/child_process.h"

namespace process {

std::string find_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t start = 0;;) {
    const std::size_t end = folders.find(':', start);
    // In "a::b" the second entry has end equal to start and comes out empty.
    std::string candidate = folders.substr(start, end == std::string::npos ? end : end - start);
    if (candidate.empty()) candidate.push_back('.');  // the current folder
    candidate.push_back('/');
    candidate.append(name);
    struct stat info {};
    // Directories can pass X_OK too, hence the test for a regular file.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

}  // namespace process
