#pragma once
// Every unlabelled rooted tree, each shape once, one after another.
//
// A shape is written as its level sequence: the depths of its vertices in preorder, with the
// children of every vertex ordered so that their subtrees' sequences fall, the largest first
// (the canonical form of the shape). The shapes of n vertices follow each other in falling
// order of these sequences, from the path (0 1 2 ... n-1) to the star (0 1 1 ... 1). The next
// sequence comes from the last one: with p the last vertex deeper than 1 and q its parent, the
// segment q..p-1 (q and the subtrees of its children before p) is repeated from p to the end,
// so p becomes a sibling of q. That takes constant time per shape on average and n integers of
// memory.
//
// A shape's labelling is its preorder: vertex 1 is the root and every parent comes before its
// children, the children in preorder.

#include <cstddef>
#include <vector>

#include "tools/instances/instances.h"

namespace checking {

// The shapes of n vertices, one after another.
class shape_generator {
 public:
  explicit shape_generator(int n);

  // The level sequence of the current shape.
  const std::vector<int>& levels() const { return levels_; }
  // Moves to the next shape; false (and the current shape unchanged) after the last one.
  bool next();
  // The current shape in its preorder labelling: the parents of vertices 2..n.
  instances::parent_list parents() const;

 private:
  std::vector<int> levels_;
  std::size_t deep_;  // the last vertex deeper than 1, or 0 when there is none
};

}  // namespace checking
