#include "common/checked_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>

#include "common/fixed_text.h"
#include "common/run_program.h"

#if defined(__GLIBCXX__) && defined(__GLIBC__)
#include <ext/stdio_sync_filebuf.h>
#define COMMON_SYNC_BUFFER_VISIBLE 1
#endif

// Everything here runs only after a read has gone wrong; messages are built without allocation.

namespace common {

#ifdef COMMON_SYNC_BUFFER_VISIBLE
// Taken at start-up, before any program can decouple the streams.
std::streambuf* const detail::synchronised_input = std::cin.rdbuf();
#endif

namespace {

// "parent of vertex 5", or `what` alone when `number` is negative.
fixed_text& add_name(fixed_text& line, std::string_view what, long long number) {
  line.add(what);
  if (number >= 0) line.add(" ").add_number(number);
  return line;
}

// A read of standard input failed (as opposed to ending): the synchronised stream reads through
// C stdio, whose error flag is set; a stream buffer of its own throws, which sets badbit.
bool read_failed(const std::istream& in) {
  return in.bad() || std::ferror(stdin) != 0;
}

// The cause of a failed read, decided without reading again: a closed descriptor, a directory,
// or else what the failed read left in errno.
int read_error_cause(int left_by_read) {
  struct stat status {};
  if (fstat(STDIN_FILENO, &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  return left_by_read != 0 ? left_by_read : EIO;
}

// The bytes of standard input that its stream buffer holds: [begin, end), read up to
// `position`. `from_descriptor` is set when they are the bytes of the latest read of descriptor
// 0, `whole_input` when `begin` is the start of the input.
struct buffered_bytes {
  const char* begin = nullptr;
  const char* position = nullptr;
  const char* end = nullptr;
  bool from_descriptor = false;
  bool whole_input = false;
};

// The get area of any stream buffer, through pointers to its protected members taken in a
// derived class.
struct get_area : std::streambuf {
  static buffered_bytes of(const std::streambuf& b) {
    buffered_bytes bytes;
    bytes.begin = (b.*&get_area::eback)();
    bytes.position = (b.*&get_area::gptr)();
    bytes.end = (b.*&get_area::egptr)();
    return bytes;
  }
};

buffered_bytes buffered_input(std::streambuf* buffer) {
#ifdef COMMON_SYNC_BUFFER_VISIBLE
  // Synchronised with C stdio, the stream holds no bytes: they are in the buffer of stdin.
  if (auto* sync = dynamic_cast<__gnu_cxx::stdio_sync_filebuf<char>*>(buffer)) {
    const FILE* file = sync->file();
    buffered_bytes bytes;
    bytes.begin = file->_IO_read_base;
    bytes.position = file->_IO_read_ptr;
    bytes.end = file->_IO_read_end;
    bytes.from_descriptor = file == stdin;
    return bytes;
  }
#endif
  buffered_bytes bytes = get_area::of(*buffer);
  bytes.whole_input = dynamic_cast<std::stringbuf*>(buffer) != nullptr;
  bytes.from_descriptor = !bytes.whole_input && dynamic_cast<std::filebuf*>(buffer) != nullptr;
  return bytes;
}

// The count of bytes that this process has read (rchar of /proc/self/io) before this call, and
// after it, which adds what the call read itself; -1 when /proc does not tell.
struct read_count {
  long long before = -1;
  long long after = -1;
};

read_count bytes_read() {
  read_count count;
  const int fd = open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return count;
  char text[512];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return count;
  text[got] = '\0';
  const char* p = std::strstr(text, "rchar: ");
  if (p == nullptr) return count;
  long long value = 0;
  for (p += 7; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
  count.before = value;
  count.after = value + got;
  return count;
}

// Where the program's own input begins, taken at start-up before anything is read: the offset of
// standard input when it is a regular file, otherwise the count of bytes the process had read,
// so that the buffer holds all of the input read so far when the count has grown by its size.
struct input_origin {
  off_t offset = -1;
  long long read = -1;
};

input_origin take_origin() {
  input_origin origin;
  struct stat status {};
  if (fstat(STDIN_FILENO, &status) != 0) return origin;
  if (S_ISREG(status.st_mode)) {
    origin.offset = lseek(STDIN_FILENO, 0, SEEK_CUR);
  } else {
    origin.read = bytes_read().after;
  }
  return origin;
}

const input_origin origin = take_origin();

// The shown token: its first `shown_limit` bytes, and one more to tell that it is longer.
constexpr std::size_t shown_limit = 24;

struct token_text {
  char bytes[shown_limit + 1];
  std::size_t size = 0;
  void add(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n && size < sizeof bytes; ++i) bytes[size++] = p[i];
  }
};

// In a regular file, the offset where the token that reaches back to `at` begins: just after
// the last whitespace byte before `at`, or the start of the program's input.
off_t token_start_in_file(off_t at) {
  char chunk[4096];
  while (at > origin.offset) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<off_t>(at - origin.offset, sizeof chunk));
    if (pread(STDIN_FILENO, chunk, n, at - static_cast<off_t>(n)) != static_cast<ssize_t>(n)) {
      return -1;
    }
    for (std::size_t i = n; i > 0; --i) {
      if (detail::is_space(static_cast<unsigned char>(chunk[i - 1]))) {
        return at - static_cast<off_t>(n - i);
      }
    }
    at -= static_cast<off_t>(n);
  }
  return at;
}

// Adds the bytes of the token that the extraction consumed: a good integer is always followed by
// whitespace, which the extraction of the next one skips, so they are the non-whitespace bytes
// just before the read position, none before the program's own input. When they reach back to
// the start of the buffer, what came before it is read again if standard input is a regular
// file; otherwise the buffer must hold all of the input read so far. Returns false when the
// start of the token cannot be known.
bool add_consumed(token_text& token, const buffered_bytes& bytes) {
  const char* start = bytes.position;
  while (start > bytes.begin && !detail::is_space(static_cast<unsigned char>(start[-1]))) --start;
  const std::size_t in_buffer = static_cast<std::size_t>(bytes.position - start);
  if (start > bytes.begin || bytes.whole_input) {
    token.add(start, in_buffer);
    return true;
  }
  if (!bytes.from_descriptor) return false;
  const off_t buffered = static_cast<off_t>(bytes.end - bytes.begin);
  if (origin.offset >= 0) {
    const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
    const off_t begin_offset = at - buffered;
    const off_t token_offset =
        at >= 0 && begin_offset >= origin.offset ? token_start_in_file(begin_offset) : -1;
    if (token_offset < 0) return false;
    char front[shown_limit + 1];
    const std::size_t n =
        static_cast<std::size_t>(std::min<off_t>(begin_offset - token_offset, sizeof front));
    if (pread(STDIN_FILENO, front, n, token_offset) != static_cast<ssize_t>(n)) return false;
    token.add(front, n);
    token.add(start, in_buffer);
    return true;
  }
  const long long now = bytes_read().before;
  if (origin.read < 0 || now < 0 || now - origin.read != buffered) return false;
  token.add(start, in_buffer);  // the buffer starts at the start of the input
  return true;
}

// ": \"<token>\"" for the token at the read position as it stands in the program's input, its
// first `shown_limit` bytes with unprintable bytes escaped and "..." when it is longer; nothing
// when the token is empty or its start cannot be known.
void add_token(fixed_text& line, std::streambuf* buffer) {
  token_text token;
  if (!add_consumed(token, buffered_input(buffer))) return;
  for (int c = buffer->sgetc(); c != EOF && !detail::is_space(c) && token.size <= shown_limit;
       c = buffer->snextc()) {
    const char byte = static_cast<char>(c);
    token.add(&byte, 1);
  }
  if (token.size == 0) return;
  line.add(": \"");
  const std::size_t shown = token.size < shown_limit ? token.size : shown_limit;
  for (std::size_t i = 0; i < shown; ++i) {
    const unsigned char c = static_cast<unsigned char>(token.bytes[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      const char plain = static_cast<char>(c);
      line.add(std::string_view(&plain, 1));
    } else {
      static constexpr char hex[] = "0123456789ABCDEF";
      const char escaped[4] = {'\\', 'x', hex[c >> 4], hex[c & 15]};
      line.add(std::string_view(escaped, 4));
    }
  }
  if (token.size > shown_limit) line.add("...");
  line.add("\"");
}

}  // namespace

namespace detail {

void reject_read_error() {
  const int left_by_read = errno;
  fixed_text line;
  line.add("cannot read standard input: ").add(describe_error(read_error_cause(left_by_read)));
  throw input_error(line);
}

int check_read(int value, int next, std::string_view what, long long number) {
  std::istream& in = std::cin;
  if (read_failed(in)) reject_read_error();
  fixed_text line;
  if (!in.fail()) {
    if (next == EOF) return value;  // the last integer of the input
  } else if (value == untouched) {
    throw input_error(add_name(line.add("input ends before "), what, number));
  } else if ((value == INT_MAX || value == INT_MIN) && (next == EOF || is_space(next))) {
    // All digits, too many of them.
    throw input_error(add_name(line, what, number).add(" is outside the signed 32-bit range"));
  }
  add_name(line, what, number).add(" is not an integer");
  add_token(line, in.rdbuf());
  throw input_error(line);
}

void reject_vertex_count(int n) {
  fixed_text line;
  line.add("n is ").add_number(n).add(", but a tree has at least 1 vertex");
  throw input_error(line);
}

void reject_parent(int vertex, int parent, int n) {
  fixed_text line;
  line.add("parent of vertex ").add_number(vertex).add(" is ").add_number(parent);
  line.add(", outside 1..").add_number(n);
  throw input_error(line);
}

}  // namespace detail
}  // namespace common
