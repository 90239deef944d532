#include "tests/tree_model.h"

#include <bit>
#include <vector>

namespace testing_support {
namespace {

struct model {
  std::vector<std::vector<int>> children;
  std::vector<int> order;        // the vertices reached from the root
  std::vector<unsigned> chosen;  // per vertex: the children picked as lower vertices
  long long max_children = 0;

  // Every vertex picks a set of its children; a set is valid when no picked child picks itself.
  std::uint64_t count(std::size_t next) {
    if (next == order.size()) {
      for (int v : order) {
        for (std::size_t i = 0; i < children[v].size(); ++i) {
          if ((chosen[v] >> i & 1) && chosen[children[v][i]] != 0) return 0;
        }
      }
      return 1;
    }
    const int v = order[next];
    const unsigned subsets = 1u << children[v].size();
    std::uint64_t total = 0;
    for (unsigned s = 0; s < subsets; ++s) {
      const int size = std::popcount(s);
      if (s != 0 && (size < 2 || size > max_children)) continue;
      chosen[v] = s;
      total += count(next + 1);
    }
    chosen[v] = 0;
    return total;
  }
};

}  // namespace

std::uint64_t count_star_sets(const instances::parent_list& parents, long long max_children) {
  const int n = static_cast<int>(parents.size()) + 1;
  model m;
  m.children.resize(n);
  for (int v = 2; v <= n; ++v) m.children[parents[v - 2] - 1].push_back(v - 1);
  m.chosen.assign(n, 0);
  m.max_children = max_children;
  std::vector<bool> seen(n, false);
  m.order.push_back(0);
  seen[0] = true;
  for (std::size_t i = 0; i < m.order.size(); ++i) {
    for (int c : m.children[m.order[i]]) {
      if (!seen[c]) {
        seen[c] = true;
        m.order.push_back(c);
      }
    }
  }
  return m.count(0);
}

}  // namespace testing_support
