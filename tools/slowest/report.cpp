/*
 * Composes the text for standard output: the head, the table of shapes with the instance found, or
 * the account of a failure. header and result_text return strings, which print_result can write
 * and flush; report_failure prints for itself, in stages, because rerunning and shrinking the
 * instance take time between them. slowest_shape chooses the shape that the found cost is compared
 * with. report_failure needs result.failure to be set, and hands back both an exit status and,
 * through `saved`, the instance to keep.
 */
#include "tools/slowest/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/checking/report.h"
#include "tools/checking/shrinking.h"
#include "tools/checking/signals.h"
#include "tools/text/text.h"

namespace slowest {
namespace {

// Text as long as the column or longer still gets one space, so that it never runs into the next
// column.
std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// A ratio as the report shows it: "37x", "1.4x", "1.03x".
std::string ratio_text(double ratio) {
  char text[32];
  // Fewer decimals as the ratio grows: 37.4 gives "37x" and 1.43 gives "1.4x", while 1.03 keeps
  // two, since "1.0x" would hide the difference.
  std::snprintf(text, sizeof text, ratio >= 10 ? "%.0fx" : ratio >= 1.1 ? "%.1fx" : "%.2fx", ratio);
  return text;
}

// The family within which a failing instance shrinks: every size up to n.
checking::family_settings shrink_family(const slowest_options& options) {
  checking::family_settings family;
  family.trees = options.trees;
  family.tree.n = {1, options.n};
  // When K follows n, or the instances come from a generator, options.k does not bound them, so
  // any K up to n is allowed.
  family.tree.k = options.k_is_n || !options.generator_words.empty()
                      ? instances::int_range{0, options.n}
                      : options.k;
  family.word.length = {1, options.n};
  // A generator's words need not keep to the alphabet of options.kind, so any byte is allowed.
  family.word.kind = options.generator_words.empty() ? options.kind : instances::alphabet::bytes;
  return family;
}

// Seconds that shrinking a failure may take.
constexpr double shrink_seconds = 60;

}  // namespace

std::string header(const slowest_options& options, const meter::meter& counter) {
  std::string family = options.trees ? "trees of n = " + std::to_string(options.n) + " vertices"
                                     : "words of n = " + std::to_string(options.n) + " bytes";
  // K describes the built-in tree family, so it is left out for words and when a generator makes
  // the trees.
  if (options.trees && options.generator_words.empty()) {
    family += options.k_is_n ? ", K = n" : ", K = " + instances::range_text(options.k);
  }
  return "slowest: " + options.programs[0] + " on " + family + ", seed " +
         std::to_string(options.seed) + "\ncost: " + counter_text(options, counter) + "\n";
}

int slowest_shape(const search_result& result) {
  int worst = -1;
  for (std::size_t i = 0; i < result.shapes.size(); ++i) {
    // The strict comparison keeps the first of equal costs: 5, 9, 9 gives index 1.
    if (worst < 0 || result.shapes[i].cost > result.shapes[static_cast<std::size_t>(worst)].cost) {
      worst = static_cast<int>(i);
    }
  }
  return worst;
}

std::string result_text(const slowest_options& options, const search_result& result, bool utf8) {
  // Eight columns fit the labels "shape" and "found"; a longer name widens the column to its
  // length plus two, so a name of 10 characters gives 12.
  std::size_t width = 8;
  for (const shape_cost& s : result.shapes) width = std::max(width, s.name.size() + 2);
  std::string text = "\n" + padded("shape", width) + "cost";
  if (result.shape_runs > 0) {
    text += " (measured again: the median of " +
            text::count_of(static_cast<unsigned long long>(result.shape_runs), "run", "runs") +
            " each, in turns)";
  }
  text += "\n";
  for (const shape_cost& s : result.shapes) {
    text += padded(s.name, width) + cost_text(s.cost, options.cost) + "\n";
  }
  // A negative best cost means that no instance was taken as the best, so the table stands alone.
  if (result.best_cost < 0) return text;
  text += padded("found", width) + cost_text(result.best_cost, options.cost) + "\n\n";
  const int worst = slowest_shape(result);
  const std::string evaluations =
      "after " + text::count_of(static_cast<unsigned long long>(result.evaluations), "evaluation",
                                "evaluations");
  const double shape_cost = worst < 0 ? 0 : result.shapes[static_cast<std::size_t>(worst)].cost;
  // What measuring again showed: "1.3x to 1.5x in 15 paired runs".
  const std::string measured =
      result.ratio ? ratio_text(result.ratio->low) + " to " + ratio_text(result.ratio->high) +
                         " in " + std::to_string(result.ratio->runs) + " paired runs"
                   : "";
  if (!result.claimed) {
    text += "found: no instance cost more than the shapes";
    if (result.ratio) {
      text += " within the measurement (the costliest found, measured again: " +
              ratio_text(result.ratio->ratio) + ", " + measured + ")";
    }
    text += ", " + evaluations;
    if (worst >= 0) {
      text += "; the slowest is " + result.shapes[static_cast<std::size_t>(worst)].name;
    }
    text += "\n";
  } else {
    // The ratio from paired runs is preferred to the quotient of two costs measured apart. With a
    // slowest shape of cost 0 the quotient means nothing, and the text below says "more than every
    // shape" instead.
    const double ratio = result.ratio ? result.ratio->ratio : result.best_cost / shape_cost;
    std::string shape = result.shapes[static_cast<std::size_t>(worst)].name;
    if (result.ratio) shape += "; " + measured;
    // A ratio this close to 1 says little, so the difference is given as well: 1030000 against
    // 1000000 reads "1.03x" and "30000 instructions more".
    if (options.cost == meter::cost::instructions && ratio < 1.1) {
      shape += "; " + std::to_string(static_cast<long long>(result.best_cost - shape_cost)) +
               " instructions more";
    }
    text += "found: " + cost_text(result.best_cost, options.cost) + ", " +
            (shape_cost > 0 ? ratio_text(ratio) + " the slowest shape ("
                            : "more than every shape (the slowest ") +
            shape + "), " + evaluations + ", from " + result.best_from + "\n";
  }
  const std::string instance = result.best.text();
  // There are no program results to show here, so the context carries just the kind of instance
  // and the drawing's lines.
  checking::report_context context{nullptr, nullptr, options.trees, "", "", ""};
  context.lines = utf8 ? drawing::tree_lines::utf8 : drawing::tree_lines::ascii;
  text += "instance found, " + checking::size_of(instance, options.trees) + ":\n" +
          checking::shown(instance, options.trees) + checking::pictures(instance, context);
  return text;
}

int report_failure(const slowest_options& options, const search_result& result, bool utf8,
                   std::string& saved) {
  const evaluation& e = *result.failure;
  const checking::failure& found = e.failed;
  checking::report_context context{&e.checked, nullptr, options.trees, "", options.save, ""};
  context.lines = utf8 ? drawing::tree_lines::utf8 : drawing::tree_lines::ascii;
  // Set before anything can return early, so that an interrupted or flaky run still leaves the
  // instance as found to save; a shrunk one replaces it at the end.
  saved = found.text;
  bool written = checking::print(
      "slowest: " + found.why.reason + " on evaluation " + std::to_string(result.evaluations) +
      " (seed " + std::to_string(options.seed) + ")\ninstance as found, " +
      checking::size_of(found.text, options.trees) + ":\n" +
      checking::shown(found.text, options.trees) +
      checking::results_text(found.results, e.checked) + checking::pictures(found.text, context));
  // Shows the instance as found at once, since shrinking may take up to a minute more.
  std::fflush(stdout);
  checking::job_pool pool(static_cast<std::size_t>(options.jobs), e.checked);
  // Runs the same instance once more, looking for the same reason; shrinking is pointless if the
  // failure does not repeat.
  const auto again = pool.first(
      1, [&](unsigned long long) { return found.text; }, found.why.reason);
  // Tested before `again`, because a rerun cut short by a signal would otherwise be reported as
  // flaky.
  if (checking::interrupted_by.load() != 0) {
    checking::print(checking::interrupted_text("slowest") + " before shrinking\n");
    return checking::interrupted_status();
  }
  if (!again) {
    // print comes before `written` in the conjunction, so the message is attempted even after an
    // earlier write failed, and that failure is still remembered.
    written = checking::print(
                  "slowest: the failure did not come back when the instance was run again: "
                  "flaky, not shrunk\n") &&
              written;
  } else {
    const checking::shrunk small =
        checking::shrink_failure(pool, shrink_family(options), *again, shrink_seconds);
    const checking::failure& best = small.best;
    std::string how = "instance shrunk from " + checking::size_of(found.text, options.trees) +
                      " to " + checking::size_of(best.text, options.trees) + " (" +
                      text::count_of(small.tried, "candidate", "candidates") + " tried";
    // An interrupt does not discard the work: the smallest instance reached so far is still
    // printed and saved, with the interrupt named rather than the time limit.
    if (checking::interrupted_by.load() != 0) {
      how = checking::interrupted_text("slowest") + " while shrinking; " + how;
    } else if (!small.complete) {
      how += ", stopped after " + text::seconds_text(shrink_seconds) + " s";
    }
    written = checking::print(how + "), on which " + best.why.reason + ":\n" +
                              checking::shown(best.text, options.trees) +
                              checking::results_text(best.results, e.checked) +
                              checking::pictures(best.text, context)) &&
              written;
    saved = best.text;
  }
  // A report that could not be written outranks both the interrupt and the failure itself: status
  // 2, then the signal's status, then 1.
  if (std::fflush(stdout) != 0 || !written) return 2;
  return checking::interrupted_by.load() != 0 ? checking::interrupted_status() : 1;
}

bool print_result(const std::string& text) {
  // ferror stays set after an earlier failed write, so output lost before this call is noticed
  // here as well.
  if (checking::print(text) && std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "slowest: cannot write the result: %s\n", std::strerror(errno));
  return false;
}

}  // namespace slowest
