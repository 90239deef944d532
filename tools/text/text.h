#pragma once
// Small pieces of text that the parts of crosscheck share.

#include <string>

namespace text {

// "1 run", "2 runs".
std::string count_of(unsigned long long count, const char* one, const char* many);

// A number of seconds as the options take it: "10", "0.5".
std::string seconds_text(double seconds);

// A word as a shell reads it back, always on one line: as it is when it holds only safe
// characters, in single quotes when it holds no control byte, otherwise in $'...' with a newline
// as \n, a tab as \t and every other control byte as \xHH.
std::string shell_quoted(const std::string& word);

}  // namespace text
