#include "tools/checking/output_paths.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "tools/text/quoted.h"

namespace checking {
namespace {

// The path of a file that is not there yet as its folder's real path and its name; the path as
// given when the folder cannot be resolved either.
std::string resolved(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char real[PATH_MAX];
  if (realpath(folder.c_str(), real) == nullptr) return path;
  return std::string(real) + "/" + name;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  const bool a_there = stat(a.c_str(), &first) == 0;
  const bool b_there = stat(b.c_str(), &second) == 0;
  if (a_there && b_there) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  // A file that is there and one that is not are two files.
  return !a_there && !b_there && resolved(a) == resolved(b);
}

bool outputs_apart(const char* program,
                   const std::vector<std::pair<std::string, std::string>>& outputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      const auto& [first_option, first_path] = outputs[i];
      const auto& [second_option, second_path] = outputs[j];
      if (first_path.empty() || second_path.empty() || !same_file(first_path, second_path)) {
        continue;
      }
      std::fprintf(stderr, "%s: %s and %s name the same file %s\n", program, first_option.c_str(),
                   second_option.c_str(), text::quoted(first_path).c_str());
      return false;
    }
  }
  return true;
}

}  // namespace checking
