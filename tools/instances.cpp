/*
 * Draws random trees and words from the caller's generator and writes a tree as text. A tree is a
 * list of parents without the root, so make_tree, relabel and tree_text share the rule that entry
 * i belongs to vertex i + 2. The results depend on the generator's state, and so on the order of
 * the calls.
 */
#include "tools/instances.h"

#include <algorithm>
#include <numeric>

namespace instances {

long long uniform(std::mt19937_64& rng, long long low, long long high) {
  return std::uniform_int_distribution<long long>(low, high)(rng);
}

parent_list make_tree(tree_shape shape, int n, std::mt19937_64& rng, int leaves) {
  parent_list parents;
  // For n of 0 or 1 the list stays empty; a negative n - 1 would turn into a huge size.
  parents.reserve(n > 1 ? n - 1 : 0);
  const int spine = std::max(1, n / 2);
  // The last vertex of the broom's path. With n = 10 and leaves = 3 it is 7, and vertices 8 to 10
  // hang below it. Capping leaves at n - 1 keeps it at 1 or more.
  const int handle = n - (leaves > 0 ? std::min(leaves, n - 1) : n / 2);
  for (int v = 2; v <= n; ++v) {
    int p = 1;
    switch (shape) {
      case tree_shape::random:
        p = static_cast<int>(uniform(rng, 1, v - 1));
        break;
      case tree_shape::path:
        p = v - 1;
        break;
      case tree_shape::star:
        p = 1;
        break;
      case tree_shape::caterpillar:
        p = v <= spine ? v - 1 : static_cast<int>(uniform(rng, 1, spine));
        break;
      case tree_shape::broom:
        p = v <= handle ? v - 1 : handle;
        break;
      case tree_shape::binary:
        p = v / 2;
        break;
      case tree_shape::hubs:
        p = static_cast<int>(uniform(rng, 1, std::min(v - 1, 4)));
        break;
    }
    parents.push_back(p);
  }
  return parents;
}

parent_list relabel(const parent_list& parents, std::mt19937_64& rng) {
  const int n = static_cast<int>(parents.size()) + 1;
  // label[v] is the new number of old vertex v; the root keeps 1.
  std::vector<int> label(n + 1);
  std::iota(label.begin(), label.end(), 0);
  // Skips the unused index 0 and the root; with n = 1 the range is empty.
  std::shuffle(label.begin() + 2, label.end(), rng);
  parent_list renamed(parents.size());
  // Both ends of an edge are renamed. For the path {1, 2} with labels 2 and 3 swapped, the result
  // is {3, 1}.
  for (int v = 2; v <= n; ++v) renamed[label[v] - 2] = label[parents[v - 2]];
  return renamed;
}

std::string tree_text(const parent_list& parents, long long k) {
  std::string text = std::to_string(parents.size() + 1) + " " + std::to_string(k) + "\n";
  for (std::size_t i = 0; i < parents.size(); ++i) {
    if (i > 0) text += ' ';
    text += std::to_string(parents[i]);
  }
  return text + "\n";
}

std::string alphabet_bytes(alphabet kind) {
  auto range = [](int low, int high) {
    std::string bytes;
    // An int counter can pass 0xFF and end the loop, which an 8-bit one could not.
    for (int c = low; c <= high; ++c) {
      const bool space = c == ' ' || (c >= '\t' && c <= '\r');
      if (!space) bytes += static_cast<char>(c);
    }
    return bytes;
  };
  switch (kind) {
    case alphabet::letters:
      return range('a', 'z');
    case alphabet::abc:
      return range('a', 'c');
    case alphabet::digits:
      return range('0', '9');
    case alphabet::admissible:
      return range(0x00, 0x7A);
    case alphabet::bytes:
      return range(0x00, 0xFF);
  }
  return {};
}

std::string make_word(alphabet kind, int length, std::mt19937_64& rng) {
  const std::string bytes = alphabet_bytes(kind);
  std::string word(std::max(length, 0), '\0');
  // The index is inclusive at both ends, hence the - 1; an alphabet must not be empty.
  for (char& c : word) c = bytes[uniform(rng, 0, static_cast<long long>(bytes.size()) - 1)];
  return word;
}

}  // namespace instances
