#include "tools/checking/shapes.h"

namespace checking {

shape_generator::shape_generator(int n) : levels_(static_cast<std::size_t>(n)) {
  for (std::size_t i = 0; i < levels_.size(); ++i) levels_[i] = static_cast<int>(i);
  deep_ = levels_.size() > 2 ? levels_.size() - 1 : 0;
}

bool shape_generator::next() {
  if (deep_ == 0) return false;
  const std::size_t p = deep_;
  // q: the parent of p, the last vertex before it one level up.
  std::size_t q = p - 1;
  while (levels_[q] != levels_[p] - 1) --q;
  const std::size_t period = p - q;
  for (std::size_t i = p; i < levels_.size(); ++i) levels_[i] = levels_[i - period];
  deep_ = levels_.size() - 1;
  while (deep_ > 0 && levels_[deep_] <= 1) --deep_;
  return true;
}

instances::parent_list shape_generator::parents() const {
  instances::parent_list parents(levels_.empty() ? 0 : levels_.size() - 1);
  // last[d]: the label of the latest vertex of depth d; the parent of a vertex of depth d + 1.
  std::vector<int> last(levels_.size() + 1, 1);
  for (std::size_t i = 1; i < levels_.size(); ++i) {
    const auto depth = static_cast<std::size_t>(levels_[i]);
    parents[i - 1] = last[depth - 1];
    last[depth] = static_cast<int>(i) + 1;
  }
  return parents;
}

}  // namespace checking
