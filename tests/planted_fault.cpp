// A tree solver with a planted fault, for the tests of crosscheck's shapes: it prints 1 for any
// tree instance, as wrong_answer does, and 2 when the tree has the shape that PLANTED_FAULT in
// the environment names:
//   cherries     a vertex with four children or more that each have exactly two children,
//                both leaves (13 vertices at least)
//   even         an even number of vertices
//   two_threes   two vertices with exactly three children each (7 vertices at least)
//   three_or_twelve  3 vertices, or 12 and more
//   three_or_twenty  3 vertices, or 20 and more
//   twenty_or_more   20 vertices and more
//   labels       vertex n at depth 3 or more and vertex n-1 a child of the root (4 vertices at
//                least, in some labellings only)
//   twin_cherries  two cherries (a vertex with exactly two children, both leaves) at one depth
//                (7 vertices at least)
//   level_balance  as many vertices at depth 2 as at depth 1, three at least (7 vertices at least)
// Depths count from the root at 0; a vertex the root does not reach has none.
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
  // depth[v]: edges from the root, -1 for a vertex the root does not reach; each walk up stops
  // at a vertex already known, or after n steps on a cycle.
  std::vector<long long> depth(static_cast<std::size_t>(n) + 1, -2);
  depth[1] = 0;
  std::vector<long long> path;
  for (long long v = 2; v <= n; ++v) {
    long long u = v;
    for (; depth[static_cast<std::size_t>(u)] == -2 && static_cast<long long>(path.size()) < n;
         u = parent[static_cast<std::size_t>(u)]) {
      path.push_back(u);
    }
    long long d = depth[static_cast<std::size_t>(u)];
    for (; !path.empty(); path.pop_back()) {
      d = d >= 0 ? d + 1 : -1;
      depth[static_cast<std::size_t>(path.back())] = d;
    }
  }
  std::vector<long long> leaf_children(static_cast<std::size_t>(n) + 1, 0);
  for (long long v = 2; v <= n; ++v) {
    if (children[static_cast<std::size_t>(v)] == 0)
      ++leaf_children[static_cast<std::size_t>(parent[static_cast<std::size_t>(v)])];
  }
  bool planted = false;
  if (fault == "labels") {
    planted = n >= 2 && depth[static_cast<std::size_t>(n)] >= 3 &&
              parent[static_cast<std::size_t>(n - 1)] == 1;
  } else if (fault == "twin_cherries" || fault == "level_balance") {
    std::vector<long long> at_depth(static_cast<std::size_t>(n) + 1, 0);
    std::vector<long long> cherries_at(static_cast<std::size_t>(n) + 1, 0);
    for (long long v = 1; v <= n; ++v) {
      const auto u = static_cast<std::size_t>(v);
      if (depth[u] < 0) continue;
      const auto d = static_cast<std::size_t>(depth[u]);
      ++at_depth[d];
      if (children[u] == 2 && leaf_children[u] == 2 && ++cherries_at[d] == 2) planted = true;
    }
    if (fault == "level_balance") planted = at_depth[1] >= 3 && at_depth[1] == at_depth[2];
  } else if (fault == "cherries") {
    // A cherry: exactly two children, both leaves.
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
  } else if (fault == "three_or_twenty") {
    planted = n == 3 || n >= 20;
  } else if (fault == "twenty_or_more") {
    planted = n >= 20;
  } else if (fault == "two_threes") {
    long long threes = 0;
    for (long long v = 1; v <= n; ++v) threes += children[static_cast<std::size_t>(v)] == 3;
    planted = threes >= 2;
  }
  std::cout << (planted ? 2 : 1) << '\n';
  return 0;
}
