// The walk that the pictures which draw pruned subtrees whole (--dot,
// --html) make over each subtree the search skips, since the search itself
// tells only of the subtree's root. Internal to the outputs layer.
#ifndef TARVOK_OUTPUTS_PRUNED_WALK_H_
#define TARVOK_OUTPUTS_PRUNED_WALK_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/search.h"
#include "tree/tree.h"

// prunedWalk<Id>
//
// walk() goes through the subtree at `top`, `depth` levels below the
// tree's root, depth first in list order, down to `limit` levels below the
// root, and tells `visitor`:
//   visitor.draw(position, parent, depth, onLine)  each position of the
//       subtree down to the limit, `top` first; `parent` is the Id the
//       position above it was drawn with (`parent` as given for `top`);
//       returns the Id it draws the position with;
//   visitor.fold(id, hidden, onLine)  after a drawn position with children
//       on the limit's level: the `hidden` positions under it, not drawn.
// `onLine` says whether the position is on the line of play, which runs
// into the subtree as it runs elsewhere: a child is on it when its parent
// is and it is the first child whose value is its parent's. `topPositions`
// is the size of the subtree if known (else 0), so that a subtree folded
// at its root is not measured again. Memory is a frame a level, kept from
// one walk to the next.
template <class Id>
class prunedWalk {
 public:
  template <class Visitor>
  void walk(node& top, const Id& parent, int depth, bool onLine, int limit,
            std::uint64_t topPositions, Visitor& visitor) {
    const Id id = visitor.draw(top, parent, depth, onLine);
    if (top.getChildCount() == 0) return;
    if (depth == limit) {
      if (topPositions == 0) topPositions = measureTree(top).positions;
      visitor.fold(id, topPositions - 1, onLine);
      return;
    }
    open_.clear();
    open_.push_back({&top, 0, id, onLine, false});
    while (!open_.empty()) {
      openPosition& at = open_.back();
      if (at.next == at.position->getChildCount()) {
        open_.pop_back();
        continue;
      }
      node* child = at.position->getChildAt(static_cast<int>(at.next++));
      const bool childOnLine = at.onLine && !at.lineTaken &&
                               child->getValue() == at.position->getValue();
      if (childOnLine) at.lineTaken = true;
      const int childDepth = depth + static_cast<int>(open_.size());
      const Id childId = visitor.draw(*child, at.id, childDepth, childOnLine);
      if (child->getChildCount() == 0) continue;
      if (childDepth == limit) {
        visitor.fold(childId, measureTree(*child).positions - 1, childOnLine);
        continue;
      }
      open_.push_back({child, 0, childId, childOnLine, false});
    }
  }

 private:
  // A position of the subtree, with the next child to draw.
  struct openPosition {
    node* position;
    std::size_t next;
    Id id;
    bool onLine;
    bool lineTaken;  // a child on the line of play has been met
  };
  std::vector<openPosition> open_;
};

#endif  // TARVOK_OUTPUTS_PRUNED_WALK_H_
