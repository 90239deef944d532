#include "tools/checking/enumeration.h"

#include <algorithm>

namespace checking {
namespace {

instance_count times(instance_count a, instance_count b) {
  // Dividing first finds an overflow before it happens. A saturated count stays saturated under
  // any factor but 0.
  if (a != 0 && b > count_overflow / a) return count_overflow;
  return a * b;
}

instance_count plus(instance_count a, instance_count b) {
  return b > count_overflow - a ? count_overflow : a + b;
}

instance_count power(instance_count base, long long exponent) {
  instance_count result = 1;
  // An exponent of 0 or less gives 1, as for the single tree of two vertices.
  for (long long i = 0; i < exponent && result != count_overflow; ++i) {
    result = times(result, base);
  }
  return result;
}

// The `digits` digits of `value` in base `base`, most significant first.
std::vector<int> digits_of(unsigned long long value, int base, int digits) {
  std::vector<int> result(static_cast<std::size_t>(std::max(digits, 0)));
  // Filled from the back, so small values get leading zeros: 5 in base 3 with 3 digits becomes 0,
  // 1, 2.
  for (int i = digits - 1; i >= 0; --i) {
    result[static_cast<std::size_t>(i)] = static_cast<int>(value % static_cast<unsigned>(base));
    value /= static_cast<unsigned>(base);
  }
  return result;
}

// The block that holds `index`: the last whose first index is not above it.
const size_block& block_of(const std::vector<size_block>& blocks, unsigned long long index) {
  // With blocks that start at 0, 2 and 4, index 3 falls in the second and index 4 in the third.
  // The table must not be empty.
  const auto after =
      std::upper_bound(blocks.begin(), blocks.end(), index,
                       [](unsigned long long i, const size_block& b) { return i < b.first; });
  return *(after - 1);
}

// Lays the sizes of `range` out one after another, from the smallest, each with count(size)
// instances, into `blocks` while the total fits in 64 bits; returns the total.
template <class Count>
instance_count lay_out(instances::int_range range, std::vector<size_block>& blocks, Count count) {
  instance_count total = 0;
  for (long long size = range.low; size <= range.high && total != count_overflow; ++size) {
    const instance_count here = count(size);
    // A size goes in only when its last index fits in 64 bits. Once one is left out the total is
    // too large for any later size, and the loop goes on only to count.
    if (plus(total, here) <= ~0ULL) {
      blocks.push_back({static_cast<int>(size), static_cast<unsigned long long>(total)});
    }
    total = plus(total, here);
  }
  return total;
}

}  // namespace

instance_count shape_count(long long n) {
  // a[i]: the count for i vertices, up to the first that does not fit.
  static const std::vector<instance_count> a = [] {
    std::vector<instance_count> a{0, 1};
    std::vector<instance_count> b{0};  // b[k]: the sum of d a(d) over the divisors d of k
    // With a = 0, 1, 1, 2 known, m is 3 and b becomes 0, 1, 3, 7; the sum 1*2 + 3*1 + 7*1 = 12
    // divided by 3 gives a[4] = 4.
    for (;;) {
      const std::size_t m = a.size() - 1;  // a[1..m] known: a[m + 1] next
      instance_count divisors = 0;
      for (std::size_t d = 1; d <= m; ++d) {
        if (m % d == 0) divisors = plus(divisors, times(d, a[d]));
      }
      b.push_back(divisors);
      instance_count sum = 0;
      for (std::size_t k = 1; k <= m; ++k) sum = plus(sum, times(b[k], a[m - k + 1]));
      if (sum == count_overflow) return a;
      a.push_back(sum / m);
    }
  }();
  if (n < 1) return 0;
  return static_cast<unsigned long long>(n) < a.size() ? a[static_cast<std::size_t>(n)]
                                                       : count_overflow;
}

std::string count_text(instance_count count) {
  if (count == count_overflow) return "more than " + count_text(count_overflow - 1);
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(count % 10)));
    count /= 10;
  } while (count != 0);
  return text;
}

