#include "tools/meter/valgrind.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace meter {
namespace {

// The names in `folder` that start with `prefix`.
std::vector<std::string> names_starting(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list, which run turns into a count of -1.
  if (DIR* listing = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(listing)) {
      if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) {
        names.emplace_back(entry->d_name);
      }
    }
    closedir(listing);
  }
  return names;
}

}  // namespace

long long summary_instructions(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("summary:", 0) != 0) continue;
    char* end = nullptr;
    errno = 0;
    // Parsing starts after the 8 characters of "summary:" and stops at the first non-digit, so
    // "summary: 1200 7" gives 1200. errno is cleared first because strtoll sets it on overflow but
    // does not reset it on success.
    const long long count = std::strtoll(line.c_str() + 8, &end, 10);
    return end != line.c_str() + 8 && errno == 0 && count >= 0 ? count : -1;
  }
  return -1;
}

valgrind_counter::valgrind_counter() {
  valgrind_ = process::find_in_path("valgrind");
  if (valgrind_.empty()) {
    problem_ = "valgrind is not on the PATH";
    return;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/meter-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    problem_ = std::string("cannot make a folder for valgrind's counts: ") + std::strerror(errno);
    return;
  }
  folder_ = pattern;
  std::string truth = process::find_in_path("true");
  if (truth.empty()) truth = "/bin/true";
  process::child_options options;
  options.timeout_seconds = 60;
  // The trial goes through run itself, so valgrind_ and folder_ must be set by now.
  const process::child_result r = run(truth, options);
  if (r.exit_code != 0 || r.instructions <= 0) {
    problem_ = valgrind_ + " does not count the instructions of " + truth;
    if (!r.err.kept.empty()) problem_ += ": " + r.err.kept.substr(0, r.err.kept.find('\n'));
  }
}

valgrind_counter::~valgrind_counter() {
  if (folder_.empty()) return;
  // The empty prefix matches all names; the folder must be emptied because rmdir refuses one that
  // still has files.
  for (const std::string& name : names_starting(folder_, "")) {
    if (name != "." && name != "..") unlink((folder_ + "/" + name).c_str());
  }
  rmdir(folder_.c_str());
}

process::child_result valgrind_counter::run(const std::string& path,
                                            process::child_options options) {
  // Each run's files have a prefix of their own; %p gives each process it becomes a file.
  const std::string prefix = "run-" + std::to_string(next_run_.fetch_add(1)) + "-";
  // No gdbserver (--vgdb=no): its pipes and shared memory in $TMPDIR would outlive a valgrind
  // that is killed.
  std::vector<std::string> args = {"--tool=cachegrind",
                                   "--cache-sim=no",
                                   "--trace-children=yes",
                                   "--vgdb=no",
                                   "-q",
                                   "--log-file=" + folder_ + "/" + prefix + "%p.log",
                                   "--cachegrind-out-file=" + folder_ + "/" + prefix + "%p.out",
                                   "--",
                                   path};
  args.insert(args.end(), options.args.begin(), options.args.end());
  // valgrind's own temporary files (the copy of the command line it keeps while it runs) go into
  // the private folder, through TMPDIR set by env, so that a valgrind that is killed leaves none
  // in the user's; the program sees that TMPDIR too.
  const std::string env = process::find_in_path("env");
  if (!env.empty()) {
    args.insert(args.begin(), {"TMPDIR=" + folder_, valgrind_});
  }
  options.args = std::move(args);
  options.count_instructions = false;
  process::child_result r = process::run_child(env.empty() ? valgrind_ : env, options);
  long long total = -1;
  for (const std::string& name : names_starting(folder_, prefix)) {
    const std::string file = folder_ + "/" + name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".out") == 0) {
      std::ifstream in(file);
      std::stringstream text;
      text << in.rdbuf();
      const long long count = summary_instructions(text.str());
      if (count >= 0) total = (total < 0 ? 0 : total) + count;
    }
    unlink(file.c_str());
  }
  r.instructions = total;
  return r;
}

}  // namespace meter
