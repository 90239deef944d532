#pragma once
// What the tests of stress share: running a tool of the build, scripts and folders that go away
// with the test, and an environment variable set for the programs that stress runs.

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/process.h"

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

// A temporary folder, removed with what it holds when the object goes away; files() lists
// hidden files too.
class temp_folder {
 public:
  temp_folder() {
    char name[] = "/tmp/stress-test-XXXXXX";
    if (mkdtemp(name) != nullptr) path_ = name;
  }
  ~temp_folder() {
    for (const std::string& name : files()) unlink((path_ + "/" + name).c_str());
    rmdir(path_.c_str());
  }
  const std::string& path() const { return path_; }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path_.c_str())) {
      while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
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

// Sets an environment variable for the programs that stress runs, while it lives.
class scoped_environment {
 public:
  scoped_environment(const char* name, const std::string& value) : name_(name) {
    if (!value.empty()) setenv(name, value.c_str(), 1);
  }
  ~scoped_environment() { unsetenv(name_); }

 private:
  const char* name_;
};

}  // namespace testing_support
