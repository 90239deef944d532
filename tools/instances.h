#pragma once
// Random instances of both families: rooted trees of several shapes, written in the tree
// instance format, and words over several alphabets.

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
enum class tree_shape { random, path, star, caterpillar, broom, binary, hubs };

inline constexpr std::string_view tree_shape_names[] = {"random", "path",   "star", "caterpillar",
                                                        "broom",  "binary", "hubs"};

// The parents of vertices 2..n, in that order (entry i is the parent of vertex i + 2).
using parent_list = std::vector<int>;

parent_list make_tree(tree_shape shape, int n, std::mt19937_64& rng, int leaves = 0);

// Renumbers vertices 2..n by a random permutation, so that parents may exceed children.
parent_list relabel(const parent_list& parents, std::mt19937_64& rng);

// The instance text: "n K" on the first line, the parents on the second.
std::string tree_text(const parent_list& parents, long long k);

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

std::string make_word(alphabet kind, int length, std::mt19937_64& rng);

// A uniform integer in [low, high].
long long uniform(std::mt19937_64& rng, long long low, long long high);

}  // namespace instances
