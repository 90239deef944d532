// Fuzzes the splitting of a generator's command and the filling in of {seed} and {n}. The first
// 8 bytes are the seed (and the size), the rest the command text. For every input:
//   - a text is split into at least one word, or refused with a reason and no words;
//   - the words, quoted for a shell and joined, make one line without control bytes, and split
//     into the same words again when they hold no control byte (those are written $'...', which
//     a shell reads back but the splitter does not);
//   - the command of a run replaces every {seed} of every word by the seed in decimal, or adds
//     the seed as a last word when no word holds {seed};
//   - the command of a size replaces every {n} of every word by the size, and adds nothing.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/tool_bytes.h"
#include "tools/generator/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::byte_reader in(data, size);
  unsigned long long seed = 0;
  for (int i = 0; i < 8; ++i) seed = seed << 8 | in.next();
  const std::string text = in.rest();
  const generators::split_words split = generators::split_command(text);
  if (split.error.empty() == split.words.empty()) {
    fuzz::require_no_problem("words and an error: " + split.error, input);
  }
  if (split.words.empty()) return 0;
  const std::string line = generators::shell_line(split.words);
  auto is_control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; };
  if (std::any_of(line.begin(), line.end(), is_control)) {
    fuzz::require_no_problem("the shell line holds a control byte: " + line, input);
  }
  const bool printable = std::none_of(split.words.begin(), split.words.end(), [&](const auto& w) {
    return std::any_of(w.begin(), w.end(), is_control);
  });
  if (printable && generators::split_command(line).words != split.words) {
    fuzz::require_no_problem("the shell line splits otherwise: " + line, input);
  }
  // Every mark of every word replaced, scanning each word once from the left; `marked` tells
  // whether any word held one.
  auto filled_in = [&](std::string_view mark, const std::string& value, bool& marked) {
    std::vector<std::string> expected;
    marked = false;
    for (const std::string& word : split.words) {
      std::string filled;
      for (std::size_t at = 0; at < word.size();) {
        if (word.compare(at, mark.size(), mark) == 0) {
          filled += value;
          at += mark.size();
          marked = true;
        } else {
          filled += word[at++];
        }
      }
      expected.push_back(filled);
    }
    return expected;
  };
  bool marked = false;
  std::vector<std::string> expected =
      filled_in(generators::seed_mark, std::to_string(seed), marked);
  if (!marked) expected.push_back(std::to_string(seed));
  if (generators::command_with_seed(split.words, seed) != expected) {
    fuzz::require_no_problem("the seed is not filled in as it should be", input);
  }
  if (generators::command_with_size(split.words, seed) !=
      filled_in(generators::size_mark, std::to_string(seed), marked)) {
    fuzz::require_no_problem("the size is not filled in as it should be", input);
  }
  return 0;
}
