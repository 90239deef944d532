#include "tools/checking/corpus.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "tools/checking/runs.h"
#include "tools/checking/signals.h"
#include "tools/drawing/tree_drawing.h"

namespace checking {
namespace {

// The instance files (regular files named *.in, not hidden: a file being written is) of a corpus
// folder that suit the family, in
// name order.
std::vector<std::string> corpus_files(const std::string& folder, bool trees) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  const std::string other = trees ? "word-" : "tree-";
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat info {};
    if (name[0] != '.' && name.size() > 3 && name.compare(name.size() - 3, 3, ".in") == 0 &&
        name.rfind(other, 0) != 0 && stat((folder + "/" + name).c_str(), &info) == 0 &&
        S_ISREG(info.st_mode)) {
      names.push_back(name);
    }
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Creates the folder if it does not exist; the error number, or 0.
int prepare_folder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if (access(folder.c_str(), W_OK | X_OK) != 0) return errno;
  return 0;
}

// The mode of a new file, from the umask that the tool was started with.
mode_t new_file_mode = 0644;

// Makes an empty file in the folder of `path`, named so that no other process (on this machine or
// another one sharing the folder) takes the same name and the corpus reader skips it: a dot,
// the name of `path` and random letters. Returns the descriptor, or -1 with errno set.
int make_temporary(const std::string& path, std::string& name) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  name = folder + "." + base + ".XXXXXX";
  return mkostemp(name.data(), O_CLOEXEC);
}

// Reads the whole file; the error number, or 0.
int read_whole_file(const std::string& path, std::string& content) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = errno;
    if (got <= 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return error;
}

// Writes a file of a failure; one that cannot be written is reported and makes the status 2.
bool keep_file(report_context& context, const std::string& path, const std::string& content) {
  const int error = write_file(path, content);
  if (error == 0) return true;
  context.write_failed = true;
  if (std::find(context.unwritten.begin(), context.unwritten.end(), path) ==
      context.unwritten.end()) {
    std::fprintf(stderr, "crosscheck: cannot write %s: %s\n", path.c_str(), std::strerror(error));
    context.unwritten.push_back(path);
  }
  return false;
}

// Kept tree instances of up to this many vertices get a Graphviz graph beside them.
constexpr long long graph_vertices = 2000;
// The most that rendering one graph may take (dot draws 2,000 vertices in about half a second).
constexpr double render_seconds = 60;

// Beside the kept tree instance `base`.in: its Graphviz graph `base`.dot, and the graph rendered
// by dot as `base`.svg when dot is on the PATH. A graph that dot cannot render is reported on one
// line and does not change the exit status; a file that cannot be written does.
void keep_graph(report_context& context, const std::string& base, const std::string& text) {
  if (!context.trees) return;
  const auto parents = drawing::parents_of_text(text, graph_vertices);
  if (!parents) return;
  const std::string graph = base + ".dot";
  if (!keep_file(context, graph, drawing::dot_text(*parents))) return;
  if (!context.dot_program) {
    context.dot_program = process::find_in_path("dot");
    if (context.dot_program->empty()) {
      std::fputs(
          "crosscheck: note: dot (Graphviz) is not on the PATH; the corpus keeps .dot files "
          "without "
          ".svg\n",
          stderr);
    }
  }
  if (context.dot_program->empty()) return;
  const std::string picture = base + ".svg";
  auto interrupted = [&] {
    std::fprintf(stderr, "crosscheck: %s is not rendered: %s; the graph is in %s\n",
                 picture.c_str(), interruption().c_str(), graph.c_str());
  };
  if (interrupted_by.load() != 0) return interrupted();
  // Under the tag below every cut, so that only an interruption ends it early.
  const drawing::svg_rendering rendering = drawing::render_svg(
      *context.dot_program, graph, render_seconds, context.settings->groups, LLONG_MIN);
  if (rendering.cancelled && interrupted_by.load() != 0) {
    interrupted();
  } else if (!rendering.error.empty()) {
    std::fprintf(stderr, "crosscheck: cannot render %s: %s\n", picture.c_str(),
                 rendering.error.c_str());
  } else {
    keep_file(context, picture, rendering.svg);
  }
}

}  // namespace

int write_file(const std::string& path, const std::string& content) {
  // A link is followed, so that the file it names is replaced rather than the link.
  std::string target = path;
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  const bool exists = stat(target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) return EINVAL;
  std::string temporary;
  const int fd = make_temporary(target, temporary);
  if (fd < 0) return errno;
  int error = 0;
  for (std::size_t done = 0; done < content.size() && error == 0;) {
    const ssize_t written = write(fd, content.data() + done, content.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = written < 0 ? errno : ENOSPC;
    } else {
      done += static_cast<std::size_t>(written);
    }
  }
  // An existing file keeps its permissions; a new one gets those that open() would give it.
  if (error == 0 && fchmod(fd, exists ? info.st_mode & 07777 : new_file_mode) != 0) error = errno;
  if (error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) unlink(temporary.c_str());
  return error;
}

