#pragma once
// Every instance of a family within the ranges of sizes, one by one in a fixed order, each
// computed from its index alone (so that any worker, or any shard, makes run r without the runs
// before it).
//
// Trees: n from the smallest of the range up; for each n, the trees in which every vertex
// reaches vertex 1, n^(n-2) of them: index t in 0..n^(n-2)-1 is written in base n with n-2
// digits, most significant first; the digits plus one are a Prüfer sequence, decoded (each
// entry in turn joined to the smallest-numbered leaf left), and the tree is rooted at vertex 1.
// With every parent sequence (arbitrary) instead, the n-1 digits of t plus one are the parents
// of vertices 2..n themselves: n^(n-1) sequences, cycles included, in lexicographic order. For
// each tree, every K of its range from the lowest up.
// Shapes (--unlabelled): n from the smallest up; for each n, every unlabelled rooted tree once,
// in the order of shape_generator and in its preorder labelling; for each, every K.
// Words: every length of the range from the shortest up; for each, every word of that length
// over the alphabet, in byte order (the first byte most significant).

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "tools/checking/shapes.h"
#include "tools/instances/instances.h"

namespace checking {

// True when the only tree shape is arbitrary: --all then takes every parent sequence, not only
// the trees.
inline bool arbitrary_only(const instances::tree_settings& tree) {
  return tree.shapes.size() == 1 && tree.shapes[0] == instances::tree_shape::arbitrary;
}

// A number of instances; one that does not fit in 128 bits is held as the largest value.
using instance_count = unsigned __int128;
inline constexpr instance_count count_overflow = ~instance_count{0};

// The number of unlabelled rooted trees of n vertices (1, 1, 2, 4, 9, 20, ... from n = 1), by
// the recurrence n a(n+1) = sum over k = 1..n of (sum over d dividing k of d a(d)) a(n-k+1);
// count_overflow when it does not fit in 128 bits, 0 for n below 1.
instance_count shape_count(long long n);

// The count in decimal; "more than 340282366920938463463374607431768211454" when it overflowed.
std::string count_text(instance_count count);

// The instances of one size (n or a length), from index `first` on.
struct size_block {
  int size;
  unsigned long long first;
};

class tree_enumeration {
 public:
  // `arbitrary`: every parent sequence in 1..n, not only the trees.
  tree_enumeration(instances::int_range n, instances::int_range k, bool arbitrary);

  instance_count count() const { return total_; }
  // The instance of index `index` (from 0; below count()).
  instances::tree_instance at(unsigned long long index) const;

 private:
  std::vector<size_block> blocks_;  // the sizes whose instances end within 64 bits of index
  long long k_low_;
  unsigned long long k_count_;
  bool arbitrary_;
  instance_count total_ = 0;
};

// Every shape of the n range with every K of the K range. Index i is made by going on from the
// last shape made, so that indices that come in rising order cost constant time each on
// average; the latest shapes are kept for workers that ask a little out of order, and a shape
// further back is made again from the first of its n. Safe to call from several threads.
class shape_enumeration {
 public:
  shape_enumeration(instances::int_range n, instances::int_range k);

  instance_count count() const { return total_; }
  // The instance of index `index` (from 0; below count() and 2^64), in preorder labelling.
  instances::tree_instance at(unsigned long long index) const;

 private:
  static constexpr std::size_t kept_shapes = 4096;

  std::vector<size_block> blocks_;
  long long k_low_;
  unsigned long long k_count_;
  instance_count total_ = 0;
  mutable std::mutex mutex_;
  mutable int size_ = 0;                    // the n of the shapes kept; 0 before the first
  mutable unsigned long long ordinal_ = 0;  // of the generator's shape among those of size_
  mutable shape_generator generator_{1};
  mutable std::deque<instances::parent_list> recent_;  // the shapes up to ordinal_, in order
};

class word_enumeration {
 public:
  // `alphabet`: the bytes, in increasing order.
  word_enumeration(instances::int_range length, std::string alphabet);

  instance_count count() const { return total_; }
  // The word of index `index` (from 0; below count()), without a newline.
  std::string at(unsigned long long index) const;

 private:
  std::vector<size_block> blocks_;
  std::string alphabet_;
  instance_count total_ = 0;
};

// The parents of vertices 2..n of the labelled tree whose Prüfer sequence is `code` (entries in
// 1..n, n = code.size() + 2), rooted at vertex 1.
instances::parent_list tree_of_pruefer(const std::vector<int>& code);

}  // namespace checking
