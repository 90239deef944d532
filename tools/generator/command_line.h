#pragma once
// A command line given as one text (--generator 'COMMAND ...'), split into words as a POSIX
// shell splits them, but without any expansion: the program is then run directly, not by a
// shell.

#include <string>
#include <string_view>
#include <vector>

namespace generators {

// The words of `text`, or the reason it cannot be split. Words are separated by blanks, tabs
// and newlines; '...' holds everything literally up to the next '; "..." holds everything up to
// the next unescaped ", where a backslash before $, `, ", \ or a newline stands for that byte
// (and a backslash-newline pair for nothing); outside quotes a backslash takes the next byte
// literally, a backslash-newline pair is removed. Quotes inside a word join with what is around
// them ("a'b c'd" is the one word "ab cd"); '' is an empty word. $, *, ?, ~, ;, | and the like
// are ordinary bytes.
struct split_words {
  std::vector<std::string> words;
  std::string error;  // empty when the text was split
};
split_words split_command(std::string_view text);

// The text that marks where the seed goes.
inline constexpr std::string_view seed_mark = "{seed}";

// The command of one run: every {seed} in every word replaced by the seed in decimal, or the
// seed added as a last word when no word holds {seed}.
std::vector<std::string> command_with_seed(const std::vector<std::string>& words,
                                           unsigned long long seed);

// The text that marks where the size goes.
inline constexpr std::string_view size_mark = "{n}";

// True when some word holds {n}.
bool has_size_mark(const std::vector<std::string>& words);
// The words with every {n} replaced by `n` in decimal; nothing is added where none is.
std::vector<std::string> command_with_size(const std::vector<std::string>& words,
                                           unsigned long long n);

// The words quoted for a shell (shell_quoted) and joined by spaces: a line a shell runs as the same
// command.
std::string shell_line(const std::vector<std::string>& words);

}  // namespace generators
