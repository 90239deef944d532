/*
 * Runs a user's program as a child process to obtain one instance per seed, and turns each way it
 * can fail into a message. The constructor resolves the program's path once; each run then builds
 * its command from the seed, starts that path, and checks the output as a tree or a word. The
 * result carries either the text or a problem, or neither when the run was cancelled.
 */
#include "tools/generator/generator.h"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/generator/command_line.h"
#include "tools/generator/instance_check.h"
#include "tools/text/quoted.h"
#include "tools/text/text.h"

namespace generators {
namespace {

// Why the file at `path` cannot be run as a program: an error number, or 0.
int cannot_run(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return errno;
  // Tested before access, because execute permission on a directory means search and would let it
  // pass.
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0) return EACCES;
  return 0;
}

}  // namespace

// The reason for a failed lookup is dropped here and path_ stays empty; calling resolve again
// gives the reason.
generator::generator(std::vector<std::string> words, double timeout, bool trees)
    : words_(std::move(words)), timeout_(timeout), trees_(trees) {
  std::string ignored;
  path_ = resolve(ignored);
}

// A name with a slash is used as a path, without a PATH search, as shells do. The word list must
// not be empty: at(0) throws, even from the constructor.
std::string generator::resolve(std::string& problem) const {
  const std::string& program = words_.at(0);
  if (program.find('/') != std::string::npos) {
    const int error = cannot_run(program);
    if (error == 0) return program;
    problem = "cannot run " + program + ": " + std::strerror(error);
    return "";
  }
  std::string found = process::find_in_path(program);
  if (found.empty()) problem = "cannot run " + program + ": not found in PATH";
  return found;
}

std::vector<std::string> generator::command(unsigned long long seed) const {
  return command_with_seed(words_, seed);
}

generated generator::run(unsigned long long seed, process::child_groups* groups,
                         long long tag) const {
  generated made;
  made.command = command(seed);
  process::child_options options;
  // Word 0 is left out because path_ takes its place; made.command keeps it as the user wrote it,
  // for messages.
  options.args.assign(made.command.begin() + 1, made.command.end());
  options.timeout_seconds = timeout_;
  options.kept_bytes = generator_output_bytes;
  options.stop_after_bytes = generator_output_bytes;
  options.groups = groups;
  options.tag = tag;
  process::child_result r = process::run_child(path_, options);
  // Returns with problem and text both empty, so a caller must look at `cancelled` before taking
  // an empty problem for success.
  if (r.cancelled) {
    made.cancelled = true;
    return made;
  }
  if (!r.err.empty()) made.errors = text::quoted(r.err.kept, 400, r.err.size);
  // The order picks the most telling cause: a child stopped for its output or its time may also
  // show a signal, so those two come first. The output is judged only after exit status 0.
  if (!r.start_error.empty()) {
    made.problem = r.start_error;  // "cannot start it: CAUSE"
  } else if (r.output_cut) {
    made.problem =
        "it printed more than " + std::to_string(generator_output_bytes) + " bytes and was stopped";
  } else if (r.timed_out) {
    made.problem =
        "it ran longer than " + text::seconds_text(timeout_) + " s (--timeout) and was killed";
  } else if (r.signal != 0) {
    made.problem =
        "it was killed by signal " + std::to_string(r.signal) + " (" + strsignal(r.signal) + ")";
  } else if (r.exit_code != 0) {
    made.problem = "it ended with exit status " + std::to_string(r.exit_code);
  } else if (const auto wrong =
                 trees_ ? tree_instance_problem(r.out.kept) : word_instance_problem(r.out.kept)) {
    made.problem =
        std::string("its output is not a ") + (trees_ ? "tree" : "word") + " instance: " + *wrong;
  }
  // Moved last, since the instance checks above still read the output.
  if (made.problem.empty()) made.text = std::move(r.out.kept);
  return made;
}

// Expects a result whose problem is set. The command is shown with its seed filled in and quoted
// for a shell, so that the failing run can be repeated by hand.
std::string generator::failure_text(unsigned long long run, unsigned long long seed,
                                    const generated& made) {
  std::string text = "the generator failed on run " + std::to_string(run) + " (seed " +
                     std::to_string(seed) + "): " + shell_line(made.command) + ": " + made.problem;
  if (!made.errors.empty()) text += "; its standard error: " + made.errors;
  return text;
}

}  // namespace generators
