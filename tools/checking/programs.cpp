/*
 * Turns program names into runnable paths and prints notes about programs that agree on only part
 * of the family. find_programs fills the list in the order of the names and stops at the first one
 * that cannot be executed. note_known_differences then reads the finished list and matches on the
 * last path component, so a program given by path is recognised too.
 */
#include "tools/checking/programs.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace checking {
namespace {

// The folder that holds this program, where programs given by name are looked up.
std::string own_folder() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  std::string folder(path, static_cast<std::size_t>(length));
  return folder.substr(0, folder.rfind('/'));
}

std::string base_name(const std::string& path) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned.
  return path.substr(path.rfind('/') + 1);
}

}  // namespace

bool find_programs(const std::vector<std::string>& names, std::vector<program>& programs,
                   const char* tool) {
  const std::string folder = own_folder();
  for (const std::string& name : names) {
    const std::string path = name.find('/') == std::string::npos ? folder + "/" + name : name;
    // Programs appended before a failure stay in the list.
    if (access(path.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "%s: cannot run %s: %s\n", tool, path.c_str(), std::strerror(errno));
      return false;
    }
    programs.push_back({name, path});
  }
  return true;
}

void note_known_differences(const std::vector<program>& programs, const family_settings& family) {
  std::vector<std::string> bases;
  for (const program& p : programs) bases.push_back(base_name(p.path));
  auto has = [&](const char* base) {
    return std::find(bases.begin(), bases.end(), base) != bases.end();
  };
  if (family.trees && has("tree_count_bounded") &&
      (family.tree.k.low != 3 || family.tree.k.high != 3)) {
    std::fputs(
        "crosscheck: note: tree_count_bounded honours K; the cherry counters agree with it "
        "only for K = 3\n",
        stderr);
  }
  if (!family.trees && has("preorder_brute") && has("preorder_greedy") &&
      family.word.kind == instances::alphabet::bytes) {
    std::fputs(
        "crosscheck: note: preorder_brute and preorder_greedy agree on admissible words only "
        "(bytes below 0x7B)\n",
        stderr);
  }
}

}  // namespace checking
