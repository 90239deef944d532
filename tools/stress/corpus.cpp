/*
 * Keeps failing instances on disk and runs them again later. prepare_outputs tests the save file
 * and the corpus folder for writing; keep_in_corpus and save_instance then write to them, noting a
 * write error in the shared report context instead of stopping. replay_corpus lists the stored .in
 * files, feeds them to the job pool by index and turns the outcome into an optional exit status.
 * An empty corpus or save path switches the matching step off.
 */
#include "tools/stress/corpus.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/stress/runs.h"
#include "tools/stress/signals.h"

namespace stress {
namespace {

// The instance files (regular files named *.in) of a corpus folder that suit the family, in
// name order.
std::vector<std::string> corpus_files(const std::string& folder, bool trees) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  // Only the other family's prefix excludes a file: with trees set, word-1.in is skipped, while
  // tree-1.in and misc.in are both kept.
  const std::string other = trees ? "word-" : "tree-";
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat info {};
    // The size test runs first so that size() - 3 cannot wrap around on short names, and it also
    // drops a file called just ".in". stat follows symbolic links, so a link to a regular file
    // counts.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".in") == 0 &&
        name.rfind(other, 0) != 0 && stat((folder + "/" + name).c_str(), &info) == 0 &&
        S_ISREG(info.st_mode)) {
      names.push_back(name);
    }
  }
  closedir(dir);
  // readdir gives no particular order; sorting makes an index mean the same file on each run over
  // the same folder.
  std::sort(names.begin(), names.end());
  return names;
}

// Creates the folder if it does not exist; the error number, or 0.
int prepare_folder(const std::string& folder) {
  // A missing parent folder is an error, since mkdir creates one level only. EEXIST is also what a
  // plain file of that name gives, hence the directory test below.
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if (access(folder.c_str(), W_OK | X_OK) != 0) return errno;
  return 0;
}

}  // namespace

// Replaces the file's content and returns 0 or the error number of the first failure.
int write_file(const std::string& path, const std::string& content) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  std::size_t done = 0;
  int error = 0;
  // write may take fewer bytes than asked: if 6 of 10 are taken, done becomes 6 and the next call
  // offers the remaining 4.
  while (done < content.size()) {
    const ssize_t written = write(fd, content.data() + done, content.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of zero bytes sets no errno, so it is reported as a full disk; treating it as
      // progress would loop forever.
      error = written < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  // close can report a delayed write error, but it must not replace an earlier one.
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

bool prepare_outputs(const std::string& save, const std::string& corpus, bool& save_created) {
  save_created = false;
  if (!save.empty()) {
    // Must come before the open below, which creates the file and would make this test find it
    // every time.
    save_created = access(save.c_str(), F_OK) != 0;
    // Without O_TRUNC an existing save file keeps its content until save_instance has something to
    // write.
    const int fd = open(save.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      std::fprintf(stderr, "stress: cannot write %s: %s\n", save.c_str(), std::strerror(errno));
      return false;
    }
    close(fd);
  }
  if (!corpus.empty()) {
    if (const int error = prepare_folder(corpus); error != 0) {
      std::fprintf(stderr, "stress: cannot write to the corpus folder %s: %s\n", corpus.c_str(),
                   std::strerror(error));
      return false;
    }
  }
  return true;
}

// Writes two files with the same base name: the bare instance as .in, which replay_corpus can read
// back, and a readable description as .txt. If the first fails, the second is still tried.
void keep_in_corpus(report_context& context, const std::string& name, const failure& f,
                    const std::string& where) {
  if (context.corpus.empty()) return;
  const std::string base = context.corpus + "/" + name;
  std::string about = "command: " + context.command + "\n";
  about += "seed: " + std::to_string(context.seed) + "\n";
  about += where + "\n";
  about += "kind: " + std::string(kind_names[static_cast<int>(f.why.kind)]) + "\n";
  about += "failure: " + f.why.reason + "\n";
  about += "instance: " + size_of(f.text, context.trees) + ", " + name + ".in\n";
  about += results_text(f.results, *context.settings);
  for (const auto& [path, content] :
       {std::pair<std::string, const std::string&>{base + ".in", f.text}, {base + ".txt", about}}) {
    if (const int error = write_file(path, content); error != 0) {
      std::fprintf(stderr, "stress: cannot write %s: %s\n", path.c_str(), std::strerror(error));
      context.write_failed = true;
    }
  }
}

void save_instance(report_context& context, const std::string& text) {
  if (context.save.empty()) return;
  // Set before the write, so it stands even when the write fails; write_failed tells the two cases
  // apart.
  context.saved = true;
  if (const int error = write_file(context.save, text); error != 0) {
    std::fprintf(stderr, "stress: cannot write %s: %s\n", context.save.c_str(),
                 std::strerror(error));
    context.write_failed = true;
  }
}

// Returns nothing when the run may go on, -1 when the pool reports a problem or ran out of memory,
// and otherwise the exit status to end with.
std::optional<int> replay_corpus(job_pool& pool, report_context& context, progress& progress_line) {
  if (context.corpus.empty()) return std::nullopt;
  const std::string& corpus = context.corpus;
  std::vector<std::string> files = corpus_files(corpus, context.trees);
  if (context.source != nullptr) {
    std::erase_if(files, [&](const std::string& name) { return !context.source->replays(name); });
  }
  // Jobs look names up by index, so files must not change from here on; the same index later names
  // the failing file.
  auto read_file = [&](unsigned long long i) {
    const std::string path = corpus + "/" + files[i];
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    if (in) content << in.rdbuf();
    if (!in || in.bad()) throw std::runtime_error("cannot read " + path);
    return content.str();
  };
  const auto failing = pool.first(files.size(), read_file, std::nullopt);
  if (!pool.problem().empty() || pool.out_of_memory()) return -1;
  // Tested before the interruption, so a failure already found is still printed when a signal
  // arrives; only the status then reflects the signal.
  if (failing) {
    progress_line.finish();
    print("stress: " + failing->why.reason + " on the corpus instance " + corpus + "/" +
          files[failing->index] + "\ninstance of " + size_of(failing->text, context.trees) + ":\n" +
          shown(failing->text, context.trees) + results_text(failing->results, *context.settings));
    return interrupted_by.load() != 0 ? interrupted_status() : finish_report(context);
  }
  if (interrupted_by.load() != 0) {
    progress_line.finish();
    print(interrupted_text() + " while checking the corpus (seed " + std::to_string(context.seed) +
          ")\n");
    return interrupted_status();
  }
  return std::nullopt;
}

}  // namespace stress
