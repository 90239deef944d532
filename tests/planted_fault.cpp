// A tree solver with a planted fault, for the tests of crosscheck's shapes: it prints 1 for any
// tree instance, as wrong_answer does, and 2 when the tree has the shape that PLANTED_FAULT in
// the environment names:
//   cherries     a vertex with four children or more that each have exactly two children,
//                both leaves (13 vertices at least)
//   even         an even number of vertices
//   two_threes   two vertices with exactly three children each (7 vertices at least)
//   three_or_twelve  3 vertices, or 12 and more
// The instance is read without checks: "n K" and the parents of vertices 2..n.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main() {
  const char* mode = std::getenv("PLANTED_FAULT");
  const std::string fault = mode != nullptr ? mode : "";
  long long n = 0;
  long long k = 0;
  std::cin >> n >> k;
  if (n < 1 || n > 1000000) n = 1;
  std::vector<long long> parent(static_cast<std::size_t>(n) + 1, 0);
  std::vector<long long> children(static_cast<std::size_t>(n) + 1, 0);
  for (long long v = 2; v <= n; ++v) {
    long long p = 0;
    std::cin >> p;
    if (p < 1 || p > n) p = 1;
    parent[static_cast<std::size_t>(v)] = p;
    ++children[static_cast<std::size_t>(p)];
  }
  bool planted = false;
  if (fault == "cherries") {
    // cherry[v]: v has exactly two children, both leaves.
    std::vector<long long> leaf_children(static_cast<std::size_t>(n) + 1, 0);
    for (long long v = 2; v <= n; ++v) {
      if (children[static_cast<std::size_t>(v)] == 0)
        ++leaf_children[static_cast<std::size_t>(parent[static_cast<std::size_t>(v)])];
    }
    std::vector<long long> cherries(static_cast<std::size_t>(n) + 1, 0);
    for (long long v = 2; v <= n; ++v) {
      const auto u = static_cast<std::size_t>(v);
      if (children[u] == 2 && leaf_children[u] == 2)
        ++cherries[static_cast<std::size_t>(parent[u])];
    }
    for (long long v = 1; v <= n; ++v)
      planted = planted || cherries[static_cast<std::size_t>(v)] >= 4;
  } else if (fault == "even") {
    planted = n % 2 == 0;
  } else if (fault == "three_or_twelve") {
    planted = n == 3 || n >= 12;
  } else if (fault == "two_threes") {
    long long threes = 0;
    for (long long v = 1; v <= n; ++v) threes += children[static_cast<std::size_t>(v)] == 3;
    planted = threes >= 2;
  }
  std::cout << (planted ? 2 : 1) << '\n';
  return 0;
}
