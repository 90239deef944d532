#include "tools/checking/output_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace checking {
namespace {

// The path made absolute and without ".", ".." or repeated slashes, by its text alone.
std::string lexical(const std::string& path) {
  std::string whole = path;
  if (!path.starts_with('/')) {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) != nullptr) whole = std::string(here) + "/" + path;
  }
  std::vector<std::string> parts;
  for (std::size_t from = 0; from <= whole.size();) {
    std::size_t slash = whole.find('/', from);
    if (slash == std::string::npos) slash = whole.size();
    const std::string part = whole.substr(from, slash - from);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    from = slash + 1;
  }
  std::string normal;
  for (const std::string& part : parts) normal += "/" + part;
  return normal.empty() ? "/" : normal;
}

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
  const std::string normal = lexical(path);
  const std::size_t slash = normal.rfind('/');
  const std::string folder = slash == 0 ? "/" : normal.substr(0, slash);
  char real[PATH_MAX];
  // The folder as given, not as normalised: "d/.." is resolved through d when d is a link.
  const std::size_t given_slash = path.rfind('/');
  const std::string given_folder = given_slash == std::string::npos ? "."
                                   : given_slash == 0               ? "/"
                                                                    : path.substr(0, given_slash);
  const bool resolved = realpath(given_folder.c_str(), real) != nullptr;
  id.place = (resolved ? std::string(real) : folder) + "/" + normal.substr(slash + 1);
  return id;
}

}  // namespace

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

}  // namespace checking
