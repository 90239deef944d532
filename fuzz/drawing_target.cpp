// Fuzzes the tree drawings from an instance text, as the reports and the corpus draw a kept
// instance. For every input:
//   - the text gives a parent list exactly when the tree programs accept it (and it has at most
//     the vertices allowed);
//   - the text drawing, in both kinds of lines, and the Graphviz graph name every vertex once,
//     where it belongs (see tests/tool_properties.h).
// An input that starts with a NUL byte instead describes a parent list of up to 200 vertices,
// one byte for each parent anywhere in 1..n, so that long cycles and deep paths come often.

#include <cstdint>
#include <string>

#include "fuzz/tool_bytes.h"
#include "tests/tool_properties.h"

namespace {

constexpr long long most_vertices = 2000;

std::string described_instance(fuzz::byte_reader& in) {
  in.next();
  const int n = 1 + static_cast<int>(in.next() % 200);
  const int k = static_cast<int>(in.next()) - 100;
  instances::parent_list parents;
  for (int v = 2; v <= n; ++v) parents.push_back(1 + static_cast<int>(in.next() % n));
  return instances::tree_text(parents, k);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::byte_reader in(data, size);
  const std::string input = size > 0 && data[0] == 0
                                ? described_instance(in)
                                : std::string(reinterpret_cast<const char*>(data), size);
  fuzz::require_no_problem(testing_support::parents_of_text_problem(input, most_vertices), input);
  const std::optional<instances::parent_list> parents =
      drawing::parents_of_text(input, most_vertices);
  if (!parents) return 0;
  fuzz::require_no_problem(testing_support::drawing_problem(*parents, drawing::tree_lines::ascii),
                           input);
  fuzz::require_no_problem(testing_support::drawing_problem(*parents, drawing::tree_lines::utf8),
                           input);
  fuzz::require_no_problem(testing_support::dot_problem(*parents), input);
  return 0;
}
