// The level rule: which player moves on each level of a tree, and the
// value an inner position starts from there. The root is level 0; levels
// alternate between the player at the root and the other one. Also the
// depth limit: how many levels a tree may have.
#ifndef TARVOK_TREE_LEVELS_H_
#define TARVOK_TREE_LEVELS_H_

#include <limits>

// The player who moves at the root: the one who maximizes (the default,
// and the only one of the plain program) or the one who minimizes.
enum class player { max, min };

// How deeply groups may nest in a tree text, the root's own group counted:
// "(((5)))" nests 3 deep. Copying, destroying and evaluating a tree recurse
// once per level, so this bound is what keeps them within the call stack.
constexpr int maxDepth = 10000;

constexpr int maximizingStart = std::numeric_limits<int>::min();
constexpr int minimizingStart = std::numeric_limits<int>::max();

// maximizes()
//
// Whether the positions on `level` maximize when `root` moves at level 0:
// the levels of the root's parity are the root player's, the others the
// other player's. With player::max, the even levels maximize.
// REQUIRES: level >= 0.
constexpr bool maximizes(int level, player root) {
  return (level % 2 == 0) == (root == player::max);
}

// startValue()
//
// The value an inner position on `level` starts from, the neutral element
// of its player's rule: the smallest 32-bit integer where it maximizes, the
// largest where it minimizes.
constexpr int startValue(int level, player root) {
  return maximizes(level, root) ? maximizingStart : minimizingStart;
}

#endif  // TARVOK_TREE_LEVELS_H_