bool prepare_outputs(const std::string& save, const std::string& corpus) {
  const mode_t mask = umask(0);
  umask(mask);
  new_file_mode = 0666 & ~mask;
  if (!save.empty()) {
    // A --save file is replaced whole by a rename, which can only be done to a regular file.
    struct stat info {};
    if (stat(save.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      std::fprintf(stderr, "crosscheck: --save %s: not a regular file\n", save.c_str());
      return false;
    }
    std::string temporary;
    const int fd = make_temporary(save, temporary);
    if (fd < 0) {
      std::fprintf(stderr, "crosscheck: cannot write %s: %s\n", save.c_str(), std::strerror(errno));
      return false;
    }
    close(fd);
    unlink(temporary.c_str());
  }
  if (!corpus.empty()) {
    if (const int error = prepare_folder(corpus); error != 0) {
      std::fprintf(stderr, "crosscheck: cannot write to the corpus folder %s: %s\n", corpus.c_str(),
                   std::strerror(error));
      return false;
    }
  }
  return true;
}

std::string corpus_name_of(const report_context& context, unsigned long long run) {
  const std::string name = context.source->corpus_name(run);
  if (context.corpus.empty()) return name;
  // Names carry a hash of the campaign's instances; should two campaigns' hashes ever meet, the
  // later one takes the next free name rather than overwrite a file of the other.
  const std::string own = "\ninstances: " + context.source->instances_text() + "\n";
  for (int i = 1;; ++i) {
    const std::string candidate = i == 1 ? name : name + "-" + std::to_string(i);
    const std::string base = context.corpus + "/" + candidate;
    std::string about;
    struct stat info {};
    if (lstat((base + ".in").c_str(), &info) != 0 ||
        (read_whole_file(base + ".txt", about) == 0 && about.find(own) != std::string::npos)) {
      return candidate;
    }
  }
}

void keep_in_corpus(report_context& context, const std::string& name, const failure& f,
                    const std::string& where) {
  if (context.corpus.empty()) return;
  const std::string base = context.corpus + "/" + name;
  std::string about = "command: " + context.command + "\n";
  // "seed: 5" (with the shard, when there is one), or "campaign: every instance" for --all.
  const std::string label = context.source->label();
  about += label.rfind("seed ", 0) == 0 ? "seed: " + label.substr(5) + "\n"
                                        : "campaign: " + label + "\n";
  about += "instances: " + context.source->instances_text() + "\n";
  about += where + "\n";
  about += "kind: " + std::string(kind_names[static_cast<int>(f.why.kind)]) + "\n";
  about += "failure: " + f.why.reason + "\n";
  about += "instance: " + size_of(f.text, context.trees) + ", " + name + ".in\n";
  about += results_text(f.results, *context.settings);
  keep_file(context, base + ".in", f.text);
  keep_file(context, base + ".txt", about);
  keep_graph(context, base, f.text);
}

void save_instance(report_context& context, const std::string& text) {
  if (!context.save.empty()) keep_file(context, context.save, text);
}

std::optional<int> replay_corpus(job_pool& pool, report_context& context, progress& progress_line) {
  if (context.corpus.empty()) return std::nullopt;
  const std::string& corpus = context.corpus;
  std::vector<std::string> files = corpus_files(corpus, context.trees);
  std::erase_if(files, [&](const std::string& name) { return !context.source->replays(name); });
  auto read_file = [&](unsigned long long i) {
    const std::string path = corpus + "/" + files[i];
    std::string content;
    if (const int error = read_whole_file(path, content); error != 0) {
      throw std::runtime_error("cannot read " + path + ": " + std::strerror(error));
    }
    return content;
  };
  const auto failing = pool.first(files.size(), read_file, std::nullopt);
  if (!pool.problem().empty() || pool.out_of_memory()) return -1;
  if (failing) {
    progress_line.finish();
    print("crosscheck: " + failing->why.reason + " on the corpus instance " + corpus + "/" +
          files[failing->index] + "\ninstance of " + size_of(failing->text, context.trees) + ":\n" +
          shown(failing->text, context.trees) + results_text(failing->results, *context.settings));
    return interrupted_by.load() != 0 ? interrupted_status() : finish_report(context);
  }
  if (interrupted_by.load() != 0) {
    progress_line.finish();
    print(interrupted_text() + " while checking the corpus (" + context.source->label() + ")\n");
    return interrupted_status();
  }
  return std::nullopt;
}

}  // namespace checking
