#pragma once
// The command line of crosscheck: what to run, on which instances, and where failures go.

#include <string>
#include <vector>

#include "tools/checking/runs.h"
#include "tools/checking/shard.h"
#include "tools/checking/sources.h"

namespace crosscheck {

struct crosscheck_options {
  std::vector<std::string> programs;  // as given
  checking::family_settings family;
  long long runs = 1000;
  unsigned long long seed = 0;  // drawn when not given
  double timeout = 10;
  long long jobs = 1;        // the number of online cores when not given
  long long memory_mib = 0;  // 0: no limit
  double shrink_time = 60;
  bool quiet = false;
  bool no_shrink = false;
  bool no_draw = false;
  bool no_prove = false;  // no search of the trees below a shrunk tree
  std::string save;       // or empty
  std::string corpus;     // or empty
  // Where the instances come from besides the random family: a generator's command split into
  // words (--generator), or every instance within the ranges (--all).
  std::vector<std::string> generator_words;
  bool all = false;
  bool unlabelled = false;  // with --all: every shape once instead of every labelled tree
  bool runs_given = false;  // --runs was given: with --all, it caps the count
  checking::shard part;     // of the runs (--shard I/N)
};

// What the runs of the campaign are made from.
checking::run_settings settings_of_runs(const crosscheck_options& options);

// Reads the command line into `options`. Returns -1 when the campaign should go on; otherwise
// the exit status, after the help or the version was written or a usage error reported.
// `closed_descriptors` holds the standard descriptors that were closed at start (bits 1 << fd).
int parse_options(int argc, char** argv, int closed_descriptors, crosscheck_options& options);

}  // namespace crosscheck
