#pragma once
// What the tests of crosscheck share: running a tool, planted programs as shell scripts, temporary
// folders, and the processes a run leaves behind.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/process.h"
#include "tools/process/child_process.h"

namespace testing_support {

inline process_result run_tool(const std::string& tool, const std::vector<std::string>& args) {
  return run_path(program_path(tool), args);
}

// A shell script that runs `body`, removed when the object goes away.
class script {
 public:
  explicit script(const std::string& body) : file_("#!/bin/sh\n" + body) {
    chmod(file_.path().c_str(), 0755);
  }
  const std::string& path() const { return file_.path(); }

 private:
  temp_file file_;
};

// The process ids listed in a file, one a line.
inline std::vector<pid_t> pids_in(const temp_file& file) {
  std::istringstream in(file.read());
  std::vector<pid_t> pids;
  for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
  return pids;
}

// True while the process runs (it is neither gone nor a zombie).
inline bool alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z';
}

// A killed process goes a moment after the signal: true when it is gone within a second.
inline bool gone_soon(pid_t pid) {
  for (int i = 0; i < 100 && alive(pid); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !alive(pid);
}

// Each process of the file is gone, given a second for it.
inline void expect_all_gone(const temp_file& pid_file) {
  for (const pid_t pid : pids_in(pid_file)) EXPECT_TRUE(gone_soon(pid)) << "process " << pid;
}

// Runs `program` (a path) with a limit of its own, so that a hang fails the test instead of
// stalling it.
inline process::child_result run_guarded(const std::string& program,
                                         const std::vector<std::string>& args) {
  process::child_options options;
  options.args = args;
  options.timeout_seconds = 120;
  return process::run_child(program, options);
}

// Runs the tool `tool` of the build guarded (run_guarded); a hang fails the test.
inline process::child_result run_tool_guarded(const std::string& tool,
                                              const std::vector<std::string>& args) {
  process::child_result result = run_guarded(program_path(tool), args);
  EXPECT_FALSE(result.timed_out) << tool << " did not end";
  return result;
}

// Starts `argv` (a path first) with standard output going to the file `out_path`; the
// process id. The caller waits for it. SIGINT starts with its default action, or ignored as in a
// background job of a script, whatever the test itself was started with.
inline pid_t start_with_output(const std::vector<std::string>& args, const std::string& out_path,
                               bool sigint_ignored = false) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGINT, sigint_ignored ? SIG_IGN : SIG_DFL);
    const int fd = open(out_path.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

// A temporary folder, removed with what it holds when the object goes away.
class temp_folder {
 public:
  temp_folder() {
    char name[] = "/tmp/crosscheck-test-XXXXXX";
    if (mkdtemp(name) != nullptr) path_ = name;
  }
  ~temp_folder() {
    for (const std::string& name : files(true)) unlink((path_ + "/" + name).c_str());
    rmdir(path_.c_str());
  }
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;
  const std::string& path() const { return path_; }
  // The names in the folder, in order; hidden ones only when asked.
  std::vector<std::string> files(bool hidden = false) const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path_.c_str())) {
      while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && (hidden || name[0] != '.')) names.push_back(name);
      }
      closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

 private:
  std::string path_;
};

// How often `part` occurs in `text`.
inline std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A corpus name with the hash of its campaign written HASH: "tree-seed5-0123abcd-run1.in" is
// "tree-seed5-HASH-run1.in"; names without one stay as they are.
inline std::string unhashed(std::string name) {
  const std::size_t run = name.find("-run");
  if (run == std::string::npos || run < 9 || name[run - 9] != '-') return name;
  const bool hex =
      std::all_of(name.begin() + static_cast<long>(run) - 8, name.begin() + static_cast<long>(run),
                  [](char c) { return std::isxdigit(c) && !std::isupper(c); });
  if (hex) name.replace(run - 8, 8, "HASH");
  return name;
}
inline std::vector<std::string> unhashed(std::vector<std::string> names) {
  for (std::string& name : names) name = unhashed(name);
  return names;
}

// The one name in `folder` that unhashed() makes `name`, or "" when there is none.
template <class Folder>
std::string hashed(const Folder& folder, const std::string& name) {
  for (const std::string& file : folder.files(true)) {
    if (unhashed(file) == name) return file;
  }
  return "";
}

// Sets an environment variable (or unsets it, for nothing) for the programs started while it
// lives; the value it had comes back after.
class scoped_environment {
 public:
  scoped_environment(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~scoped_environment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  scoped_environment(const scoped_environment&) = delete;
  scoped_environment& operator=(const scoped_environment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace testing_support
