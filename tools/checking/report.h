#pragma once
// The report of a campaign on standard output: the failing instance as generated, checked once
// more, then shrunk, each with what every program did.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/checking/check.h"
#include "tools/checking/pool.h"
#include "tools/checking/sources.h"
#include "tools/drawing/tree_drawing.h"

namespace checking {

// Instances and outputs longer than this are shown cut, with their size.
constexpr std::size_t shown_bytes = 400;
// Failing trees of up to this many vertices are drawn below their report.
constexpr long long drawn_vertices = 64;

class campaign_runs;

// Everything a report needs besides the failure itself.
struct report_context {
  const check_settings* settings;
  const campaign_runs* source;  // the runs of the campaign: its label, names and instances
  bool trees;
  std::string command;  // the command line, quoted for a shell
  std::string save;     // or empty
  std::string corpus;   // or empty
  bool write_failed = false;
  std::vector<std::string> unwritten = {};  // the files that could not be written, each said once
  bool draw = true;                         // off with --no-draw
  drawing::tree_lines lines = drawing::tree_lines::ascii;
  std::optional<std::string> dot_program =
      std::nullopt;  // Graphviz's, looked up when first needed; or empty
};

// The size of an instance from its text: the vertices of a tree whose first token is a valid n,
// the bytes of a word (without its final newline); otherwise the bytes of the text.
std::string size_of(const std::string& text, bool trees);
// The instance as shown, on lines of its own: a tree instance as its text, with bytes that are
// not printable ASCII written \xHH; a word quoted; cut when long.
std::string shown(const std::string& text, bool trees);
// What follows the report of a failing instance: a tree of up to drawn_vertices vertices drawn
// (unless --no-draw), and a word that holds bytes that are not printable in hexadecimal, 16 bytes
// a line in groups of 8, cut where the word is shown cut. Empty otherwise.
std::string pictures(const std::string& text, const report_context& context);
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
  bool no_prove;  // no search of the trees below a shrunk tree
};

// Reports a failing run: as generated, checked once more, then shrunk within the shrink time; a
// shrunk tree is followed by the search of the trees of fewer vertices (proving.h), and the
// first of them that fails is shrunk in turn.
// Returns the exit status, or -1 when the pool met a problem (see job_pool::problem()).
int report_failure(job_pool& pool, const family_settings& family, report_context& context,
                   failure found, const failure_run& run);

}  // namespace checking
