// Runs two or more programs on many random instances of one family and stops at the first
// instance on which they do not agree: their standard outputs or exit statuses differ, or one
// of them writes to standard error, is killed by a signal or runs out of time. That instance is
// then shrunk to a small one that still fails, and printed with what each program did.
//   stress --family tree --shape random --n 1..60 --runs 10000 --seed 7
//          --programs tree_count_pairs,tree_count_brute,tree_count_mont

#include <limits.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tools/child_process.h"
#include "tools/instance_options.h"
#include "tools/instances.h"
#include "tools/quoted.h"
#include "tools/shrink.h"

namespace {

using instances::child_result;

struct program {
  std::string name;  // as given
  std::string path;
};

// The folder that holds this program, where programs given by name are looked up.
std::string own_folder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  std::string folder(path, static_cast<std::size_t>(length));
  return folder.substr(0, folder.rfind('/'));
}

std::string base_name(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

std::string how_it_ended(const child_result& r, double timeout) {
  if (r.timed_out) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", timeout);
    return std::string("ran longer than ") + limit + " s and was killed";
  }
  if (r.signal != 0) {
    return "killed by signal " + std::to_string(r.signal) + " (" + strsignal(r.signal) + ")";
  }
  return "exit status " + std::to_string(r.exit_code);
}

// Why the programs do not agree on one instance, or nothing when they do.
std::optional<std::string> disagreement(const std::vector<program>& programs,
                                        const std::vector<child_result>& results) {
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const child_result& r = results[i];
    const std::string& name = programs[i].name;
    if (r.timed_out) return name + " ran out of time";
    if (r.signal != 0) return name + " was killed by a signal";
    if (r.too_much_output) return name + " wrote too much";
    if (!r.err.empty()) return name + " wrote to standard error";
  }
  for (std::size_t i = 1; i < programs.size(); ++i) {
    if (results[i].exit_code != results[0].exit_code) {
      return programs[0].name + " and " + programs[i].name + " exit with different statuses";
    }
    if (results[i].out != results[0].out) {
      return programs[0].name + " and " + programs[i].name + " print different outputs";
    }
  }
  return std::nullopt;
}

class checker {
 public:
  checker(std::vector<program> programs, double timeout)
      : programs_(std::move(programs)), timeout_(timeout) {}

  // Runs every program on `text`; true when they do not agree. The results stay for report.
  bool fails(const std::string& text) {
    ++checks_;
    if (!input_.set(text)) {
      std::perror("stress: cannot hold an instance");
      std::exit(2);
    }
    results_.clear();
    for (const program& p : programs_) {
      results_.push_back(instances::run_child(p.path, input_, timeout_));
      if (!results_.back().start_error.empty()) {
        std::fprintf(stderr, "stress: cannot run %s: %s\n", p.path.c_str(),
                     results_.back().start_error.c_str());
        std::exit(2);
      }
    }
    reason_ = disagreement(programs_, results_);
    return reason_.has_value();
  }

  const std::vector<program>& programs() const { return programs_; }
  const std::vector<child_result>& results() const { return results_; }
  const std::string& reason() const { return *reason_; }
  double timeout() const { return timeout_; }
  long long checks() const { return checks_; }

 private:
  std::vector<program> programs_;
  double timeout_;
  instances::child_input input_;
  std::vector<child_result> results_;
  std::optional<std::string> reason_;
  long long checks_ = 0;
};

// The progress line on standard error: rewritten in place on a terminal, otherwise a line
// every ten seconds.
class progress {
 public:
  explicit progress(bool enabled) : enabled_(enabled), terminal_(isatty(STDERR_FILENO) == 1) {}

  void update(long long run, long long runs) {
    if (!enabled_) return;
    const double elapsed = seconds();
    if (elapsed < next_) return;
    next_ = elapsed + (terminal_ ? 0.5 : 10);
    std::fprintf(stderr, "%sstress: %lld of %lld runs, %.0f s%s", terminal_ ? "\r" : "", run, runs,
                 elapsed, terminal_ ? "" : "\n");
    shown_ = true;
  }

