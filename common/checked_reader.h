#pragma once
// Reads the integers of a tree instance from standard input with the stream's formatted
// extraction and checks each one. A missing integer, a read error, a token that is not an
// integer, a value outside the signed 32-bit range, a vertex count below 1 and a parent outside
// 1..n each throw an input_error that names the integer, so that no answer is computed from
// input that was never read or was out of range.
//
// A good integer costs one formatted extraction and one look at the next byte straight on the
// stream buffer, without a sentry: the stream set-up of the program is left as it is. The
// failures are told apart after the fact, only once that look finds something wrong.

#include <cstdio>
#include <iostream>
#include <string_view>

namespace common {
namespace detail {

#if defined(__GLIBCXX__) && defined(__GLIBC__)
// The stream buffer of standard input while it is synchronised with C stdio. It keeps no bytes
// of its own: a look at the next byte goes through C stdio one call at a time, so it is made
// straight in the buffer of stdin when the byte is there.
extern std::streambuf* const synchronised_input;
#endif

// The next byte of standard input, or EOF, left unread.
inline int next_byte() {
  std::streambuf* const buffer = std::cin.rdbuf();
#if defined(__GLIBCXX__) && defined(__GLIBC__)
  if (buffer == synchronised_input && stdin->_IO_read_ptr < stdin->_IO_read_end) {
    return static_cast<unsigned char>(*stdin->_IO_read_ptr);
  }
#endif
  return buffer->sgetc();
}

// The value the target holds before the extraction. The extraction leaves it untouched when
// its sentry finds no token (the input has ended), and stores 0 when no digits parse and the
// int limit on overflow, so after a failure this value means that nothing was read.
inline constexpr int untouched = 1;

// The whitespace bytes of the default locale: blank, tab, line feed, vertical tab, form feed
// and carriage return.
inline bool is_space(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The failing path of read_int: `value` is what the extraction left, `next` the byte after it
// (or EOF). Throws the input_error that fits, or returns `value` when it is the last integer of
// the input and good.
int check_read(int value, int next, std::string_view what, long long number);

// Reports a failed read of standard input with its cause.
[[noreturn]] void reject_read_error();
[[noreturn]] void reject_vertex_count(int n);
[[noreturn]] void reject_parent(int vertex, int parent, int n);

}  // namespace detail

// Reads the next integer; `what` names it in messages ("n", "parent of vertex"), followed by
// `number` when that is not negative.
inline int read_int(std::string_view what, long long number = -1) {
  int value = detail::untouched;
  int next = 0;
  try {
    std::cin >> value;
    // An integer is good when the extraction took it whole: whitespace follows.
    next = detail::next_byte();
  } catch (const std::ios_base::failure&) {
    // A stream buffer of its own reports a failed read by throwing, and the sentry of the
    // extraction lets that through while it skips whitespace.
    detail::reject_read_error();
  }
  if (!std::cin.fail() && detail::is_space(next)) [[likely]] {
    return value;
  }
  return detail::check_read(value, next, what, number);
}

// Rejects a vertex count below 1.
inline void require_vertex_count(int n) {
  if (n < 1) [[unlikely]] {
    detail::reject_vertex_count(n);
  }
}

// Reads the parent entry of `vertex` (1-based) of an n-vertex tree and returns it, in 1..n.
inline int read_parent(int vertex, int n) {
  const int parent = read_int("parent of vertex", vertex);
  if (parent < 1 || parent > n) [[unlikely]] {
    detail::reject_parent(vertex, parent, n);
  }
  return parent;
}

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
