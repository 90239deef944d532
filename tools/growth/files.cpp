/*
 * Tests an output path before any work is spent on it and later writes the content, turning each
 * failure into a message on standard error and a false result.
 */
#include "tools/growth/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/checking/corpus.h"

namespace growth {

bool check_writable(const std::string& option, const std::string& path) {
  struct stat info {};
  int error = 0;
  if (stat(path.c_str(), &info) == 0) {
    // Folders and devices such as /dev/null are turned away here, even when writable.
    if (!S_ISREG(info.st_mode)) {
      std::fprintf(stderr, "growth: %s %s: not a regular file\n", option.c_str(), path.c_str());
      return false;
    }
    if (access(path.c_str(), W_OK) != 0) error = errno;
  } else if (errno != ENOENT) {
    error = errno;
  } else {
    const std::size_t slash = path.rfind('/');
    // The slash is kept so that "/x" gives "/" and not an empty path. A missing folder also
    // arrives here, and access then reports it.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (access(folder.c_str(), W_OK | X_OK) != 0) error = errno;
  }
  if (error == 0) return true;
  std::fprintf(stderr, "growth: %s: cannot write %s: %s\n", option.c_str(), path.c_str(),
               std::strerror(error));
  return false;
}

bool write_whole(const std::string& path, const std::string& content) {
  const int error = checking::write_file(path, content);
  if (error == 0) return true;
  std::fprintf(stderr, "growth: cannot write %s: %s\n", path.c_str(), std::strerror(error));
  return false;
}

}  // namespace growth
