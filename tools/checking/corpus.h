#pragma once
// Where failures are kept: the --save file and the --corpus folder. Every instance file of the
// corpus that suits the family is checked before the first run, and every failure found is
// written there as an instance file with a text file beside it.

#include <optional>
#include <string>
#include <vector>

#include "tools/checking/pool.h"
#include "tools/checking/progress.h"
#include "tools/checking/report.h"

namespace checking {

// Writes `content` to `path` whole or not at all: into a new file beside it, which then
// replaces `path` (a link is followed); on failure `path` is as it was. The error number, or 0.
int write_file(const std::string& path, const std::string& content);

// Checks up front that the --save file can be written (a regular file or a new name, in a
// folder where files can be made) and the corpus folder can be written to (it is made when
// missing); prints the cause and returns false when not. Call it before any thread starts: it
// reads the umask.
bool prepare_outputs(const std::string& save, const std::string& corpus);

// The base name of the files of a failure on `run`: the campaign's corpus name, or when a file
// of another campaign holds it, the first free one of name-2, name-3, ...
std::string corpus_name_of(const report_context& context, unsigned long long run);

// Writes the failing instance into the corpus folder as `name`.in, with `name`.txt beside it.
void keep_in_corpus(report_context& context, const std::string& name, const failure& f,
                    const std::string& where);
// Writes the instance to the --save file, when there is one.
void save_instance(report_context& context, const std::string& text);

// Checks the instance files of the corpus folder in name order. Returns the exit status when
// the campaign ends there (a failure among them, or an interruption), -1 when the pool met a
// problem that the caller reports, or nothing to go on.
std::optional<int> replay_corpus(job_pool& pool, report_context& context, progress& progress_line);

}  // namespace checking
