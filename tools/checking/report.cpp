/*
 * Writes what a campaign found when a run fails, and drives the work that goes with it.
 * report_failure prints and stores the generated instance, runs it again to see whether the
 * failure comes back, shrinks it, searches smaller trees and prints the result, with the other
 * functions building the texts for sizes, instances, pictures and program results. The checking
 * goes through one job_pool, whose problem state is looked at after each search. The signal flag
 * interrupted_by is read between steps and affects both the wording and the exit status.
 */
#include "tools/checking/report.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "tools/checking/corpus.h"
#include "tools/checking/proving.h"
#include "tools/checking/runs.h"
#include "tools/checking/shrinking.h"
#include "tools/checking/signals.h"
#include "tools/text/quoted.h"
#include "tools/text/text.h"

namespace checking {

namespace {

// The number of vertices that the text's first token gives, when it is a valid n: a decimal
// integer from 1 to 2^31 - 1.
std::optional<unsigned long long> vertices_of(const std::string& text) {
  std::string_view rest = text;
  long long n = 0;
  if (instances::parse_decimal(instances::next_token(rest), n) != instances::decimal_status::ok ||
      n < 1 || n > 2147483647) {
    return std::nullopt;
  }
  return static_cast<unsigned long long>(n);
}

// The text with bytes that are not printable ASCII, and backslashes, written \xHH; newlines and
// spaces stay.
std::string escaped(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n' || (byte >= 0x20 && byte < 0x7F && c != '\\')) {
      shown += c;
    } else {
      text::add_escaped(shown, byte);
    }
  }
  return shown;
}

}  // namespace

std::string size_of(const std::string& text, bool trees) {
  if (!trees) {
    const bool newline = !text.empty() && text.back() == '\n';
    return text::count_of(text.size() - (newline ? 1 : 0), "byte", "bytes");
  }
  if (const auto n = vertices_of(text)) return text::count_of(*n, "vertex", "vertices");
  return text::count_of(text.size(), "byte", "bytes");
}

std::string shown(const std::string& text, bool trees) {
  if (!trees) {
    const bool newline = !text.empty() && text.back() == '\n';
    return text::quoted(newline ? text.substr(0, text.size() - 1) : text, shown_bytes) + "\n";
  }
  // Texts of 401 to 800 bytes are still shown whole; only beyond that are they cut to the first
  // 400. The cut is made before escaping, so it counts raw bytes.
  if (text.size() > 2 * shown_bytes) {
    return escaped(std::string_view(text).substr(0, shown_bytes)) + "... (" +
           std::to_string(text.size()) + " bytes)\n";
  }
  const std::string lines = escaped(text);
  return lines.empty() || lines.back() != '\n' ? lines + "\n" : lines;
}

