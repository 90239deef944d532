/*
 * Splits a command text into words, fills numbers into them, and joins words back into one shell
 * line. The splitter scans bytes once, from left to right, and gathers a word across quoted and
 * unquoted pieces until a separator ends it. Seed and size share one replacement helper and differ
 * in what happens without a mark: the seed is appended, the size is dropped.
 */
#include "tools/generator/command_line.h"

#include <algorithm>

#include "tools/text/text.h"

namespace generators {

split_words split_command(std::string_view text) {
  split_words split;
  std::string word;
  bool in_word = false;  // a word has begun, perhaps with an empty quote
  std::size_t i = 0;
  // Drops the words already gathered, so a failed split never carries a partial command. Positions
  // count from 1: a quote at index 0 is reported at byte 1.
  auto unterminated = [&](char quote, std::size_t at) {
    split.words.clear();
    split.error =
        std::string("the quote ") + quote + " at byte " + std::to_string(at + 1) + " is not closed";
    return split;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      // The flag, not the word's length, decides: a '' b gives three words, the middle one empty,
      // while repeated blanks add none.
      if (in_word) split.words.push_back(std::move(word));
      word.clear();
      in_word = false;
      ++i;
    } else if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      if (end == std::string_view::npos) return unterminated(c, i);
      word.append(text.substr(i + 1, end - i - 1));
      in_word = true;
      i = end + 1;
    } else if (c == '"') {
      const std::size_t start = i;
      // A closing quote on the last byte also leaves i at text.size(), so the index alone could
      // not tell closed from unclosed.
      bool closed = false;
      for (++i; i < text.size(); ++i) {
        const char d = text[i];
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        // Before any other byte the backslash is kept: "\x" yields both bytes.
        if (d == '\\' && i + 1 < text.size()) {
          const char next = text[i + 1];
          if (next == '\n') {
            ++i;
            continue;
          }
          if (next == '$' || next == '`' || next == '"' || next == '\\') {
            word += next;
            ++i;
            continue;
          }
        }
        word += d;
      }
      if (!closed) return unterminated('"', start);
      in_word = true;
    } else if (c == '\\') {
      // in_word stays as it was, so the pair neither ends a word nor begins one.
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        i += 2;
        continue;
      }
      // A backslash at the very end stands for itself, as a shell's would at the end of a file.
      word += i + 1 < text.size() ? text[i + 1] : '\\';
      in_word = true;
      // After a final backslash i is one past text.size(), which the loop's < test still takes as
      // the end.
      i += 2;
    } else {
      word += c;
      in_word = true;
      ++i;
    }
  }
  if (in_word) split.words.push_back(std::move(word));
  // Text of separators alone ends here too, so a result without an error has at least one word.
  if (split.words.empty()) split.error = "the command is empty";
  return split;
}

namespace {

// The words with every `mark` replaced by `value`; `marked` tells whether any word held one.
std::vector<std::string> filled_in(const std::vector<std::string>& words, std::string_view mark,
                                   const std::string& value, bool& marked) {
  std::vector<std::string> command = words;
  marked = false;
  for (std::string& word : command) {
    // The search resumes after the inserted value, so inserted text is not scanned again. With
    // value 7, "{seed}-{seed}" is replaced at 0, then at 2, giving "7-7".
    for (std::size_t at = word.find(mark); at != std::string::npos;
         at = word.find(mark, at + value.size())) {
      word.replace(at, mark.size(), value);
      marked = true;
    }
  }
  return command;
}

}  // namespace

std::vector<std::string> command_with_seed(const std::vector<std::string>& words,
                                           unsigned long long seed) {
  const std::string value = std::to_string(seed);
  bool marked = false;
  std::vector<std::string> command = filled_in(words, seed_mark, value, marked);
  if (!marked) command.push_back(value);
  return command;
}

bool has_size_mark(const std::vector<std::string>& words) {
  return std::any_of(words.begin(), words.end(), [](const std::string& word) {
    return word.find(size_mark) != std::string::npos;
  });
}

std::vector<std::string> command_with_size(const std::vector<std::string>& words,
                                           unsigned long long n) {
  bool marked = false;
  return filled_in(words, size_mark, std::to_string(n), marked);
}

std::string shell_line(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words)
    line += (line.empty() ? "" : " ") + text::shell_quoted(word);
  return line;
}

}  // namespace generators
