#pragma once
// The report of a campaign on standard output: the failing instance as generated, checked once
// more, then shrunk, each with what every program did.

#include <cstddef>
#include <string>
#include <vector>

#include "tools/stress/check.h"
#include "tools/stress/pool.h"
#include "tools/stress/sources.h"

namespace stress {

// Instances and outputs longer than this are shown cut, with their size.
constexpr std::size_t shown_bytes = 400;

class campaign_runs;

// Everything a report needs besides the failure itself.
struct report_context {
  const check_settings* settings;
  bool trees;
  std::string command;  // the command line, quoted for a shell
  unsigned long long seed;
  std::string save;    // or empty
  std::string corpus;  // or empty
  bool write_failed = false;
  bool saved = false;  // something was written to `save`
  // The runs of the campaign, which tell which corpus files to check first; all when null.
  const campaign_runs* source = nullptr;
};

// The size of an instance from its text: the vertices of a tree, the bytes of a word.
std::string size_of(const std::string& text, bool trees);
// The instance as shown: a tree instance as its text, a word quoted; cut when long.
std::string shown(const std::string& text, bool trees);
// What each program did: how it ended and its streams, cut when long.
std::string results_text(const std::vector<child_result>& results, const check_settings& settings);

// Writes to standard output; false when not all of it was taken.
bool print(const std::string& text);
// The status after a report: 1, or 2 when it could not be written whole.
int finish_report(const report_context& context);

// What a campaign's failure needs to be reported and shrunk.
struct failure_run {
  unsigned long long run;   // counted from 1
  unsigned long long runs;  // of the campaign
  bool no_shrink;
  double shrink_time;
  const campaign_runs* source;  // where the instances come from
};

// Reports a failing run: as generated, checked once more, then shrunk within the shrink time.
// Returns the exit status, or -1 when the pool met a problem (see job_pool::problem()).
int report_failure(job_pool& pool, const family_settings& family, report_context& context,
                   failure found, const failure_run& run);

}  // namespace stress
