// crosscheck where a user's setting meets its edges: a full disk, outputs that are not files, a low
// limit of open files, instances too large for memory, corpus files that cannot be read or were
// written by hand, signals, the order in which runs end, and standard output closed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/crosscheck_support.h"
#include "tests/process.h"

namespace {

using testing_support::count_of;
using testing_support::expect_all_gone;
using testing_support::pids_in;
using testing_support::program_path;
using testing_support::run_tool;
using testing_support::script;
using testing_support::temp_file;
using testing_support::temp_folder;

// Runs crosscheck through `sh -c`, after the shell commands `setup` (a ulimit, a trap).
testing_support::process_result run_crosscheck_after(const std::string& setup,
                                                     const std::vector<std::string>& args) {
  std::vector<std::string> sh_args = {"-c", setup + "\nexec \"$0\" \"$@\"",
                                      program_path("crosscheck")};
  sh_args.insert(sh_args.end(), args.begin(), args.end());
  return testing_support::run_path("/bin/sh", sh_args);
}

// A planted failure on run 1 that shrinks to "ba": written to --save and --corpus when given.
const std::vector<std::string> planted = {"--family",
                                          "word",
                                          "--alphabet",
                                          "letters",
                                          "--length",
                                          "10..20",
                                          "--runs",
                                          "50",
                                          "--seed",
                                          "5",
                                          "--quiet",
                                          "--programs",
                                          "preorder_greedy,wrong_answer"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A small file system of its own, which fill() fills: every write to it then fails with ENOSPC.
// Mounting needs privileges; without them the test is skipped.
class full_disk {
 public:
  full_disk() { mounted_ = mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, "size=64k") == 0; }
  void fill() const {
    std::ofstream filler(folder_.path() + "/.filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  ~full_disk() {
    if (mounted_) umount2(folder_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  std::string path() const { return folder_.path(); }
  // Every name in the folder but the filler, hidden ones included.
  std::vector<std::string> files() const {
    std::vector<std::string> names = folder_.files(true);
    std::erase(names, ".filler");
    return names;
  }
  std::string read(const std::string& name) const { return folder_.read(name); }

 private:
  temp_folder folder_;
  bool mounted_ = false;
};

// A failure found on a full disk is still reported, but leaves no empty or cut file behind: not
// in the corpus, where a later run would take it for a failure, and not as the --save file,
// which keeps what it held.
TEST(CrosscheckDefects, FullDiskLeavesNoBrokenFile) {
  full_disk disk;
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a file system here";
  const std::string corpus = disk.path() + "/kept";
  ASSERT_EQ(mkdir(corpus.c_str(), 0777), 0);
  const std::string saved = disk.path() + "/saved.in";
  std::ofstream(saved) << "old\n";
  disk.fill();

  const auto found = run_tool("crosscheck", with(planted, {"--corpus", corpus, "--save", saved}));
  EXPECT_EQ(found.exit_code, 2);
  // Each file that cannot be written is named once, though --save is written twice.
  const std::string no_space = ": No space left on device\n";
  EXPECT_EQ(count_of(found.err, "crosscheck: cannot write " + saved + no_space), 1u) << found.err;
  EXPECT_EQ(count_of(found.err, "-run1.in" + no_space), 1u) << found.err;
  EXPECT_NE(found.err.find("crosscheck: cannot write " + corpus + "/word-seed5-"),
            std::string::npos)
      << found.err;
  EXPECT_NE(found.out.find("instance shrunk from "), std::string::npos) << found.out;
  EXPECT_EQ(disk.files(), (std::vector<std::string>{"kept", "saved.in"}));
  EXPECT_EQ(disk.read("saved.in"), "old\n");
  DIR* dir = opendir(corpus.c_str());
  ASSERT_NE(dir, nullptr);
  int entries = 0;
  while (readdir(dir) != nullptr) ++entries;
  closedir(dir);
  EXPECT_EQ(entries, 2) << "only . and .. in the corpus";

  const auto later =
      run_tool("crosscheck", {"--family", "word", "--runs", "5", "--seed", "1", "--quiet",
                              "--corpus", corpus, "--programs", "preorder_greedy,preorder_greedy"});
  EXPECT_EQ(later.exit_code, 0) << later.out;
  EXPECT_EQ(later.out, "crosscheck: no difference in 5 runs (seed 1)\n");
}

// --save replaces a file whole, by a rename: it takes a regular file or a new name, and refuses
// anything else up front (a device, a FIFO that would block, a folder).
TEST(CrosscheckDefects, SaveMustBeARegularFileOrANewName) {
  const temp_folder folder;
  const std::string fifo = folder.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  for (const std::string& save : {std::string("/dev/full"), fifo, folder.path()}) {
    SCOPED_TRACE(save);
    const auto result =
        testing_support::run_guarded(program_path("crosscheck"), with(planted, {"--save", save}));
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err.kept, "crosscheck: --save " + save + ": not a regular file\n");
    EXPECT_EQ(result.out.kept, "");
  }
}

// A --save file is written only when a failure is found; otherwise it stays as it was, and a
// new name stays unused.
TEST(CrosscheckDefects, SaveFileIsLeftAsItWasWhenNothingFails) {
  const temp_folder folder;
  const std::string kept = folder.path() + "/kept.in";
  std::ofstream(kept) << "3 3\n1 1\n";
  for (const std::string& save : {kept, folder.path() + "/new.in"}) {
    SCOPED_TRACE(save);
    const auto result =
        run_tool("crosscheck", {"--family", "tree", "--runs", "5", "--seed", "1", "--quiet",
                                "--save", save, "--programs", "tree_count_pairs,tree_count_mont"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(folder.files(true), std::vector<std::string>{"kept.in"});
    EXPECT_EQ(folder.read("kept.in"), "3 3\n1 1\n");
  }
}

// --save replaces the file whole but keeps what it was: an existing file's mode, and a link,
// which still names the file it named, now holding the instance.
TEST(CrosscheckDefects, SaveKeepsTheModeAndTheLink) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "through a link" : "an existing file");
    const temp_folder folder;
    const std::string target = folder.path() + "/target.in";
    std::ofstream(target) << "old\n";
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    const std::string save = link ? folder.path() + "/link.in" : target;
    if (link) {
      ASSERT_EQ(symlink("target.in", save.c_str()), 0);
    }
    const auto found = run_tool("crosscheck", with(planted, {"--save", save}));
    EXPECT_EQ(found.exit_code, 1) << found.err;
    EXPECT_EQ(folder.read("target.in"), "ba\n");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    ASSERT_EQ(lstat(save.c_str(), &info), 0);
    EXPECT_EQ(S_ISLNK(info.st_mode), link);
    EXPECT_EQ(folder.files(true).size(), link ? 2u : 1u);
  }
}

struct shrinking_signal_case {
  int signal;
  const char* name;
};

// A signal during shrinking ends crosscheck with 128 + the signal, after the report of what was
// found; the shrunk instance is kept with its graph, and the picture that dot (a stand-in here)
// could not draw is named as not rendered because of the interruption.
TEST(CrosscheckDefects, SignalDuringShrinkingEndsWithItsStatus) {
  for (const shrinking_signal_case& c :
       {shrinking_signal_case{SIGINT, "SIGINT"}, shrinking_signal_case{SIGTERM, "SIGTERM"}}) {
    SCOPED_TRACE(c.name);
    temp_file pids;
    temp_file calls;
    temp_file out;
    temp_file err;
    const temp_folder corpus;
    const temp_folder programs;
    const std::string dot = programs.path() + "/dot";
    std::ofstream(dot) << "#!/bin/sh\necho '<svg/>'\n";
    ASSERT_EQ(chmod(dot.c_str(), 0755), 0);
    // Wrong at once; from the third call on (shrinking's first candidate), it waits.
    const script wrong_then_slow("echo x >> " + calls.path() + "\nif [ $(wc -l < " + calls.path() +
                                 ") -ge 3 ]; then echo $$ >> " + pids.path() +
                                 "; exec sleep 30; fi\ncat > /dev/null\necho wrong\n");
    const testing_support::scoped_environment path("PATH", programs.path() + ":/usr/bin:/bin");
    const pid_t child =
        testing_support::start_with_output({"/bin/sh",
                                            "-c",
                                            "exec 2> \"$0\"; exec \"$@\"",
                                            err.path(),
                                            program_path("crosscheck"),
                                            "--family",
                                            "tree",
                                            "--n",
                                            "5..9",
                                            "--runs",
                                            "1",
                                            "--seed",
                                            "1",
                                            "--quiet",
                                            "--jobs",
                                            "1",
                                            "--corpus",
                                            corpus.path(),
                                            "--programs",
                                            "tree_count_pairs," + wrong_then_slow.path()},
                                           out.path());
    ASSERT_GE(child, 0);
    for (int i = 0; i < 1000 && pids_in(pids).empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(pids_in(pids).empty());
    kill(child, c.signal);
    const int status = testing_support::wait_bounded(child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
    EXPECT_NE(out.read().find(std::string("crosscheck: interrupted by ") + c.name +
                              " while shrinking (seed 1); instance shrunk from "),
              std::string::npos)
        << out.read();
    const std::string shrunk_name =
        testing_support::hashed(corpus, "tree-seed1-HASH-run1-shrunk.dot");
    ASSERT_NE(shrunk_name, "") << err.read();
    const std::string shrunk = corpus.path() + "/" + shrunk_name;
    EXPECT_EQ(err.read(), "crosscheck: " + shrunk.substr(0, shrunk.size() - 4) +
                              ".svg is not rendered: interrupted by " + c.name +
                              "; the graph is in " + shrunk + "\n");
    EXPECT_EQ(corpus.read(testing_support::hashed(corpus, "tree-seed1-HASH-run1.svg")), "<svg/>\n");
    expect_all_gone(pids);
  }
}

// More jobs than the limit of open files allows are capped, with a note, rather than blamed on
// a program; a soft limit below the hard one is raised first.
TEST(CrosscheckDefects, JobsFitTheLimitOfOpenFiles) {
  const std::vector<std::string> args = {"--family",
                                         "tree",
                                         "--runs",
                                         "100",
                                         "--seed",
                                         "1",
                                         "--quiet",
                                         "--jobs",
                                         "1000",
                                         "--programs",
                                         "tree_count_pairs,tree_count_mont"};
  const auto capped = run_crosscheck_after("ulimit -n 256", args);
  EXPECT_EQ(capped.exit_code, 0) << capped.err;
  EXPECT_EQ(capped.out, "crosscheck: no difference in 100 runs (seed 1)\n");
  EXPECT_EQ(capped.err.rfind("crosscheck: note: --jobs 1000 capped at ", 0), 0u) << capped.err;
  const std::string limit = ": the limit of open files is 256\n";
  ASSERT_GE(capped.err.size(), limit.size());
  EXPECT_EQ(capped.err.substr(capped.err.size() - limit.size()), limit) << capped.err;
  // Each job holds 8 descriptors, and 16 stay free besides the 3 standard ones: 29 jobs.
  const std::string cap = "capped at ";
  const std::size_t at = capped.err.find(cap);
  ASSERT_NE(at, std::string::npos);
  const int allowed = std::atoi(capped.err.c_str() + at + cap.size());
  EXPECT_GE(allowed, 1) << capped.err;
  EXPECT_LE(allowed, (256 - 3 - 16) / 8) << capped.err;

  const auto raised = run_crosscheck_after("ulimit -S -n 64", args);
  EXPECT_EQ(raised.exit_code, 0) << raised.err;
  EXPECT_EQ(raised.err.find("cannot"), std::string::npos) << raised.err;
  EXPECT_EQ(raised.err.find("is 64\n"), std::string::npos) << raised.err;
}

struct memory_case {
  std::vector<std::string> args;
  const char* refusal;  // the start of standard error, or empty when the campaign runs
  const char* jobs;     // the end of the refusal
};

// An instance that crosscheck cannot hold for its jobs is refused before the first run, with the
// figures. Under an address-space limit of 4 GiB, which the figure names (unless the control
// group allows less), so that a regression cannot take the machine's memory.
TEST(CrosscheckDefects, InstancesTooLargeForMemoryAreRefusedUpFront) {
#ifdef SANITIZE_BUILD
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
  const memory_case cases[] = {
      {{"--family", "tree", "--n", "1..1073741824", "--jobs", "15", "--programs",
        "tree_count_pairs,tree_count_mont"},
       "crosscheck: --n 1..1073741824: the largest instance takes 11.8 GB of text, more than ",
       " of memory allows for 15 jobs\n"},
      {{"--family", "word", "--length", "0..1073741824", "--jobs", "1", "--programs",
        "preorder_greedy,preorder_greedy"},
       "crosscheck: --length 0..1073741824: the largest instance takes 1.1 GB of text, more than ",
       " of memory allows for 1 job\n"},
      {{"--family", "word", "--length", "100000", "--jobs", "4", "--programs",
        "preorder_greedy,preorder_greedy"},
       "",
       ""},
  };
  for (const memory_case& c : cases) {
    SCOPED_TRACE(c.args[3]);
    const auto result = run_crosscheck_after(
        "ulimit -v 4194304", with(c.args, {"--runs", "2", "--seed", "1", "--quiet"}));
    const std::string end = c.jobs;
    EXPECT_EQ(result.err.rfind(c.refusal, 0), 0u) << result.err;
    ASSERT_GE(result.err.size(), end.size());
    EXPECT_EQ(result.err.substr(result.err.size() - end.size()), end) << result.err;
    if (*c.refusal == '\0') {
      EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(result.exit_code, *c.refusal != '\0' ? 2 : 0);
  }
}

// A corpus file that cannot be read is named with the cause. /proc/self/mem is a regular file
// whose first page cannot be read, even by root.
TEST(CrosscheckDefects, UnreadableCorpusFileNamesTheCause) {
  const temp_folder corpus;
  const std::string path = corpus.path() + "/x.in";
  ASSERT_EQ(symlink("/proc/self/mem", path.c_str()), 0);
  const auto result =
      run_tool("crosscheck", {"--family", "tree", "--runs", "5", "--quiet", "--corpus",
                              corpus.path(), "--programs", "tree_count_pairs,tree_count_mont"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err, "crosscheck: cannot read " + path + ": Input/output error\n");
}

struct hand_made_case {
  const char* family;
  std::string text;   // of the corpus file
  const char* shown;  // the report from "instance of " to the first program's line
};

// Instances put into the corpus by hand are reported as they are: a size only where it holds,
// each shown on lines of its own, bytes that are not printable written \xHH.
TEST(CrosscheckDefects, HandMadeCorpusInstancesAreShownAsTheyAre) {
  const script differs("cat > /dev/null\necho different\n");
  const hand_made_case cases[] = {
      {"tree", "-5 3", "instance of 4 bytes:\n-5 3\n"},
      {"tree", "99999999999 3\n1\n", "instance of 16 bytes:\n99999999999 3\n1\n"},
      {"tree", "0 3\n", "instance of 4 bytes:\n0 3\n"},
      {"tree", "3x 3\n1 1\n", "instance of 9 bytes:\n3x 3\n1 1\n"},
      {"tree", "", "instance of 0 bytes:\n\n"},
      {"tree", "3 3\n1 1", "instance of 3 vertices:\n3 3\n1 1\n"},
      {"tree", " +2 3\n1\n", "instance of 2 vertices:\n +2 3\n1\n"},
      {"tree", "2 3\n\x1b[31m1\\\t\n", "instance of 2 vertices:\n2 3\n\\x1B[31m1\\x5C\\x09\n"},
      {"word", "}", "instance of 1 byte:\n\"}\"\n"},
      {"word", "ab\n", "instance of 2 bytes:\n\"ab\"\n"},
      {"word", "a\x1b", "instance of 2 bytes:\n\"a\\x1B\"\n"},
  };
  for (const hand_made_case& c : cases) {
    SCOPED_TRACE(c.text);
    const temp_folder corpus;
    std::ofstream(corpus.path() + "/mine.in", std::ios::binary) << c.text;
    const std::string first =
        std::string(c.family) == "tree" ? "tree_count_pairs" : "preorder_greedy";
    const auto result =
        run_tool("crosscheck", {"--family", c.family, "--runs", "5", "--quiet", "--corpus",
                                corpus.path(), "--programs", first + "," + differs.path()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("/mine.in\n" + std::string(c.shown) + first + ": "),
              std::string::npos)
        << result.out;
  }
}

struct signal_case {
  int signal;
  const char* name;
};

// SIGQUIT, SIGUSR1 and SIGUSR2 end crosscheck as SIGTERM does: every running program goes, the
// summary names the seed, and the status is 128 + the signal.
TEST(CrosscheckDefects, QuitAndUserSignalsInterruptLikeTerm) {
  for (const signal_case& c :
       {signal_case{SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}}) {
    SCOPED_TRACE(c.name);
    temp_file pids;
    temp_file out;
    const script slow("echo $$ >> " + pids.path() + "\nexec sleep 30\n");
    const pid_t child = testing_support::start_with_output(
        {program_path("crosscheck"), "--family", "tree", "--runs", "5", "--seed", "3", "--quiet",
         "--jobs", "2", "--programs", slow.path() + "," + slow.path()},
        out.path());
    ASSERT_GE(child, 0);
    for (int i = 0; i < 1000 && pids_in(pids).size() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(pids_in(pids).size(), 2u);
    kill(child, c.signal);
    const int status = testing_support::wait_bounded(child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
    EXPECT_EQ(out.read(), std::string("crosscheck: interrupted by ") + c.name +
                              " after 0 runs of 5, no difference so far (seed 3)\n");
    expect_all_gone(pids);
  }
}

// A signal that crosscheck was started with ignored (nohup, `trap "" HUP`) stays ignored: the
// campaign goes on to its end.
TEST(CrosscheckDefects, SignalsIgnoredAtStartStayIgnored) {
  temp_file pids;
  temp_file out;
  const script slow("echo $$ >> " + pids.path() + "\ncat > /dev/null\nsleep 0.3\necho 1\n");
  const pid_t child = testing_support::start_with_output(
      {"/bin/sh", "-c", "trap '' HUP\nexec \"$0\" \"$@\"", program_path("crosscheck"), "--family",
       "tree", "--runs", "2", "--seed", "3", "--quiet", "--jobs", "1", "--programs",
       slow.path() + "," + slow.path()},
      out.path());
  ASSERT_GE(child, 0);
  for (int i = 0; i < 1000 && pids_in(pids).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(pids_in(pids).empty());
  kill(child, SIGHUP);
  const int status = testing_support::wait_bounded(child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(out.read(), "crosscheck: no difference in 2 runs (seed 3)\n");
}

// The lowest failing run is reported even when higher ones, failing too, end long before it:
// the planted program fails on every instance and is slow on run 1's only.
TEST(CrosscheckDefects, LowestFailingRunIsReportedWhenItEndsLast) {
  const temp_file first_instance;
  const script fails("cat > /dev/null\nexit 3\n");
  const std::vector<std::string> common = {"--family", "word", "--alphabet", "letters",
                                           "--length", "8",    "--runs",     "8",
                                           "--seed",   "1",    "--quiet",    "--no-shrink"};
  const auto learnt =
      run_tool("crosscheck", with(common, {"--jobs", "1", "--save", first_instance.path(),
                                           "--programs", "preorder_greedy," + fails.path()}));
  ASSERT_EQ(learnt.exit_code, 1);
  ASSERT_EQ(first_instance.read().size(), 9u);
  const script slow_on_run_1("input=$(cat)\n[ \"$input\" = \"$(cat " + first_instance.path() +
                             ")\" ] && sleep 1\nexit 3\n");
  const auto result = run_tool(
      "crosscheck",
      with(common, {"--jobs", "8", "--programs", "preorder_greedy," + slow_on_run_1.path()}));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out.rfind("crosscheck: preorder_greedy and " + slow_on_run_1.path() +
                                 " exit with different statuses on run 1 of 8 (seed 1)\n",
                             0),
            0u)
      << result.out;
}

// --help and --version that cannot be written are errors, as every other result is.
TEST(CrosscheckDefects, HelpAndVersionToAClosedOutputAreErrors) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const auto result = run_crosscheck_after("exec >&-", {option});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err.rfind("crosscheck: ", 0), 0u) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  }
}

}  // namespace
