// A deliberately wrong solver, for the tests of stress. It prints 1 for a tree instance (the
// first token is a number) and a word unchanged, without any checks. With WRONG_ANSWER=abort in
// the environment it aborts instead, and with WRONG_ANSWER=hang it never ends.

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

int main() {
  const char* mode = std::getenv("WRONG_ANSWER");
  const std::string how = mode != nullptr ? mode : "";
  if (how == "abort") std::abort();
  if (how == "hang") {
    for (;;) pause();
  }
  std::string token;
  std::cin >> token;
  const bool number = !token.empty() && token.find_first_not_of("0123456789") == std::string::npos;
  std::cout << (number ? std::string("1") : token) << '\n';
  return 0;
}
