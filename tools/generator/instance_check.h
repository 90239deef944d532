#pragma once
// Checks that a text is an instance of a family, as the programs would read it, for instances
// that crosscheck did not make itself (a generator's output). A tree instance is checked as the
// tree programs check their input, with the same messages ("parent of vertex 5 is 9,
// outside 1..7"); a word instance is one token.

#include <optional>
#include <string>
#include <string_view>

namespace generators {

// What is wrong with `text` as a tree instance, or nothing: whitespace-separated decimal
// integers n (at least 1), K and the parents (1..n) of vertices 2..n, each an optional sign and
// digits within the signed 32-bit range. What follows the last parent is not read.
std::optional<std::string> tree_instance_problem(std::string_view text);

// What is wrong with `text` as a word instance, or nothing: at most one token, with whitespace
// around it (an empty text is the empty word).
std::optional<std::string> word_instance_problem(std::string_view text);

}  // namespace generators
