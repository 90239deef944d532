#pragma once
// Bytes shown on one line: in double quotes, with a newline as \n and every other byte that is
// not printable ASCII, a quote or a backslash as \xHH.

#include <cstdio>
#include <string>

namespace instances {

// Shows at most `limit` bytes; a longer text is cut and followed by its size.
inline std::string quoted(const std::string& bytes, std::size_t limit = 400) {
  std::string text = "\"";
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') {
      text += "\\n";
    } else if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  text += "\"";
  if (bytes.size() > limit) text += " ... (" + std::to_string(bytes.size()) + " bytes)";
  return text;
}

}  // namespace instances
