/*
 * Generates trees and words from a random generator that the caller passes in, writes trees as
 * text, and parses decimal numbers and ranges. A tree is a list of parents for the vertices 2..n,
 * so entry v - 2 belongs to vertex v. Results depend on the order of the draws: shape, n and K
 * come first, then the parents, then any renumbering, and moving a draw changes what a seed
 * produces. A tree that needs no renumbering is streamed vertex by vertex; the others are held
 * whole first.
 */
#include "tools/instances/instances.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <ostream>
#include <sstream>

#include "tools/sampling/sampling.h"

namespace instances {

// The standard fixes the output sequence of std::mt19937_64, so a seed gives the same raw numbers
// with every conforming library.
std::mt19937_64 generator_of_seed(unsigned long long seed) {
  return std::mt19937_64(seed);
}

// The callers count on both ends being included, as in 0..size-1 for an index.
long long uniform(std::mt19937_64& rng, long long low, long long high) {
  return sampling::uniform(rng, low, high);
}

namespace {

// Calls emit(p) with the parent p of each vertex 2..n in order, while emit returns true. The
// shape is any but relabelled, which needs the whole tree.
template <class Emit>
void each_parent(tree_shape shape, int n, std::mt19937_64& rng, int leaves, Emit emit) {
  // With n = 10 the spine is 5: vertices 2..5 form the path, and 6..10 each draw a parent in 1..5.
  const int spine = std::max(1, n / 2);
  // The handle is the last vertex of the path. With n = 10, 3 leaves put it at 7, so 8, 9 and 10
  // hang below 7; 0 leaves put it at 5. The cap at n - 1 keeps it at 1 or above, where the broom
  // is a star.
  const int handle = n - (leaves > 0 ? std::min(leaves, n - 1) : n / 2);
  // For n = 1 the loop does not run: a lone root has no parent to emit.
  for (int v = 2; v <= n; ++v) {
    int p = 1;
    switch (shape) {
      case tree_shape::random:
        p = static_cast<int>(uniform(rng, 1, v - 1));
        break;
      case tree_shape::path:
        p = v - 1;
        break;
      case tree_shape::star:
        p = 1;
        break;
      case tree_shape::caterpillar:
        p = v <= spine ? v - 1 : static_cast<int>(uniform(rng, 1, spine));
        break;
      case tree_shape::broom:
        p = v <= handle ? v - 1 : handle;
        break;
      case tree_shape::binary:
        p = v / 2;
        break;
      case tree_shape::hubs:
        // The minimum keeps a parent below its child: vertex 3 draws from 1..2, and from vertex 5
        // on the range is 1..4.
        p = static_cast<int>(uniform(rng, 1, std::min(v - 1, 4)));
        break;
      // Listed so that the switch names this enumerator too; make_tree and write_tree_instance
      // branch off before calling with it.
      case tree_shape::relabelled:
        break;
      case tree_shape::arbitrary:
        // The range is 1..n and not 1..v-1, so a vertex may even become its own parent.
        p = static_cast<int>(uniform(rng, 1, n));
        break;
    }
    // Stopping here also ends the draws, so after a failed write the generator has not advanced as
    // far as after a whole tree.
    if (!emit(p)) return;
  }
}

// Writes the instance text to a stream in pieces of about 64 KiB: "n K" on the first line, then
// the parents as they are added.
class tree_text_writer {
 public:
  tree_text_writer(std::ostream& out, long long n, long long k)
      : out_(out), chunk_(std::to_string(n) + " " + std::to_string(k) + "\n") {}
  // Returns false once the stream has failed: what follows would be lost.
  bool add(int parent) {
    // The space goes before every parent but the first, which leaves none at the end of the line.
    if (!first_) chunk_ += ' ';
    first_ = false;
    chunk_ += std::to_string(parent);
    // Tested after the number is added, so a piece may exceed 65536 bytes by a few digits.
    if (chunk_.size() >= (1 << 16)) {
      out_ << chunk_;
      chunk_.clear();
    }
    return static_cast<bool>(out_);
  }
  // Must be called once after the last parent: there is no destructor to write the piece still
  // held. A tree of one vertex gets an empty second line.
  void finish() { out_ << chunk_ << '\n'; }

