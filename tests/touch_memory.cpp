// A test-only program whose cost is its memory: it writes to every page of 64 MiB, then prints 1
// whatever its input.

#include <cstdio>
#include <memory>

int main() {
  constexpr std::size_t size = std::size_t{64} << 20;
  const std::unique_ptr<char[]> block(new char[size]);
  volatile char* const pages = block.get();
  for (std::size_t at = 0; at < size; at += 4096) pages[at] = 1;
  std::printf("%d\n", pages[size - 4096]);
  return 0;
}