  void finish() {
    if (shown_ && terminal_) std::fputs("\n", stderr);
    shown_ = false;
  }

  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  bool enabled_;
  bool terminal_;
  bool shown_ = false;
  double next_ = 1;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

void print_results(const checker& check) {
  for (std::size_t i = 0; i < check.programs().size(); ++i) {
    const child_result& r = check.results()[i];
    std::printf("%s: %s\n", check.programs()[i].name.c_str(),
                how_it_ended(r, check.timeout()).c_str());
    std::printf("  standard output: %s\n", instances::quoted(r.out).c_str());
    if (!r.err.empty()) std::printf("  standard error: %s\n", instances::quoted(r.err).c_str());
  }
}

// One generated instance of either family.
struct instance {
  bool is_tree = true;
  instances::tree_instance tree;
  std::string word;

  std::string text() const {
    return is_tree ? instances::tree_text(tree.parents, tree.k) : instances::word_text(word);
  }
  std::string size() const {
    return is_tree ? std::to_string(tree.parents.size() + 1) + " vertices"
                   : std::to_string(word.size()) + " bytes";
  }
  // The instance itself: a tree instance as its text, a word quoted.
  std::string shown() const { return is_tree ? text() : instances::quoted(word, SIZE_MAX) + "\n"; }
};

struct family_settings {
  bool trees = true;
  instances::tree_settings tree;
  instances::word_settings word;
};

instance generate(const family_settings& family, std::mt19937_64& rng) {
  instance made;
  made.is_tree = family.trees;
  if (family.trees) {
    made.tree = instances::make_tree_instance(family.tree, rng);
  } else {
    made.word = instances::make_word(family.word, rng);
  }
  return made;
}

instance shrink(instance failing, const family_settings& family, checker& check) {
  const instances::failure_check fails = [&](const std::string& text) { return check.fails(text); };
  if (failing.is_tree) {
    failing.tree = instances::shrink_tree(failing.tree, family.tree.k, fails);
  } else {
    failing.word =
        instances::shrink_word(failing.word, instances::alphabet_bytes(family.word.kind), fails);
  }
  return failing;
}

// Prints the failing instance of run `run`, shrunk unless `no_shrink`, and what each program
// did on it; writes it to `save` unless that is empty. Returns the exit status.
int report_failure(instance failing, const family_settings& family, checker& check, bool no_shrink,
                   const std::string& save, const std::string& run) {
  const std::string first_reason = check.reason();
  const std::string size_before = failing.size();
  const long long checks_before = check.checks();
  if (!no_shrink) failing = shrink(std::move(failing), family, check);
  const long long tried = check.checks() - checks_before;
  check.fails(failing.text());  // the results of the instance reported
  std::printf("stress: %s on %s\n", first_reason.c_str(), run.c_str());
  if (no_shrink) {
    std::printf("instance of %s:\n", size_before.c_str());
  } else {
    std::printf("instance shrunk from %s to %s (%lld candidates tried), on which %s:\n",
                size_before.c_str(), failing.size().c_str(), tried, check.reason().c_str());
  }
  std::fputs(failing.shown().c_str(), stdout);
  print_results(check);
  if (!save.empty()) {
    std::ofstream file(save, std::ios::binary);
    file << failing.text();
    if (!file.flush()) {
      std::fprintf(stderr, "stress: cannot write %s\n", save.c_str());
      return 2;
    }
  }
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "stress: cannot write the result: %s\n", std::strerror(errno));
    return 2;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Runs two or more programs on random instances of one family and stops at the first\n"
      "instance on which their standard outputs or exit statuses differ, or one of them writes\n"
      "to standard error, is killed by a signal or runs out of time. Prints that instance,\n"
      "shrunk to a small one that still fails, with what each program did.\n"
      "Exit status: 0 no difference found, 1 a difference found, 2 a usage error, a program\n"
      "that cannot be run, or a result that cannot be written."};
  std::string family;
  std::vector<std::string> names;
  long long runs = 1000;
  unsigned long long seed = std::random_device{}();
  double timeout = 10;
  bool quiet = false;
  bool no_shrink = false;
  std::string save;
  app.add_option("--family", family,
                 "instances: tree (for the tree counters) or word (for the preorder programs)")
      ->required()
      ->check(CLI::IsMember({"tree", "word"}));
  app.add_option("--programs", names,
                 "two or more programs, comma-separated: names in the folder of stress, or paths "
                 "(with a /)")
      ->required()
      ->delimiter(',')
      ->type_name("PROGRAM,PROGRAM[,...]");
  app.add_option("--runs", runs, "number of random instances")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--seed", seed,
                 "seed of the random generator; the same seed repeats a run "
                 "(default: drawn, and printed)");
  app.add_option("--timeout", timeout, "seconds a program may run on one instance")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--save", save, "write the shrunk failing instance to this file");
  app.add_flag("--no-shrink", no_shrink, "report the failing instance as it was generated");
  app.add_flag("--quiet", quiet, "no progress line on standard error");

  family_settings family_of_instances;
  instances::tree_settings& tree = family_of_instances.tree;
  tree.shapes.clear();
  for (std::size_t i = 0; i < std::size(instances::tree_shape_names); ++i) {
    tree.shapes.push_back(static_cast<instances::tree_shape>(i));
  }
  tree.n = {1, 60};
  instances::add_tree_options(app, tree, "Trees (--family tree)");
  instances::word_settings& word = family_of_instances.word;
  word.kind = instances::alphabet::admissible;
  word.length = {0, 10};
  instances::add_word_options(app, word, "Words (--family word)");
  app.footer(std::string(instances::tree_shapes_help) + "\n" + instances::alphabets_help +
             "\n"
             "Every program reads the same instance text. tree_count_bounded honours K and agrees\n"
             "with the cherry counters (tree_count_pairs, tree_count_brute, tree_count_mont) only\n"
             "for K = 3, the default. preorder_brute and preorder_greedy agree on admissible\n"
             "words, the default alphabet, and differ by design on bytes from 0x7B on. A failing\n"
             "instance shrinks within the family asked for: K stays in its range, and the bytes\n"
             "of a word in the alphabet.\n"
             "\n"
             "Example:\n"
             "  stress --family tree --shape random --n 1..60 --runs 10000 --seed 7 \\\n"
             "      --programs tree_count_pairs,tree_count_brute,tree_count_mont\n");
  if (const int status = instances::parse_arguments(app, argc, argv); status >= 0) return status;

  const bool trees = family == "tree";
  family_of_instances.trees = trees;
  for (const char* option : {"--shape", "--n", "--k", "--leaves", "--relabel"}) {
    if (!trees && app.count(option) > 0) {
      std::fprintf(stderr, "stress: %s applies to --family tree\n", option);
      return 2;
    }
  }
  for (const char* option : {"--alphabet", "--order", "--length"}) {
    if (trees && app.count(option) > 0) {
      std::fprintf(stderr, "stress: %s applies to --family word\n", option);
      return 2;
    }
  }

  if (names.size() < 2) {
    std::fputs("stress: --programs takes two or more programs, to compare\n", stderr);
    return 2;
  }
  std::vector<program> programs;
  const std::string folder = own_folder();
  for (const std::string& name : names) {
    const std::string path = name.find('/') == std::string::npos ? folder + "/" + name : name;
    if (access(path.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "stress: cannot run %s: %s\n", path.c_str(), std::strerror(errno));
      return 2;
    }
    programs.push_back({name, path});
  }
  std::vector<std::string> bases;
  for (const program& p : programs) bases.push_back(base_name(p.path));
  auto has = [&](const char* base) {
    return std::find(bases.begin(), bases.end(), base) != bases.end();
  };
  if (trees && has("tree_count_bounded") && (tree.k.low != 3 || tree.k.high != 3)) {
    std::fputs(
        "stress: note: tree_count_bounded honours K; the cherry counters agree with it "
        "only for K = 3\n",
        stderr);
  }
  if (!trees && has("preorder_brute") && has("preorder_greedy") &&
      word.kind == instances::alphabet::bytes) {
    std::fputs(
        "stress: note: preorder_brute and preorder_greedy agree on admissible words only "
        "(bytes below 0x7B)\n",
        stderr);
  }

  checker check(std::move(programs), timeout);
  progress shown_progress(!quiet);
  std::mt19937_64 rng(seed);
  for (long long run = 1; run <= runs; ++run) {
    shown_progress.update(run - 1, runs);
    instance made = generate(family_of_instances, rng);
    if (!check.fails(made.text())) continue;
    shown_progress.finish();
    const std::string which = "run " + std::to_string(run) + " of " + std::to_string(runs) +
                              " (seed " + std::to_string(seed) + ")";
    return report_failure(std::move(made), family_of_instances, check, no_shrink, save, which);
  }
  shown_progress.update(runs, runs);
  shown_progress.finish();
  std::printf("stress: no difference in %lld runs (seed %llu)\n", runs, seed);
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "stress: cannot write the result: %s\n", std::strerror(errno));
    return 2;
  }
  return 0;
}
