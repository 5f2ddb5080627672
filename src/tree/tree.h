// The tree layer: one position of a game tree and, through its child list,
// the whole subtree below it (tree/node.h), the rule for who moves on each
// level and how deep a tree may be (tree/levels.h), and the minimax values
// and parent links of a tree built in memory (here), and the seeded random
// numbers that random trees are drawn with (tree/seeded_random.h).
// Everything above this layer takes the tree from here; it needs only the
// standard library.
#ifndef TARVOK_TREE_TREE_H_
#define TARVOK_TREE_TREE_H_

#include <cstddef>

#include "tree/levels.h"
#include "tree/node.h"
#include "tree/seeded_random.h"

// minmax()
//
// Gives `*position` and every position below it its minimax value, in place:
// a position on a level that maximizes (levels.h, with `root` moving at
// level 0; by default the even levels) takes the largest of its own value
// and its children's, one on a level that minimizes the smallest; ties keep
// the earlier value. A childless position keeps its value. Visits every
// position once, depth first in list order. REQUIRES: `position` is not
// null.
void minmax(node* position, player root = player::max);

// linkParents()
//
// Points the parent link of every position below `*root` at the position
// whose child list holds it. `root`'s own link is left as it is.
void linkParents(node* root);

// linkChildren()
//
// Points the parent link of each of `*position`'s own children at it; the
// positions further down are left as they are. After makeTree, whose
// result has been moved to its holder, this one level makes every link
// final. REQUIRES: `position` is not null.
void linkChildren(node* position);

// adviseHugePages()
//
// Asks the system to back the whole 2 MiB pages inside [start, start +
// size) with huge pages, for a block of 8 MiB or more: one page fault per
// two megabytes written instead of one per four kilobytes. Only advice: a
// system without them runs the same, slower; a smaller block is left as it
// is. The test of the size is inline: most blocks, such as the tape of
// each small tree of a batch, are smaller, and pay no call.
void adviseLargeBlock(void* start, std::size_t size);
inline void adviseHugePages(void* start, std::size_t size) {
  if (size >= (std::size_t{8} << 20)) adviseLargeBlock(start, size);
}

#endif  // TARVOK_TREE_TREE_H_
