#include "tools/checking/output_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace checking {
namespace {

// What names a file: the device and inode of an existing one; else its folder, as the kernel
// resolves it when it exists, and its name.
struct file_identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string place;
  bool operator==(const file_identity&) const = default;
};

file_identity identity(const std::string& path) {
  file_identity id;
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    id.exists = true;
    id.device = info.st_dev;
    id.inode = info.st_ino;
    return id;
  }
  // The folder as given, as the kernel resolves it: "d/.." is resolved through d when d is a
  // link. A folder that cannot be resolved leaves the path as given.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  char real[PATH_MAX];
  id.place =
      realpath(folder.c_str(), real) == nullptr
          ? path
          : std::string(real) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
  return id;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  return identity(a) == identity(b);
}

bool paths_distinct(const std::vector<std::pair<std::string, std::string>>& outputs,
                    const char* program) {
  std::vector<file_identity> seen;
  for (const auto& [option, path] : outputs) {
    seen.push_back(path.empty() ? file_identity{} : identity(path));
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
      if (path.empty() || outputs[i].second.empty() || !(seen[i] == seen.back())) continue;
      const std::string& first = outputs[i].second;
      if (first == path) {
        std::fprintf(stderr, "%s: %s and %s name the same file \"%s\"\n", program,
                     outputs[i].first.c_str(), option.c_str(), path.c_str());
      } else {
        std::fprintf(stderr, "%s: %s and %s name the same file: \"%s\" and \"%s\"\n", program,
                     outputs[i].first.c_str(), option.c_str(), first.c_str(), path.c_str());
      }
      return false;
    }
  }
  return true;
}

bool folder_for_files(const std::string& folder, const char* program, const char* option) {
  struct stat info {};
  int error = 0;
  if (stat(folder.c_str(), &info) != 0) {
    if (errno != ENOENT || mkdir(folder.c_str(), 0777) != 0) error = errno;
  } else if (!S_ISDIR(info.st_mode)) {
    error = ENOTDIR;
  } else if (access(folder.c_str(), W_OK | X_OK) != 0) {
    error = errno;
  }
  if (error == 0) return true;
  std::fprintf(stderr, "%s: %s %s: %s\n", program, option, folder.c_str(), std::strerror(error));
  return false;
}

}  // namespace checking
