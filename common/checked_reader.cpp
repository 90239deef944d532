#include "common/checked_reader.h"

#include <climits>
#include <cstdio>
#include <iostream>
#include <string>

#include "common/run_program.h"

namespace common {
namespace {

bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string name_of(std::string_view what, long long number) {
  std::string name(what);
  if (number >= 0) name += " " + std::to_string(number);
  return name;
}

// The offending token as far as it is left, quoted after ": ", with unprintable bytes escaped
// and cut to a few bytes; nothing when nothing is left of it.
std::string shown_token(std::istream& in, std::string_view start) {
  std::string token(start);
  in.clear();
  for (int c = in.peek(); c != EOF && !is_space(c) && token.size() < 24; c = in.peek()) {
    token += static_cast<char>(in.get());
  }
  std::string shown = "\"";
  for (unsigned char c : token) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
  }
  if (token.size() >= 24) shown += "...";
  return token.empty() ? "" : ": " + shown + "\"";
}

}  // namespace

int read_int(std::string_view what, long long number) {
  std::istream& in = std::cin;
  in >> std::ws;
  if (in.peek() == EOF) {
    throw input_error("input ends before " + name_of(what, number));
  }
  int value = 0;
  in >> value;
  if (in.fail()) {
    if (value == INT_MAX || value == INT_MIN) {
      throw input_error(name_of(what, number) + " is outside the signed 32-bit range");
    }
    throw input_error(name_of(what, number) + " is not an integer" + shown_token(in, ""));
  }
  const int next = in.peek();
  if (next != EOF && !is_space(next)) {
    throw input_error(name_of(what, number) + " is not an integer" +
                      shown_token(in, std::to_string(value)));
  }
  return value;
}

void require_vertex_count(int n) {
  if (n < 1) {
    throw input_error("n is " + std::to_string(n) + ", but a tree has at least 1 vertex");
  }
}

int read_parent(int vertex, int n) {
  const int parent = read_int("parent of vertex", vertex);
  if (parent < 1 || parent > n) {
    throw input_error("parent of vertex " + std::to_string(vertex) + " is " +
                      std::to_string(parent) + ", outside 1.." + std::to_string(n));
  }
  return parent;
}

}  // namespace common
