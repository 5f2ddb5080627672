// One position of a game tree, and through its child list the whole subtree
// below it. A node is a plain value: copying one copies its subtree,
// destroying one destroys it. Both recurse once per level, which is why the
// tree notation reader bounds how deeply groups may nest.
#ifndef TARVOK_NODE_H_
#define TARVOK_NODE_H_

#include <cstddef>
#include <utility>
#include <vector>

class node {
 public:
  // node()
  //
  // A childless position on level 0 with value 0 and no parent; alpha holds
  // the smallest and beta the largest 32-bit integer.
  node();

  // node(node*)
  //
  // A copy of `*source`, subtree included. Its parent link is the source's own
  // link, not `source`. REQUIRES: `source` points at a live node.
  explicit node(node* source);

  // The position this one hangs under. Only carried along by copies and moves:
  // nothing re-points it when the node moves into a child list.
  void setParent(node* newParent) { parent = newParent; }
  node* getParent() { return parent; }

  // Depth below the root; its parity picks max (even) or min (odd). Stored as
  // given, without any test.
  void setLevel(int newLevel) { level = newLevel; }
  int getLevel() { return level; }

  // A leaf's score, or an inner position's start or minimax value. Stored as
  // given, without any test.
  void setValue(int newValue) { value = newValue; }
  int getValue() { return value; }

  // Appends `child` as the last child. The list keeps its own value, subtree
  // included; later changes to the caller's node never reach it. May move
  // every stored child, which ends all getChildAt addresses of this node.
  // Throws std::bad_alloc when memory runs out.
  void addChild(node child) { children.push_back(std::move(child)); }

  // Makes room for `count` children in all, so that appends up to that count
  // neither move the stored children nor leave spare room behind. Changes no
  // child; a count below the current one does nothing.
  void reserveChildren(std::size_t count) { children.reserve(count); }

  // A copy of the whole child list, in the order of the appends. Costs as
  // much as copying every position below this one; use getChildCount for
  // the number alone.
  std::vector<node> getChildren() { return children; }

  // Number of children, without copying any.
  std::size_t getChildCount() { return children.size(); }

  // Address of the stored child at `index` (not a copy): changes land in the
  // tree. Valid until this list next changes; addChild may move every child.
  // Throws std::out_of_range unless 0 <= index < number of children.
  node* getChildAt(int index) {
    return &children.at(static_cast<std::size_t>(index));
  }

  // Bounds fixed at construction; nothing changes or consults them.
  int getAlpha() { return alpha; }
  int getBeta() { return beta; }

 private:
  node* parent;
  int level;
  int value;
  std::vector<node> children;
  int alpha;
  int beta;
};

#endif  // TARVOK_NODE_H_
