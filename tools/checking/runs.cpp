/*
 * Works out which instance each run of a campaign stands for and how the campaign is described.
 * make() settles the kind of source and the number of runs, refusing ranges that are too large;
 * after that instance() builds a run's text on demand from the settings, the seed and the run
 * number, so runs can be made in any order. The same settings feed the labels and the corpus
 * names, and shrink_family() and shrink_start() adapt a generated instance before it is shrunk.
 */
#include "tools/checking/runs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "tools/checking/pool.h"
#include "tools/checking/sources.h"
#include "tools/generator/command_line.h"
#include "tools/shrinking/shrink.h"
#include "tools/text/quoted.h"
#include "tools/text/text.h"

namespace checking {

std::unique_ptr<campaign_runs> campaign_runs::make(const run_settings& options) {
  auto runs = std::make_unique<campaign_runs>();
  runs->family_ = options.family;
  runs->seed_ = options.seed;
  runs->part_ = options.part;
  runs->total_ = static_cast<unsigned long long>(options.runs);
  if (!options.generator_words.empty()) {
    runs->kind_ = kind::generated;
    runs->generator_.emplace(options.generator_words, options.timeout, options.family.trees);
    std::string problem;
    if (runs->generator_->resolve(problem).empty()) {
      std::fprintf(stderr, "crosscheck: --generator: %s\n", problem.c_str());
      return nullptr;
    }
  } else if (options.all && options.unlabelled) {
    runs->kind_ = kind::every;
    if (!runs->count_shapes(options)) return nullptr;
  } else if (options.all) {
    runs->kind_ = kind::every;
    const instances::tree_settings& tree = options.family.tree;
    instance_count count = 0;
    if (options.family.trees) {
      // emplace keeps the enumeration in the campaign as well as giving its count; instance()
      // later tells shapes, trees and words apart by which of these members is filled.
      count = runs->trees_.emplace(tree.n, tree.k, arbitrary_only(tree)).count();
    } else {
      const instances::word_settings& word = options.family.word;
      count = runs->words_.emplace(word.length, instances::alphabet_bytes(word.kind)).count();
    }
    const std::string counted = "--all: the ranges hold " + count_text(count) + " instances";
    if (count > most_enumerated) {
      std::fprintf(stderr, "crosscheck: %s, more than 10^12\n", counted.c_str());
      return nullptr;
    }
    // Here --runs is a ceiling that refuses the campaign, not a cut: 500 instances with --runs 100
    // end in the message, whereas count_shapes() would run the first 100.
    if (options.runs_given && count > static_cast<instance_count>(options.runs)) {
      std::fprintf(stderr, "crosscheck: %s, more than --runs %lld\n", counted.c_str(),
                   options.runs);
      return nullptr;
    }
    runs->total_ = static_cast<unsigned long long>(count);
  }
  return runs;
}

bool campaign_runs::count_shapes(const run_settings& options) {
  const instances::tree_settings& tree = options.family.tree;
  relabel_ = tree.relabel;
  const instance_count count = shapes_.emplace(tree.n, tree.k).count();
  const std::string counted =
      "--all --unlabelled: the ranges hold " + count_text(count) + " instances";
  instance_count runs = count;
  if (options.runs_given) runs = std::min(runs, static_cast<instance_count>(options.runs));
  // Tested in the wide type before the cast to 64 bits, which would silently drop the high part.
  if (runs > ~0ULL) {
    std::fprintf(stderr, "crosscheck: %s, more than 2^64 - 1; bound them with --runs\n",
                 counted.c_str());
    return false;
  }
  total_ = static_cast<unsigned long long>(runs);
  // The limit applies to this shard's share, so a campaign too large as a whole can pass when it
  // is split.
  if (part_.runs_of(total_) > most_shapes) {
    std::fprintf(stderr, "crosscheck: %s, more than 10^9; bound them with --runs or --shard\n",
                 counted.c_str());
    return false;
  }
  const unsigned long long k_count = static_cast<unsigned long long>(tree.k.high - tree.k.low) + 1;
  // count covers every pair of shape and K: 30 instances with K 2..4 make 30 / 3 = 10 shapes. The
  // overflow marker is no real number and is passed on undivided.
  const instance_count shapes = count == count_overflow ? count : count / k_count;
  auto counted_text = [](instance_count n, const char* one, const char* many) {
    return count_text(n) + " " + (n == 1 ? one : many);
  };
  std::string line = "crosscheck: " + counted_text(shapes, "shape", "shapes") + " of " +
                     instances::range_text(tree.n) + (tree.n.high == 1 ? " vertex" : " vertices") +
                     ", K " + instances::range_text(tree.k) + ": " +
                     counted_text(count, "instance", "instances");
  if (runs < count) line += ", the first " + std::to_string(total_) + " of them run";
  heading_ = line + "\n";
  return true;
}

unsigned long long campaign_runs::seed_of_run(unsigned long long run) const {
  // The shift keeps the seed below 2^63, so it also fits a signed 64-bit integer.
  return generator_of_run(seed_, run)() >> 1;
}

std::string campaign_runs::instance(unsigned long long j, process::child_groups* groups) const {
  // Run numbers count from 1 and the enumerations from 0, hence r - 1 below.
  const unsigned long long r = run(j);
  switch (kind_) {
    case kind::random:
      return generate(family_, seed_, r).text();
    case kind::every:
      if (shapes_) {
        instances::tree_instance tree = shapes_->at(r - 1);
        if (relabel_) {
          // Seeded by the campaign's seed and the run, so a run gets the same labels whichever
          // worker or shard makes it.
          std::mt19937_64 rng = generator_of_run(seed_, r);
          tree.parents = instances::relabel(tree.parents, rng);
        }
        return instances::tree_text(tree.parents, tree.k);
      }
      if (trees_) {
        const instances::tree_instance tree = trees_->at(r - 1);
        return instances::tree_text(tree.parents, tree.k);
      }
      return shrinking::word_text(words_->at(r - 1));
    case kind::generated:
      break;
  }
  const unsigned long long seed = seed_of_run(r);
  const generators::generated made = generator_->run(seed, groups, static_cast<long long>(j));
  if (!made.problem.empty())
    throw source_failure(generators::generator::failure_text(r, seed, made));
  return made.text;
}

std::string campaign_runs::label() const {
  std::string text = kind_ != kind::every ? "seed " + std::to_string(seed_)
                     : !shapes_           ? "every instance"
                     : relabel_ ? "every shape, relabelled by seed " + std::to_string(seed_)
                                : "every shape";
  if (!part_.whole()) text += ", shard " + part_.text();
  return text;
}

// corpus_prefix() hashes this text, so a change in its wording or order gives the same campaign
// other corpus names, and replays() no longer recognises its older files. The shard is left out,
// which lets all shards of a campaign share one prefix.
std::string campaign_runs::instances_text() const {
  std::string text = family_.trees ? "tree" : "word";
  if (kind_ == kind::generated) {
    text += ", --generator " + generators::shell_line(generator_->words());
  } else if (family_.trees) {
    const instances::tree_settings& tree = family_.tree;
    // --all takes every tree, or every parent sequence with --shape arbitrary alone.
    if (kind_ == kind::random || (arbitrary_only(tree) && !shapes_)) {
      text += ", --shape ";
      for (std::size_t i = 0; i < tree.shapes.size(); ++i) {
        text += std::string(i > 0 ? "," : "") +
                std::string(instances::tree_shape_names[static_cast<int>(tree.shapes[i])]);
      }
    }
    text += ", --n " + instances::range_text(tree.n) + ", --k " + instances::range_text(tree.k);
    if (kind_ == kind::random) {
      text += ", --leaves " + std::to_string(tree.leaves) + (tree.relabel ? ", --relabel" : "");
    }
  } else {
    const instances::word_settings& word = family_.word;
    text += ", --alphabet " + std::string(instances::alphabet_names[static_cast<int>(word.kind)]) +
            ", --length " + instances::range_text(word.length);
    if (kind_ == kind::random) {
      text += ", --order " + std::string(instances::word_order_names[static_cast<int>(word.order)]);
    }
  }
  if (shapes_) {
    text += ", --unlabelled" + (relabel_ ? ", --relabel, --seed " + std::to_string(seed_) : "");
  }
  return text + (kind_ == kind::every ? ", --all" : ", --seed " + std::to_string(seed_));
}

std::string campaign_runs::corpus_prefix() const {
  const std::string campaign = kind_ == kind::every ? "all" : "seed" + std::to_string(seed_);
  char hash[16];
  // The shift keeps the upper 32 bits, padded to eight hex digits. Run 12 of a tree campaign with
  // seed 7 is thus named tree-seed7-, the digits, then -run12.
  std::snprintf(hash, sizeof hash, "%08llx",
                static_cast<unsigned long long>(text_hash(instances_text()) >> 32));
  return std::string(family_.trees ? "tree" : "word") + "-" + campaign + "-" + hash + "-run";
}

std::string campaign_runs::corpus_name(unsigned long long run) const {
  return corpus_prefix() + std::to_string(run);
}

bool campaign_runs::replays(const std::string& corpus_file) const {
  if (part_.whole()) return true;
  // rfind from position 0 tests only the start of the name. Files named by this campaign, by
  // whichever shard, are not replayed by a shard; for the others takes() decides.
  if (corpus_file.rfind(corpus_prefix(), 0) == 0) return false;
  return part_.takes(corpus_file);
}

// Ends in a newline when not empty; report_failure strips that last character for the corpus
// entry.
std::string campaign_runs::repeat_line(unsigned long long run) const {
  if (kind_ != kind::generated) return "";
  const unsigned long long seed = seed_of_run(run);
  return "generator: " + generators::shell_line(generator_->command(seed)) + " (the seed of run " +
         std::to_string(run) + ": " + std::to_string(seed) + ")\n";
}

std::string campaign_runs::determinism_note(unsigned long long run, const std::string& text,
                                            process::child_groups* groups) const {
  if (kind_ != kind::generated) return "";
  const unsigned long long seed = seed_of_run(run);
  const generators::generated again = generator_->run(seed, groups, 0);
  const std::string note = "crosscheck: note: the generator is not deterministic for seed " +
                           std::to_string(seed) + ": ";
  // A rerun that was cancelled proves nothing about the generator, so it is ruled out before its
  // problem or text is looked at.
  if (again.cancelled) return "";
  if (!again.problem.empty()) return note + "run again, " + again.problem + "\n";
  if (again.text == text) return "";
  return note + "run again, it printed another instance, " + text::quoted(again.text, 80) +
         "; the report and shrinking keep to the first\n";
}

family_settings campaign_runs::shrink_family(const family_settings& family,
                                             const std::string& text) const {
  if (kind_ != kind::generated) return family;
  family_settings within = family;
  long long n = 0;
  long long k = 0;
  // The user's generator need not keep to the family's ranges, so K is pinned to the instance's
  // own: a text starting with 7 3 gives K 3..3. If two numbers cannot be read, the family's range
  // stays. For words, the alphabet is widened to bytes for the same reason.
  if (std::sscanf(text.c_str(), "%lld %lld", &n, &k) == 2) within.tree.k = {k, k};
  within.word.kind = instances::alphabet::bytes;
  return within;
}

std::string campaign_runs::shrink_start(const std::string& text) const {
  if (kind_ != kind::generated || family_.trees) return text;
  std::string_view rest = text;
  // Only the first token of a generated word is kept, and word_text gives it the form of the
  // enumerated words.
  return shrinking::word_text(std::string(instances::next_token(rest)));
}

}  // namespace checking