 private:
  std::ostream& out_;
  std::string chunk_;
  bool first_ = true;
};

// What one tree instance of the settings is, drawn in this order: the shape, n, K.
struct tree_draw {
  tree_shape shape;
  int n;
  long long k;
  int leaves;
};

tree_draw draw_tree(const tree_settings& settings, std::mt19937_64& rng) {
  tree_draw d{};
  // The list must hold at least one shape. A single shape is taken without a draw, so it leaves
  // the generator untouched.
  d.shape =
      settings.shapes.size() == 1
          ? settings.shapes[0]
          : settings.shapes[uniform(rng, 0, static_cast<long long>(settings.shapes.size()) - 1)];
  d.n = static_cast<int>(draw(settings.n, rng));
  d.k = draw(settings.k, rng);
  // Capped at n before the cast, so a large 64-bit count cannot be cut off to a wrong int.
  d.leaves = static_cast<int>(std::min<long long>(settings.leaves, d.n));
  return d;
}

}  // namespace

parent_list make_tree(tree_shape shape, int n, std::mt19937_64& rng, int leaves) {
  if (shape == tree_shape::relabelled) {
    return relabel(make_tree(tree_shape::random, n, rng, leaves), rng);
  }
  parent_list parents;
  // Guarded because a negative n - 1 would turn into a huge unsigned size.
  parents.reserve(n > 1 ? n - 1 : 0);
  each_parent(shape, n, rng, leaves, [&parents](int p) {
    parents.push_back(p);
    return true;
  });
  return parents;
}

parent_list relabel(const parent_list& parents, std::mt19937_64& rng) {
  const int n = static_cast<int>(parents.size()) + 1;
  // label[v] is the new number of old vertex v; the root keeps 1.
  std::vector<int> label(n + 1);
  // Entry 0 is unused and lets vertices index the list directly. The shuffle starts at entry 2,
  // which keeps the root in place; for n = 1 its range is empty.
  std::iota(label.begin(), label.end(), 0);
  sampling::shuffle(label.begin() + 2, label.end(), rng);
  parent_list renamed(parents.size());
  // For the path {1, 2} with labels 2 -> 3 and 3 -> 2, vertex 2 writes 1 to entry 1 and vertex 3
  // writes 3 to entry 0. The result {3, 1} is the same tree with a parent above its child.
  for (int v = 2; v <= n; ++v) renamed[label[v] - 2] = label[parents[v - 2]];
  return renamed;
}

// The vertex count is one more than the parents, as the root has no entry: {1, 2} with K = 5 gives
// "3 5" and then "1 2". A failure is left in the state of `out` for the caller to test.
void write_tree_text(std::ostream& out, const parent_list& parents, long long k) {
  tree_text_writer writer(out, static_cast<long long>(parents.size()) + 1, k);
  for (const int p : parents) {
    if (!writer.add(p)) return;
  }
  writer.finish();
}

std::string tree_text(const parent_list& parents, long long k) {
  std::ostringstream text;
  write_tree_text(text, parents, k);
  return text.str();
}

std::string alphabet_bytes(alphabet kind) {
  auto range = [](int low, int high) {
    std::string bytes;
    // The counter is an int because a char could not count past 0xFF to end the loop.
    for (int c = low; c <= high; ++c) {
      // Bytes 9 to 13 and 32 are left out, so the full range 0x00..0xFF yields 250 bytes.
      const bool space = c == ' ' || (c >= '\t' && c <= '\r');
      if (!space) bytes += static_cast<char>(c);
    }
    return bytes;
  };
  switch (kind) {
    case alphabet::letters:
      return range('a', 'z');
    case alphabet::abc:
      return range('a', 'c');
    case alphabet::digits:
      return range('0', '9');
    case alphabet::admissible:
      return range(0x00, 0x7A);
    case alphabet::bytes:
      return range(0x00, 0xFF);
  }
  return {};
}

std::string make_word(alphabet kind, int length, word_order order, std::mt19937_64& rng) {
  const std::string bytes = alphabet_bytes(kind);
  std::string word(std::max(length, 0), '\0');
  // All bytes are drawn whatever the order is, so the generator advances equally for a sorted or a
  // constant word.
  for (char& c : word) c = bytes[uniform(rng, 0, static_cast<long long>(bytes.size()) - 1)];
  switch (order) {
    case word_order::random:
      break;
    case word_order::rising:
      // Compared as unsigned, since with a signed char the bytes from 0x80 up would sort before
      // 0x00.
      std::sort(word.begin(), word.end(), [](char a, char b) {
        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
      });
      break;
    case word_order::falling:
      std::sort(word.begin(), word.end(), [](char a, char b) {
        return static_cast<unsigned char>(a) > static_cast<unsigned char>(b);
      });
      break;
    case word_order::constant:
      std::fill(word.begin(), word.end(), word.empty() ? 'a' : word[0]);
      break;
  }
  return word;
}

namespace {

// The digits of `text` after an optional sign, or nothing when that is not at least one digit
// and digits only; `negative` tells the sign.
std::optional<std::string_view> decimal_digits(std::string_view text, bool& negative) {
  negative = !text.empty() && text[0] == '-';
  // Only one sign is removed: "+-5" leaves "-5", which the loop refuses at the minus.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return text;
}

template <class Integer>
decimal_status read_digits(std::string_view digits, Integer& value) {
  const char* end = digits.data() + digits.size();
  // On an error from_chars leaves `value` unchanged.
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  if (error == std::errc::result_out_of_range) return decimal_status::out_of_range;
  return error == std::errc() && stop == end ? decimal_status::ok : decimal_status::not_decimal;
}

}  // namespace

decimal_status parse_decimal(std::string_view text, long long& value) {
  bool negative = false;
  const auto digits = decimal_digits(text, negative);
  if (!digits) return decimal_status::not_decimal;
  // from_chars takes the minus sign itself, so that the most negative value is read too.
  return read_digits(negative ? text : *digits, value);
}

decimal_status parse_decimal(std::string_view text, unsigned long long& value) {
  bool negative = false;
  const auto digits = decimal_digits(text, negative);
  if (!digits) return decimal_status::not_decimal;
  // Read into a local, so that `value` changes only on success.
  unsigned long long magnitude = 0;
  const decimal_status status = read_digits(*digits, magnitude);
  if (status != decimal_status::ok) return status;
  // "-0" is a valid 0, while "-5" is out of range instead of wrapping to a huge number.
  if (negative && magnitude != 0) return decimal_status::out_of_range;
  value = magnitude;
  return decimal_status::ok;
}

std::string_view next_token(std::string_view& text) {
  std::size_t start = 0;
  while (start < text.size() && is_space(text[start])) ++start;
  std::size_t end = start;
  while (end < text.size() && !is_space(text[end])) ++end;
  // The token is a view into the caller's text and is valid only as long as that text. From "  ab
  // cd" it takes "ab" and leaves " cd"; an empty token means that nothing was left.
  const std::string_view token = text.substr(start, end - start);
  text.remove_prefix(end);
  return token;
}

std::optional<int_range> parse_range(std::string_view text) {
  auto number = [](std::string_view digits, long long& value) {
    return parse_decimal(digits, value) == decimal_status::ok;
  };
  int_range range;
  // The first ".." splits the text: "-3..5" is -3 to 5, "1...5" fails on ".5", and "..5" fails on
  // its empty low end.
  const std::size_t dots = text.find("..");
  if (dots == std::string_view::npos) {
    if (!number(text, range.low)) return std::nullopt;
    range.high = range.low;
  } else if (!number(text.substr(0, dots), range.low) ||
             !number(text.substr(dots + 2), range.high)) {
    return std::nullopt;
  }
  // Callers rely on low <= high, both for their bounds checks and for draw.
  if (range.low > range.high) return std::nullopt;
  return range;
}

std::string range_text(int_range range) {
  if (range.low == range.high) return std::to_string(range.low);
  return std::to_string(range.low) + ".." + std::to_string(range.high);
}

long long draw(int_range range, std::mt19937_64& rng) {
  // A single value takes nothing from the generator, so the draws that follow start from the same
  // state whatever that value is.
  return range.low == range.high ? range.low : uniform(rng, range.low, range.high);
}

namespace {

// The whole tree of a drawn instance, renumbered when `renumber` is set.
tree_instance hold_tree(const tree_draw& d, bool renumber, std::mt19937_64& rng) {
  tree_instance instance;
  instance.k = d.k;
  instance.parents = make_tree(d.shape, d.n, rng, d.leaves);
  if (renumber) instance.parents = relabel(instance.parents, rng);
  return instance;
}

}  // namespace

tree_instance make_tree_instance(const tree_settings& settings, std::mt19937_64& rng) {
  return hold_tree(draw_tree(settings, rng), settings.relabel, rng);
}

void write_tree_instance(std::ostream& out, const tree_settings& settings, std::mt19937_64& rng) {
  const tree_draw d = draw_tree(settings, rng);
  // After a renumbering the first parent written may depend on the last vertex drawn, so the whole
  // tree has to exist before any output.
  if (d.shape == tree_shape::relabelled || settings.relabel) {
    const tree_instance held = hold_tree(d, settings.relabel, rng);
    write_tree_text(out, held.parents, held.k);
    return;
  }
  tree_text_writer writer(out, d.n, d.k);
  // Only the writer's current piece is in memory, whatever n is. The draws come in the same order
  // as in make_tree_instance, so equal generator states give equal trees.
  each_parent(d.shape, d.n, rng, d.leaves, [&writer](int p) { return writer.add(p); });
  if (out) writer.finish();
}

std::string make_word(const word_settings& settings, std::mt19937_64& rng) {
  // The length is drawn before the bytes; a fixed length draws nothing.
  return make_word(settings.kind, static_cast<int>(draw(settings.length, rng)), settings.order,
                   rng);
}

}  // namespace instances
