// Fuzzes the splitting of a generator's command and the filling in of {seed}. The first 8 bytes
// are the seed, the rest the command text. For every input:
//   - a text is split into at least one word, or refused with a reason and no words;
//   - the words, quoted for a shell and joined, split into the same words again;
//   - the command of a run replaces every {seed} of every word by the seed in decimal, or adds
//     the seed as a last word when no word holds {seed}.

#include <cstdint>
#include <string>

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
  if (generators::split_command(line).words != split.words) {
    fuzz::require_no_problem("the shell line splits otherwise: " + line, input);
  }
  const std::string mark(generators::seed_mark);
  std::vector<std::string> expected;
  bool marked = false;
  for (const std::string& word : split.words) {
    std::string filled;
    for (std::size_t at = 0; at < word.size();) {
      if (word.compare(at, mark.size(), mark) == 0) {
        filled += std::to_string(seed);
        at += mark.size();
        marked = true;
      } else {
        filled += word[at++];
      }
    }
    expected.push_back(filled);
  }
  if (!marked) expected.push_back(std::to_string(seed));
  if (generators::command_with_seed(split.words, seed) != expected) {
    fuzz::require_no_problem("the seed is not filled in as it should be", input);
  }
  return 0;
}
