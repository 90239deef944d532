// A deliberately wrong solver, for the tests of crosscheck. It prints 1 for a tree instance (the
// first token is a number) and a word unchanged, without any checks. WRONG_ANSWER in the
// environment changes what it does:
//   abort        aborts
//   hang         never ends
//   once:PATH    prints the token twice when it can remove the file PATH (so once only)
//   allocate     takes 2 GiB of address space first (without touching it)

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
  if (how == "allocate") {
    char* volatile block = new char[std::size_t{2} << 30];
    block[0] = 1;
    delete[] block;
  }
  std::string token;
  std::cin >> token;
  const bool number = !token.empty() && token.find_first_not_of("0123456789") == std::string::npos;
  std::string answer = number ? std::string("1") : token;
  if (how.rfind("once:", 0) == 0 && unlink(how.substr(5).c_str()) == 0) answer += answer;
  std::cout << answer << '\n';
  return 0;
}
