// A planted slow program on trees whose costliest shape sits on a local maximum: work
// t^3 + 9 h^3 (times 512 loop steps), where t and h count the vertices with exactly two and
// exactly three children. At n = 40 the binary shape, the costliest shape, has t = 19, h = 0,
// a third of the maximum, and no one vertex moved from it gains; the maximum is the full ternary
// tree (h = 13), which no shape has. Prints t and h.
#include <cstdio>
#include <vector>

int main() {
  int n = 0;
  int k = 0;
  if (std::scanf("%d %d", &n, &k) != 2 || n < 1) return 1;
  std::vector<int> children(static_cast<std::size_t>(n) + 1, 0);
  for (int v = 2; v <= n; ++v) {
    int parent = 0;
    if (std::scanf("%d", &parent) != 1 || parent < 1 || parent > n) return 1;
    ++children[static_cast<std::size_t>(parent)];
  }
  unsigned long long two = 0;
  unsigned long long three = 0;
  for (const int c : children) {
    two += c == 2;
    three += c == 3;
  }
  volatile unsigned long long work = 0;
  const unsigned long long steps = (two * two * two + 9 * three * three * three) * 512;
  for (unsigned long long i = 0; i < steps; ++i) work = work + i;
  std::printf("%llu %llu\n", two, three);
  return 0;
}
