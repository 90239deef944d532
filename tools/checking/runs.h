#pragma once
// The runs of a campaign: how many there are, which of them this process does (--shard I/N:
// the runs r with r ≡ I mod N), and where the instance of run r comes from: the random family
// (drawn from a generator seeded by the seed and r), the user's generator (given the seed of
// run r on its command line), or the enumeration of every instance (--all: run r is the r-th
// instance in the fixed order).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/checking/enumeration.h"
#include "tools/checking/shard.h"
#include "tools/checking/sources.h"
#include "tools/generator/generator.h"
#include "tools/process/child_process.h"

namespace checking {

// Campaigns of more runs than this are refused with --all.
inline constexpr unsigned long long most_enumerated = 1000000000000ULL;
// Shards of more runs than this are refused with --all --unlabelled.
inline constexpr unsigned long long most_shapes = 1000000000ULL;

// What the runs of a campaign are made from: the family, the count and seed, and the user's
// generator or the enumeration in place of the random family.
struct run_settings {
  family_settings family;
  long long runs = 1000;
  unsigned long long seed = 0;
  double timeout = 10;                       // also bounds a generator's run
  std::vector<std::string> generator_words;  // --generator's command, or empty
  bool all = false;                          // every instance of the ranges
  bool runs_given = false;                   // with --all, the count caps the enumeration
  shard part;                                // of the runs
  bool unlabelled = false;                   // with --all, every shape of tree once
};

class campaign_runs {
 public:
  // The runs of the campaign that `options` describe; nothing, after the usage error was
  // printed, when they cannot be made (--all over the cap, a generator that cannot be run).
  static std::unique_ptr<campaign_runs> make(const run_settings& options);

  unsigned long long total() const { return total_; }                 // runs of the campaign
  unsigned long long count() const { return part_.runs_of(total_); }  // runs of this process
  // The campaign's number (from 1) of this process's run j (from 0).
  unsigned long long run(unsigned long long j) const { return part_.run(j); }

  // The instance text of this process's run j. The generator's child is registered in `groups`
  // under the tag j; when it is ended there, the text is empty (its check is ended too). A
  // generator that fails throws a source_failure.
  std::string instance(unsigned long long j, process::child_groups* groups) const;

  // What is printed before the runs: with --all --unlabelled, the count of shapes and instances
  // ("crosscheck: 20 shapes of 1..6 vertices, K 3: 20 instances"); otherwise empty.
  const std::string& heading() const { return heading_; }

  // What a summary names besides the runs: "seed 7", "every instance", with ", shard 2/4".
  std::string label() const;
  // What defines the campaign's instances, as options: the family, the ranges, shapes and
  // alphabet, or the generator's command, and the seed or --all. "tree, --shape path, --n 1..7,
  // --k 3, --leaves 0, --seed 5".
  std::string instances_text() const;
  // The base name of a failure's files in the corpus folder: the family, the seed or "all", a
  // hash of instances_text() in 8 hexadecimal digits and the run: "tree-seed7-0123abcd-run12",
  // "tree-all-89ab4567-run12". Campaigns of other instances get other names.
  std::string corpus_name(unsigned long long run) const;
  // Whether a corpus file is checked before the runs. A shard checks only the files that fall
  // to it by a hash of their name, and none of this campaign's own (its runs find those again).
  bool replays(const std::string& corpus_file) const;

  // For a failure on `run`: the line that tells how to make its instance again (the
  // generator's command with the seed of the run); empty for the built-in sources.
  std::string repeat_line(unsigned long long run) const;
  // The generator run once more for `run`: a note when it does not print `text` again (it is
  // not deterministic for that seed); empty otherwise, and for the built-in sources.
  std::string determinism_note(unsigned long long run, const std::string& text,
                               process::child_groups* groups) const;
  // The family within which a failing instance shrinks: K and the bytes of a generator's
  // instance are not bounded by ranges of options, so K stays as it is, and bytes may become
  // any simpler byte.
  family_settings shrink_family(const family_settings& family, const std::string& text) const;
  // The text that shrinking starts from: a generator's word as the word and a newline, without
  // the whitespace around it; any other instance as it is.
  std::string shrink_start(const std::string& text) const;

 private:
  enum class kind { random, generated, every };
  unsigned long long seed_of_run(unsigned long long run) const;
  // With --all --unlabelled: lays the shapes out, caps them by --runs and writes the heading;
  // false after the usage error was printed (too many for a process, or for 64 bits).
  bool count_shapes(const run_settings& options);
  // What the corpus names of this campaign's failures begin with: "tree-seed7-run".
  std::string corpus_prefix() const;

  kind kind_ = kind::random;
  family_settings family_;
  unsigned long long seed_ = 0;
  unsigned long long total_ = 0;
  shard part_;
  std::optional<generators::generator> generator_;
  std::optional<tree_enumeration> trees_;
  std::optional<word_enumeration> words_;
  std::optional<shape_enumeration> shapes_;
  bool relabel_ = false;  // each shape renumbered by the generator of its run
  std::string heading_;
};

}  // namespace checking
