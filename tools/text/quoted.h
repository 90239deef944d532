#pragma once
// Bytes shown on one line: in double quotes, with a newline as \n and every other byte that is
// not printable ASCII, a quote or a backslash as \xHH.

#include <algorithm>
#include <cstdio>
#include <string>

namespace text {

// Appends one byte as \xHH.
inline void add_escaped(std::string& text, unsigned char c) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
  text += escaped;
}

// Shows at most `limit` bytes; a longer text is cut and followed by its size, which is `size`
// when `bytes` is only the start of a text of that many bytes.
inline std::string quoted(const std::string& bytes, std::size_t limit = 400,
                          unsigned long long size = 0) {
  if (size < bytes.size()) size = bytes.size();
  std::string text = "\"";
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') {
      text += "\\n";
    } else if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text += static_cast<char>(c);
    } else {
      add_escaped(text, c);
    }
  }
  text += "\"";
  if (size > std::min<unsigned long long>(bytes.size(), limit)) {
    text += " ... (" + std::to_string(size) + (size == 1 ? " byte)" : " bytes)");
  }
  return text;
}

}  // namespace text
