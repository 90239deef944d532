// Fuzzes what crosscheck makes of a hand-made corpus file, whose bytes are anyone's: the size
// and the text that a report shows, the pictures below it and the Graphviz graph kept beside it.
// The first byte chooses the family and the kind of tree lines; the rest is the file. For every
// input:
//   - the size is the vertices of a tree whose first token is a valid n, else the bytes (of a
//     word, without its final newline);
//   - the text shown is printable ASCII on lines that end in a newline; a tree instance of up to
//     800 bytes reads back to the file, its \xHH escapes undone; a longer one is cut with its
//     size; a word is quoted;
//   - a tree of up to 64 vertices is drawn, each vertex once where it belongs, and the graph of
//     one of up to 2000 names each vertex once; a word with bytes that are not printable gets
//     one hexadecimal pair for each byte shown.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "fuzz/tool_bytes.h"
#include "tests/tool_properties.h"
#include "tools/checking/report.h"

namespace {

// The text with every \xHH written back as its byte.
std::string unescaped(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size()) {
      bytes += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

std::string tree_problem(const std::string& file, drawing::tree_lines lines) {
  std::string_view rest = file;
  long long n = 0;
  const bool valid_n =
      instances::parse_decimal(instances::next_token(rest), n) == instances::decimal_status::ok &&
      n >= 1 && n <= 2147483647;
  const std::string size = checking::size_of(file, true);
  const std::string expected_size =
      valid_n ? std::to_string(n) + (n == 1 ? " vertex" : " vertices")
              : std::to_string(file.size()) + (file.size() == 1 ? " byte" : " bytes");
  if (size != expected_size) return "the size is " + size + ", not " + expected_size;
  const std::string shown = checking::shown(file, true);
  if (shown.empty() || shown.back() != '\n') return "the text shown does not end its line";
  for (const char c : shown) {
    if (c != '\n' && (c < 0x20 || c >= 0x7F)) return "the text shown is not printable";
  }
  if (file.size() <= 2 * checking::shown_bytes) {
    const std::string back = unescaped(shown);
    if (back != file && back != file + "\n") return "the text shown is not the file";
  } else if (shown.find("... (" + std::to_string(file.size()) + " bytes)\n") == std::string::npos) {
    return "a long file is shown without its size";
  }
  checking::report_context context{};
  context.trees = true;
  context.lines = lines;
  const std::string pictures = checking::pictures(file, context);
  if (const auto parents = drawing::parents_of_text(file, checking::drawn_vertices)) {
    if (pictures != "drawing:\n" + drawing::tree_drawing(*parents, lines)) {
      return "the drawing below the report is not the tree's";
    }
    if (std::string problem = testing_support::drawing_problem(*parents, lines); !problem.empty()) {
      return problem;
    }
  } else if (!pictures.empty()) {
    return "a drawing of a text that is not a small tree";
  }
  if (const auto parents = drawing::parents_of_text(file, 2000)) {
    return testing_support::dot_problem(*parents);
  }
  return "";
}

std::string word_problem(const std::string& file) {
  const bool newline = !file.empty() && file.back() == '\n';
  const std::size_t length = file.size() - (newline ? 1 : 0);
  const std::string size = checking::size_of(file, false);
  if (size != std::to_string(length) + (length == 1 ? " byte" : " bytes")) {
    return "the size is " + size;
  }
  const std::string shown = checking::shown(file, false);
  if (shown.size() < 3 || shown[0] != '"' || shown.back() != '\n') return "the word is not quoted";
  checking::report_context context{};
  context.trees = false;
  const std::string pictures = checking::pictures(file, context);
  // The hexadecimal lines cover the bytes before the last, which a kept word ends with.
  const std::size_t covered = file.empty() ? 0 : file.size() - 1;
  bool printable = true;
  for (std::size_t i = 0; i < covered; ++i) {
    printable = printable && static_cast<unsigned char>(file[i]) >= 0x20 &&
                static_cast<unsigned char>(file[i]) < 0x7F;
  }
  if (printable != pictures.empty()) return "hexadecimal lines for the wrong words";
  if (!printable) {
    std::size_t pairs = 0;
    for (std::size_t i = 0; i + 2 < pictures.size(); ++i) {
      pairs += pictures[i] == ' ' && std::isxdigit(static_cast<unsigned char>(pictures[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(pictures[i + 2])) &&
               (i + 3 == pictures.size() || pictures[i + 3] == ' ' || pictures[i + 3] == '\n');
    }
    if (pairs != std::min(covered, checking::shown_bytes)) {
      return "the hexadecimal lines show " + std::to_string(pairs) + " bytes";
    }
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::byte_reader in(data, size);
  const unsigned mode = in.next();
  const std::string file = in.rest();
  fuzz::require_no_problem((mode & 1) == 0
                               ? tree_problem(file, (mode & 2) == 0 ? drawing::tree_lines::ascii
                                                                    : drawing::tree_lines::utf8)
                               : word_problem(file),
                           input);
  return 0;
}
