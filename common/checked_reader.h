#pragma once
// Reads the integers of a tree instance from standard input with the stream's formatted
// extraction and checks each one. A missing integer, a token that is not an integer, a value
// outside the signed 32-bit range, a vertex count below 1 and a parent outside 1..n each throw
// an input_error that names the integer, so that no answer is computed from input that was
// never read or was out of range.

#include <string_view>

namespace common {

// Reads the next integer; `what` names it in messages ("n", "parent of vertex"), followed by
// `number` when that is not negative.
int read_int(std::string_view what, long long number = -1);

// Rejects a vertex count below 1.
void require_vertex_count(int n);

// Reads the parent entry of `vertex` (1-based) of an n-vertex tree and returns it, in 1..n.
int read_parent(int vertex, int n);

namespace detail {
inline void mcin_from(int) {}

template <class... Rest>
void mcin_from(int position, int& first, Rest&... rest) {
  static constexpr std::string_view header[] = {"n", "K"};
  first = position < 2 ? read_int(header[position]) : read_int("integer", position + 1);
  mcin_from(position + 1, rest...);
}
}  // namespace detail

// Reads each argument in turn: the instance header, n and then K.
template <class... Ints>
void mcin(Ints&... values) {
  detail::mcin_from(0, values...);
}

}  // namespace common
