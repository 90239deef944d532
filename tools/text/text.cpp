/*
 * Formats counts, durations and shell words without shared state; shell_quoted tries its three
 * forms from the plainest to the most escaped.
 */
#include "tools/text/text.h"

#include <algorithm>
#include <cstdio>

#include "tools/text/quoted.h"

namespace text {

std::string count_of(unsigned long long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

std::string shell_quoted(const std::string& word) {
  // An empty word must not pass as plain, or it would vanish from the command line; it becomes ''.
  if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789_-+=.,/:@%") == std::string::npos) {
    return word;
  }
  const bool control = std::any_of(word.begin(), word.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control bytes
    // without the cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
  if (!control) {
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes them, adds \' and reopens
    // them: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }
  // A control byte would break the line: the word goes in $'...', where it is escaped.
  std::string quoted = "$'";
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\\' || c == '\'') {
      quoted += std::string("\\") + c;
    } else if (byte < 0x20 || byte == 0x7F) {
      add_escaped(quoted, byte);
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace text
