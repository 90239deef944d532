// A planted slow program on trees: work 2^L, where L is the longest chain of vertices (each the
// parent of the next) of which every one has a leaf child. No predefined shape has a long one:
// a path has none, a caterpillar one only along its spine's end. Prints the chain's length.
#include <algorithm>
#include <cstdio>
#include <vector>

int main() {
  int n = 0;
  int k = 0;
  if (std::scanf("%d %d", &n, &k) != 2 || n < 1) return 1;
  std::vector<int> parent(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> children(static_cast<std::size_t>(n) + 1, 0);
  for (int v = 2; v <= n; ++v) {
    if (std::scanf("%d", &parent[static_cast<std::size_t>(v)]) != 1) return 1;
    ++children[static_cast<std::size_t>(parent[static_cast<std::size_t>(v)])];
  }
  std::vector<bool> leafy(static_cast<std::size_t>(n) + 1, false);
  for (int v = 2; v <= n; ++v) {
    if (children[static_cast<std::size_t>(v)] == 0)
      leafy[static_cast<std::size_t>(parent[static_cast<std::size_t>(v)])] = true;
  }
  int longest = 0;
  for (int v = 1; v <= n; ++v) {
    int length = 0;
    for (int u = v; u != 0 && leafy[static_cast<std::size_t>(u)];
         u = parent[static_cast<std::size_t>(u)])
      ++length;
    longest = std::max(longest, length);
  }
  volatile unsigned long long work = 0;
  for (unsigned long long i = 0; i < (1ULL << std::min(longest, 24)) * 64; ++i) work = work + i;
  std::printf("%d\n", longest);
  return 0;
}
