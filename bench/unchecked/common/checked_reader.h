#pragma once
// The unchecked reader, for bench/reader_cost.sh only: the same interface as the checked reader
// of the programs, and one plain formatted extraction per integer, with no check at all. The
// unchecked builds of the tree programs find this header before the real one; they are never
// installed and never tested for answers.

#include <iostream>
#include <string_view>

namespace common {

inline int read_int(std::string_view, long long = -1) {
  int value = 0;
  std::cin >> value;
  return value;
}

inline void require_vertex_count(int) {}

inline int read_parent(int, int) {
  int parent = 0;
  std::cin >> parent;
  return parent;
}

template <class... Ints>
void mcin(Ints&... values) {
  (std::cin >> ... >> values);
}

}  // namespace common