std::string pictures(const std::string& text, const report_context& context) {
  if (context.trees) {
    if (!context.draw) return "";
    const auto parents = drawing::parents_of_text(text, drawn_vertices);
    return parents ? "drawing:\n" + drawing::tree_drawing(*parents, context.lines) : "";
  }
  // Relies on a word's text ending in its newline: the last byte is left out without being looked
  // at.
  const std::size_t length = text.empty() ? 0 : text.size() - 1;  // without the newline
  const std::size_t shown_length = std::min(length, shown_bytes);
  const bool printable = std::all_of(text.begin(), text.begin() + static_cast<long>(length),
                                     [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
  if (printable) return "";
  std::string hex = "hex:";
  for (std::size_t i = 0; i < shown_length; ++i) {
    char byte[8];
    std::snprintf(byte, sizeof byte, " %02x", static_cast<unsigned char>(text[i]));
    // Byte 16 starts a new line and byte 8 gets a second space before it, so each full line holds
    // two groups of eight.
    if (i > 0 && i % 16 == 0) hex += "\n    ";
    if (i % 16 == 8) hex += ' ';
    hex += byte;
  }
  if (shown_length < length) hex += " ... (" + std::to_string(length) + " bytes)";
  return hex + "\n";
}

std::string results_text(const std::vector<child_result>& results, const check_settings& settings) {
  std::string text;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const child_result& r = results[i];
    text += settings.programs[i].name + ": " + how_it_ended(r, settings) + "\n";
    text += "  standard output: " + text::quoted(r.out.kept, shown_bytes, r.out.size) + "\n";
    if (!r.err.empty()) {
      text += "  standard error: " + text::quoted(r.err.kept, shown_bytes, r.err.size) + "\n";
    }
  }
  return text;
}

bool print(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

int finish_report(const report_context& context) {
  // print() may have failed earlier without its result being used; ferror still remembers that,
  // and fflush brings out an error that was waiting in the buffer.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "crosscheck: cannot write the result: %s\n", std::strerror(errno));
    return 2;
  }
  return context.write_failed ? 2 : 1;
}

int report_failure(job_pool& pool, const family_settings& family, report_context& context,
                   failure found, const failure_run& run) {
  const check_settings& settings = *context.settings;
  const std::string run_text = "run " + std::to_string(run.run) + " of " + std::to_string(run.runs);
  const campaign_runs& source = *context.source;
  const std::string name = corpus_name_of(context, run.run);
  const std::string repeat = source.repeat_line(run.run);
  print("crosscheck: " + found.why.reason + " on " + run_text + " (" + source.label() + ")\n" +
        repeat);
  // Flushed so that the failure and the line to repeat it are out before the generator may be run
  // once more below.
  std::fflush(stdout);
  print(source.determinism_note(run.run, found.text, settings.groups));
  print("instance as generated, " + size_of(found.text, family.trees) + ":\n" +
        shown(found.text, family.trees) + results_text(found.results, settings) +
        pictures(found.text, context));
  std::fflush(stdout);
  // Stored before the rerun and the shrinking, so that an interruption there does not lose the
  // instance.
  save_instance(context, found.text);
  keep_in_corpus(context, name, found,
                 "run: " + run_text.substr(4) +
                     (repeat.empty() ? "" : "\n" + repeat.substr(0, repeat.size() - 1)));

  // A failure that does not come back is not shrunk.
  const auto again = pool.first(
      1, [&](unsigned long long) { return found.text; }, found.why.reason);
  // An interrupted search also returns nothing, so the signal and then the pool's problems must be
  // ruled out before an empty result is read as a flaky failure. The rerun expects the same
  // reason, so a failure for another reason counts as not coming back.
  if (interrupted_by.load() != 0) {
    print(interrupted_text() + " before shrinking (" + source.label() + ")\n");
    finish_report(context);
    return interrupted_status();
  }
  if (!pool.problem().empty() || pool.out_of_memory()) return -1;
  if (!again) {
    print(
        "crosscheck: the failure did not come back when the instance was run again: flaky, not "
        "shrunk; on the second run:\n" +
        results_text(pool.first_checker().results(), settings));
    return finish_report(context);
  }
  if (run.no_shrink) return finish_report(context);

  // Shrinking starts from the failure of the rerun, with its text first put in the form that the
  // source wants to shrink.
  failure start = *again;
  start.text = source.shrink_start(start.text);
  const family_settings within = source.shrink_family(family, found.text);
  const auto shrink_start = std::chrono::steady_clock::now();
  shrunk result = shrink_failure(pool, within, start, run.shrink_time);
  if (!pool.problem().empty() || pool.out_of_memory()) return -1;
  std::string how = "instance shrunk from " + size_of(found.text, family.trees) + " to ";
  std::string tried = text::count_of(result.tried, "candidate", "candidates") + " tried";
  smaller_trees search;
  if (family.trees && !run.no_prove && interrupted_by.load() == 0) {
    auto elapsed = [&] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - shrink_start).count();
    };
    // Both shrinkings and the search share one budget counted from shrink_start: with 10 s allowed
    // and 4 s used, 6 s are passed on. The value may be negative here, since try_smaller_trees
    // clamps it to 0 where it sets a deadline.
    search = try_smaller_trees(pool, result.best, run.shrink_time - elapsed());
    if (!pool.problem().empty() || pool.out_of_memory()) return -1;
    if (search.smaller && interrupted_by.load() == 0) {
      // The smallest failing tree found may shrink further (its K, or its labels).
      const shrunk again =
          shrink_failure(pool, within, *search.smaller, std::max(run.shrink_time - elapsed(), 0.0));
      if (!pool.problem().empty() || pool.out_of_memory()) return -1;
      tried += ", then " +
               text::count_of(search.tried, search.labelled ? "labelled tree" : "shape",
                              search.labelled ? "labelled trees" : "shapes") +
               " of fewer than " + std::to_string(search.vertices) +
               " vertices, the last failing, and " +
               text::count_of(again.tried, "candidate", "candidates") + " more";
      // From here the second shrinking stands for the whole: its best instance and its complete
      // flag are the ones reported.
      result = again;
    } else if (search.smaller) {
      // After a signal the smaller failing tree is taken as it is, without another shrinking.
      result.best = *search.smaller;
    }
  }
  const failure& best = result.best;
  how += size_of(best.text, family.trees) + " (" + tried;
  // The signal is tested first, so an interrupted shrinking is not put down to the time limit.
  if (interrupted_by.load() != 0) {
    how = interrupted_text() + " while shrinking (" + source.label() + "); " + how;
  } else if (!result.complete) {
    how += ", stopped by --shrink-time " + text::seconds_text(run.shrink_time) + " s";
  }
  print(how + "), on which " + best.why.reason + ":\n" + shown(best.text, family.trees) +
        results_text(best.results, settings) + pictures(best.text, context) +
        smaller_trees_text(search, run.shrink_time, interrupted_by.load() != 0));
  save_instance(context, best.text);
  keep_in_corpus(context, name + "-shrunk", best, "run: " + run_text.substr(4) + ", shrunk");
  const int status = finish_report(context);
  // finish_report runs in either case, for its flush and error message, but a signal's status
  // replaces its 1 or 2.
  return interrupted_by.load() != 0 ? interrupted_status() : status;
}

}  // namespace checking
