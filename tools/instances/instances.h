#pragma once
// Random instances of both families: rooted trees of several shapes, written in the tree
// instance format, and words over several alphabets.

#include <iosfwd>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace instances {

// The shapes of generated trees. Vertex 1 is the root; parents precede children unless the
// tree is relabelled afterwards.
//   random       the parent of vertex i is uniform in 1..i-1
//   path         the parent of vertex i is i-1
//   star         every vertex hangs below the root
//   caterpillar  a path of about n/2 vertices, every other vertex below a random path vertex
//   broom        a path ending in a star of `leaves` leaves (n/2 when leaves is 0)
//   binary       the parent of vertex i is i/2
//   hubs         the parent of vertex i is uniform in 1..min(i-1, 4): a few vertices of high
//                degree with subtrees below them
//   relabelled   a random tree, renumbered by relabel: parents may exceed children
//   arbitrary    every parent entry is uniform in 1..n, so cycles may form; the vertices on a
//                cycle and below it cannot be reached from the root
enum class tree_shape {
  random,
  path,
  star,
  caterpillar,
  broom,
  binary,
  hubs,
  relabelled,
  arbitrary
};

inline constexpr std::string_view tree_shape_names[] = {
    "random", "path", "star", "caterpillar", "broom", "binary", "hubs", "relabelled", "arbitrary"};

// The parents of vertices 2..n, in that order (entry i is the parent of vertex i + 2).
using parent_list = std::vector<int>;

parent_list make_tree(tree_shape shape, int n, std::mt19937_64& rng, int leaves = 0);

// Renumbers vertices 2..n by a random permutation, so that parents may exceed children.
parent_list relabel(const parent_list& parents, std::mt19937_64& rng);

// The instance text: "n K" on the first line, the parents on the second.
std::string tree_text(const parent_list& parents, long long k);
// The same text, written to `out` piece by piece; writing stops once `out` has failed.
void write_tree_text(std::ostream& out, const parent_list& parents, long long k);

// Alphabets of generated words.
//   letters   a..z
//   abc       a, b and c
//   digits    0..9
//   admissible  every byte below 0x7B except the six whitespace bytes
//   bytes     every byte except the six whitespace bytes
enum class alphabet { letters, abc, digits, admissible, bytes };

inline constexpr std::string_view alphabet_names[] = {"letters", "abc", "digits", "admissible",
                                                      "bytes"};

// The bytes of an alphabet, in increasing order.
std::string alphabet_bytes(alphabet kind);

// The order of a word's bytes: as drawn, sorted rising or falling, or the first byte repeated.
enum class word_order { random, rising, falling, constant };

inline constexpr std::string_view word_order_names[] = {"random", "rising", "falling", "constant"};

std::string make_word(alphabet kind, int length, word_order order, std::mt19937_64& rng);

// A uniform integer in [low, high].
long long uniform(std::mt19937_64& rng, long long low, long long high);

// The generator of the one instance of a seed: instance_gen's, and growth's for each shape and
// size, so that the same seed, shape and size give the same instance in both.
std::mt19937_64 generator_of_seed(unsigned long long seed);

// An inclusive range of integers, written "LOW..HIGH", or "VALUE" for a single value.
struct int_range {
  long long low = 0;
  long long high = 0;
};

// How a decimal integer was read: an optional sign and at least one digit, nothing else.
enum class decimal_status { ok, not_decimal, out_of_range };

// Reads `text` as a decimal integer into `value`: an optional sign ("+" or "-") and digits,
// leading zeros still decimal ("010" is 10). Hexadecimal, spaces and any other character are
// not decimal; a value that the type cannot hold is out of range. `value` is set only on ok.
decimal_status parse_decimal(std::string_view text, long long& value);
decimal_status parse_decimal(std::string_view text, unsigned long long& value);

// The whitespace bytes of the default locale, which separate the tokens of an instance: blank,
// tab, line feed, vertical tab, form feed and carriage return.
inline bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
// Takes the next whitespace-separated token off the front of `text`; empty when nothing but
// whitespace is left.
std::string_view next_token(std::string_view& text);

// The range that `text` writes, or nothing when it is not a range or low exceeds high. Each end
// is a decimal integer as parse_decimal reads it.
std::optional<int_range> parse_range(std::string_view text);
std::string range_text(int_range range);

// A value of the range: its low end when that is all of it (no draw is taken), otherwise uniform.
long long draw(int_range range, std::mt19937_64& rng);

// What the generated instances of a run are made of, as instance_gen and crosscheck take it.
struct tree_settings {
  std::vector<tree_shape> shapes{tree_shape::random};  // each instance draws one
  int_range n{10, 10};
  int_range k{3, 3};
  long long leaves = 0;  // of a broom; 0 for n/2
  bool relabel = false;  // renumber every instance
};

struct word_settings {
  alphabet kind = alphabet::letters;
  word_order order = word_order::random;
  int_range length{10, 10};
};

struct tree_instance {
  parent_list parents;
  long long k = 3;
};

tree_instance make_tree_instance(const tree_settings& settings, std::mt19937_64& rng);
// Writes the text of the instance that make_tree_instance makes from the same generator state,
// vertex by vertex without holding the tree (a relabelled one is held whole). Writing stops
// once `out` has failed.
void write_tree_instance(std::ostream& out, const tree_settings& settings, std::mt19937_64& rng);
std::string make_word(const word_settings& settings, std::mt19937_64& rng);

}  // namespace instances
