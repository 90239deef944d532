#pragma once
// Where the search starts: one instance of every predefined shape at size n (or of the user's
// generator), and a few random instances besides.

#include <string>
#include <vector>

#include "tools/checking/sources.h"
#include "tools/process/child_process.h"
#include "tools/slowest/options.h"

namespace slowest {

// Random instances that start the search besides the shapes (or the generator's first one).
inline constexpr unsigned long long random_starts = 4;

struct start {
  std::string name;  // the shape, or "random 1", "random 2", ...
  bool shape;        // one of --shape (or the generator's first instance): a row of the table
  checking::instance made;
};

struct starts {
  std::vector<start> points;
  std::string problem;  // a generator that failed, or empty
  bool cancelled = false;
};

// The starting instances in a fixed order: the shapes as given, then the random ones. Each is
// seeded by the seed and its place alone. A generator's child is registered in `groups`.
starts make_starts(const slowest_options& options, process::child_groups* groups);

// The instance of a generator's text, as the family reads it; false when it is not one.
bool read_instance(const std::string& text, bool trees, checking::instance& made);

}  // namespace slowest