// A vertex has one more neighbour than it has entries in the code, so degree 1 marks a leaf. For
// the code 4, 4 the leaves 1 and 2 are joined to 4, then 3 and 4 to each other; seen from vertex
// 1, the parents of 2, 3, 4 are 4, 4, 1.
instances::parent_list tree_of_pruefer(const std::vector<int>& code) {
  const int n = static_cast<int>(code.size()) + 2;
  std::vector<int> degree(static_cast<std::size_t>(n) + 1, 1);
  for (const int v : code) ++degree[static_cast<std::size_t>(v)];
  std::vector<std::vector<int>> next(static_cast<std::size_t>(n) + 1);
  auto join = [&](int a, int b) {
    next[static_cast<std::size_t>(a)].push_back(b);
    next[static_cast<std::size_t>(b)].push_back(a);
  };
  for (const int v : code) {
    int leaf = 1;
    while (degree[static_cast<std::size_t>(leaf)] != 1) ++leaf;
    join(v, leaf);
    --degree[static_cast<std::size_t>(leaf)];
    --degree[static_cast<std::size_t>(v)];
  }
  int u = 0;
  // Two vertices of degree 1 are left, and the last edge joins them. An empty code comes straight
  // here and gives the edge 1-2.
  for (int v = 1; v <= n; ++v) {
    if (degree[static_cast<std::size_t>(v)] != 1) continue;
    if (u == 0) {
      u = v;
    } else {
      join(u, v);
    }
  }
  // Rooted at vertex 1: every vertex's parent is its neighbour on the way to 1.
  instances::parent_list parents(static_cast<std::size_t>(n) - 1, 0);
  std::vector<int> queue{1};
  std::vector<bool> seen(static_cast<std::size_t>(n) + 1, false);
  seen[1] = true;
  for (std::size_t at = 0; at < queue.size(); ++at) {
    for (const int w : next[static_cast<std::size_t>(queue[at])]) {
      if (seen[static_cast<std::size_t>(w)]) continue;
      seen[static_cast<std::size_t>(w)] = true;
      parents[static_cast<std::size_t>(w) - 2] = queue[at];
      queue.push_back(w);
    }
  }
  return parents;
}

tree_enumeration::tree_enumeration(instances::int_range n, instances::int_range k, bool arbitrary)
    : k_low_(k.low),
      k_count_(static_cast<unsigned long long>(k.high - k.low) + 1),
      arbitrary_(arbitrary) {
  total_ = lay_out(n, blocks_, [&](long long size) {
    return times(size == 1 ? 1 : power(size, arbitrary ? size - 1 : size - 2), k_count_);
  });
}

// With n from 1 and two values of K, sizes 1, 2, 3 start at 0, 2, 4. Index 7 is then 3 into size
// 3: the second K and tree 1, whose digit 1 becomes the code 2 and the parents 1, 2.
instances::tree_instance tree_enumeration::at(unsigned long long index) const {
  const size_block& b = block_of(blocks_, index);
  const int n = b.size;
  const unsigned long long within = index - b.first;
  instances::tree_instance instance;
  instance.k = k_low_ + static_cast<long long>(within % k_count_);
  const unsigned long long tree = within / k_count_;
  if (n == 1) return instance;
  if (arbitrary_) {
    instance.parents = digits_of(tree, n, n - 1);
    for (int& p : instance.parents) ++p;
    return instance;
  }
  std::vector<int> code = digits_of(tree, n, n - 2);
  for (int& v : code) ++v;
  instance.parents = tree_of_pruefer(code);
  return instance;
}

shape_enumeration::shape_enumeration(instances::int_range n, instances::int_range k)
    : k_low_(k.low), k_count_(static_cast<unsigned long long>(k.high - k.low) + 1) {
  total_ = lay_out(n, blocks_, [&](long long size) { return times(shape_count(size), k_count_); });
}

instances::tree_instance shape_enumeration::at(unsigned long long index) const {
  const size_block& b = block_of(blocks_, index);
  const unsigned long long within = index - b.first;
  instances::tree_instance instance;
  instance.k = k_low_ + static_cast<long long>(within % k_count_);
  const unsigned long long wanted = within / k_count_;
  const std::lock_guard<std::mutex> lock(mutex_);
  // The oldest shape kept is number ordinal_ + 1 - recent_.size(); comparing sums keeps the
  // unsigned values from wrapping. With ordinal_ 9 and four shapes kept, 6 is still there and 5
  // starts over.
  if (b.size != size_ || wanted + recent_.size() < ordinal_ + 1) {
    size_ = b.size;
    generator_ = shape_generator(b.size);
    ordinal_ = 0;
    recent_.assign(1, generator_.parents());
  }
  // Of a long way ahead, only the last shapes are kept (a shard's runs skip many).
  if (wanted > ordinal_ && wanted - ordinal_ > kept_shapes) recent_.clear();
  while (ordinal_ < wanted) {
    generator_.next();
    ++ordinal_;
    // Shapes that would be dropped again are not copied. Going from 0 to 5000 keeps 905 to 5000,
    // so recent_ has no gaps and ends at ordinal_.
    if (wanted - ordinal_ >= kept_shapes) continue;
    if (recent_.size() == kept_shapes) recent_.pop_front();
    recent_.push_back(generator_.parents());
  }
  instance.parents = recent_[recent_.size() - 1 - static_cast<std::size_t>(ordinal_ - wanted)];
  return instance;
}

word_enumeration::word_enumeration(instances::int_range length, std::string alphabet)
    : alphabet_(std::move(alphabet)) {
  total_ = lay_out(length, blocks_, [&](long long size) { return power(alphabet_.size(), size); });
}

std::string word_enumeration::at(unsigned long long index) const {
  const size_block& b = block_of(blocks_, index);
  const std::vector<int> digits =
      digits_of(index - b.first, static_cast<int>(alphabet_.size()), b.size);
  std::string word;
  // Over the alphabet "ab", offset 2 of length 2 has the digits 1, 0 and gives "ba".
  for (const int d : digits) word += alphabet_[static_cast<std::size_t>(d)];
  return word;
}

}  // namespace checking
