// Fuzzes the check of a generator's output on any text:
//   - as a tree instance, it accepts exactly what the tree programs' checked reader accepts, and
//     names the same fault in the same words (the reader reads the text in-process);
//   - as a word instance, it accepts exactly the texts of at most one token, and names the
//     second token of any other.

#include <cstdint>
#include <string>

#include "fuzz/tool_bytes.h"
#include "tests/tool_properties.h"
#include "tools/generator/instance_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> checked = generators::tree_instance_problem(input);
  const std::optional<std::string> read = testing_support::reader_problem(input);
  if (checked != read) {
    fuzz::require_no_problem("the check says \"" + checked.value_or("nothing") +
                                 "\", the reader \"" + read.value_or("nothing") + "\"",
                             input);
  }
  std::size_t tokens = 0;
  for (std::size_t i = 0; i < size; ++i) {
    tokens += !instances::is_space(input[i]) && (i == 0 || instances::is_space(input[i - 1]));
  }
  const std::optional<std::string> word = generators::word_instance_problem(input);
  if (word.has_value() != (tokens > 1) ||
      (word && word->rfind("a second token follows the word: \"", 0) != 0)) {
    fuzz::require_no_problem("a word instance of " + std::to_string(tokens) +
                                 " tokens is judged: " + word.value_or("accepted"),
                             input);
  }
  return 0;
}
