#pragma once
// A line of text built in an array of fixed size, for failure reports. Building and writing it
// never allocates, so a report still goes out when memory is exhausted (an allocation failure,
// a full stack) or while the tables of the work hold all the memory there is.

#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string_view>

namespace common {

class fixed_text {
 public:
  // Bytes of text kept; what is added past them is dropped, and a line always keeps room for
  // its newline.
  static constexpr std::size_t capacity = 400;

  fixed_text& add(std::string_view text) {
    const std::size_t n = text.size() < capacity - size_ ? text.size() : capacity - size_;
    std::memcpy(text_ + size_, text.data(), n);
    size_ += n;
    text_[size_] = '\0';
    return *this;
  }

  fixed_text& add_number(long long value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    // Negated digit by digit, so that the smallest value needs no larger type.
    const bool negative = value < 0;
    do {
      const int digit = static_cast<int>(value % 10);
      *--p = static_cast<char>('0' + (negative ? -digit : digit));
      value /= 10;
    } while (value != 0);
    if (negative) *--p = '-';
    return add(std::string_view(p, static_cast<std::size_t>(end - p)));
  }

  // Ends the text with a newline, which always fits.
  fixed_text& end_line() {
    text_[size_++] = '\n';
    text_[size_] = '\0';
    return *this;
  }

  const char* c_str() const { return text_; }
  std::string_view view() const { return {text_, size_}; }

  // Writes the text to `fd` with write(2), retrying short writes; gives up silently on an error,
  // since there is nowhere left to report it.
  void write_to(int fd) const {
    const char* p = text_;
    std::size_t left = size_;
    while (left > 0) {
      const ssize_t done = ::write(fd, p, left);
      if (done <= 0) return;
      p += done;
      left -= static_cast<std::size_t>(done);
    }
  }

 private:
  char text_[capacity + 2] = {};  // the text, a newline and the terminating NUL
  std::size_t size_ = 0;
};

// The English description of an errno value ("Is a directory"), from a static table: no
// allocation, no locale.
inline const char* describe_error(int number) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  const char* text = strerrordesc_np(number);
  return text != nullptr ? text : "unknown error";
#else
  return std::strerror(number);
#endif
}

}  // namespace common
