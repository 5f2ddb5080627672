// The alpha-beta walk over an evaluated tree, and its visitor protocol: one
// search, told step by step to a visitor, that every output of the search
// is built on. The search takes a tree that minmax has evaluated, walks it
// without recursion (so a tree nested maxDepth deep is fine on any stack),
// and changes nothing in it. Moves are numbered from 1 in list order; a
// path is the list of move numbers from the root.
#ifndef TARVOK_SEARCH_ALPHA_BETA_H_
#define TARVOK_SEARCH_ALPHA_BETA_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "search/ordering.h"
#include "tree/tree.h"

// One position as the search meets it.
struct searchStep {
  node* position = nullptr;
  std::size_t children = 0;  // position->getChildCount()
  int depth = 0;             // levels below the root
  // Its number among its parent's children; 0 for the root.
  std::size_t move = 0;
  bool last = true;     // the last of its parent's children (the root is)
  bool onLine = false;  // on the line of play (the root is)
};

// When a position stops with children left: the tie rule.
enum class cutRule : unsigned char {
  equal,  // when its value reaches the bound: v >= beta, v <= alpha
  strict  // only when its value passes the bound: v > beta, v < alpha
};

// The rules of one search: who moves at the root, the tie rule, and the
// order the children are taken in (search/ordering.h), with the seed of a
// shuffle. Made from a player alone, the tie rule is cutRule::equal; the
// order is as written unless set.
struct searchRules {
  player root = player::max;
  cutRule cut = cutRule::equal;
  moveOrder order = moveOrder::asWritten;
  std::uint64_t seed = 0;
  constexpr searchRules() = default;
  constexpr searchRules(player rootPlayer, cutRule tieRule = cutRule::equal)
      : root(rootPlayer), cut(tieRule) {}
};

// searchTree()
//
// Runs alpha-beta over the tree at `root`, children in the order of
// `rules.order` (list order by default; see orderChildren), with
// the window [-2147483648, 2147483647], `rules.root` moving at the root. A
// position with children starts from its level's start value (tree/levels.h:
// the smallest 32-bit integer on a level that maximizes, the largest on one
// that minimizes), whatever value it holds; a position without children
// is worth the value it holds. Under cutRule::equal a maximizing position
// stops after the first child that brings its value to beta or above, else
// raises alpha to its value; a minimizing one stops at alpha or below, else
// lowers beta. Under cutRule::strict a maximizing position stops only
// above beta and a minimizing one only below alpha; a value equal to the
// bound narrows the window as any other. The root's value is the same
// under both rules; the strict rule visits every position the equal one
// does, and more where a value ties a bound.
//
// Tells `visitor`, in text order:
//   visitor.enter(step)         a position the search visits, before its
//                               children;
//   visitor.skip(step)          a child that the search never visits, once
//                               for each, after the cut (its subtree is not
//                               walked);
//   visitor.leave(step, value)  after a visited position's children, with
//                               the value the search found for it.
// Steps name positions as written whatever the order: `move` is a child's
// number in list order, `last` says it is the last its parent takes, and
// `onLine` follows the line of play as written (lineOfPlay). Returns the
// root's search value, which is its minimax value. Linear in the positions
// visited (best and worst sort each visited position's children); uses a
// stack of one frame per open level, and with an order other than as
// written the children's order of each open level.
//
// A visitor that declares `static constexpr bool followsWindow = true;`
// is told what the search knows as it goes, in place of the plain enter
// and leave (skip is as above):
//   visitor.enter(step, player, window)  with the window the position is
//                                        searched with;
//   visitor.cut(step, cut)               at a position that stops with
//                                        children left, before the skip
//                                        calls for them (none for a stop
//                                        at the last child);
//   visitor.leave(step, outcome)         with the value, what it proves
//                                        and the window left with.
// Other visitors pay nothing for this: it is chosen at compile time.
template <class Visitor>
int searchTree(node& root, Visitor& visitor, searchRules rules = {});

// Who moves at a position the search visits: a position with children
// maximizes or minimizes; one without (a leaf or an empty group) is a leaf.
enum class searchPlayer : unsigned char { max, min, leaf };

// The window of a position: its value matters to the search only strictly
// between alpha and beta (under cutRule::strict, at alpha and beta too).
// Starts as [-2147483648, 2147483647] at the root.
struct searchWindow {
  int alpha = 0;
  int beta = 0;
};

// A stop with children left: the value reached, the window at that moment
// (a maximizing position's value is at or above beta, a minimizing one's
// at or below alpha; strictly so under cutRule::strict), the first move
// skipped (the moves from it to the last are all skipped), and the tie
// rule the search follows.
// With an order other than as written (search/ordering.h), `skipped`
// holds the indices as written of the skipped children, `skippedCount` of
// them, in the order the search would have taken them, `firstSkipped`
// being the first plus one; as written it is null, and the skipped moves
// are firstSkipped to the last.
struct searchCut {
  int value = 0;
  searchWindow window;
  std::size_t firstSkipped = 0;
  cutRule rule = cutRule::equal;
  const std::uint32_t* skipped = nullptr;
  std::size_t skippedCount = 0;
};

// The moves, from 1 as written, that `cut` at a position of `children`
// children skips: calls `take(move)` for each in the order of the search.
template <class Take>
void forEachSkipped(const searchCut& cut, std::size_t children, Take take) {
  if (cut.skipped == nullptr) {
    for (std::size_t move = cut.firstSkipped; move <= children; ++move) {
      take(move);
    }
    return;
  }
  for (std::size_t i = 0; i < cut.skippedCount; ++i) {
    take(std::size_t{cut.skipped[i]} + 1);
  }
}

// What a backed-up value proves about the position's minimax value.
enum class searchBound : unsigned char {
  exact,  // it is the value
  lower,  // the minimax value is at least the value
  upper   // the minimax value is at most the value
};

// The range that what the search read proves for a position's minimax
// value, as 64-bit ends so that "no end" stands apart from every value.
constexpr std::int64_t noLowerEnd = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t noUpperEnd = std::numeric_limits<std::int64_t>::max();

// What the search backs up from a position it leaves. [low, high] is the
// range its reading proves: a position without children is exactly its
// value; a maximizing one runs from the largest of its searched children's
// low ends to the largest of their high ends, with no upper end if it
// skipped a child; a minimizing one from the smallest low end, with no
// lower end if it skipped a child, to the smallest high end. `value` is
// always one end of it; `bound` is exact when both ends are `value`, lower
// when `value` is the low end, else upper. `window` is the window the
// position leaves with: the one it entered with, narrowed by each child
// after which it did not stop.
struct searchOutcome {
  int value = 0;
  searchBound bound = searchBound::exact;
  searchWindow window;
  std::int64_t low = 0;
  std::int64_t high = 0;
};

// ---------------------------------------------------------------------------
// Implementation details.

namespace searchDetail {

// Whether `Visitor` asks to follow the window (see searchTree).
template <class Visitor, class = void>
struct followsWindow : std::false_type {};
template <class Visitor>
struct followsWindow<Visitor, std::void_t<decltype(Visitor::followsWindow)>>
    : std::bool_constant<Visitor::followsWindow> {};

// An open position: one with children, some of them still to search.
struct frame {
  searchStep step;
  node* first;       // its first child; the others follow it in memory
  std::size_t next;  // the index of the child to visit next
  int alpha;
  int beta;
  int value;   // the search's value so far
  int value0;  // the value minmax gave it, which the line of play follows
  bool maximizing;
  bool lineTaken;  // a child on the line of play has been met
  // With an order other than as written: where the children's order starts
  // in the search's list of orders, the key of a shuffle, and the index as
  // written of the child on the line of play (the count when none is).
  std::size_t orderAt;
  std::uint64_t key;
  std::size_t lineIndex;
  // The range proved so far (see searchOutcome); kept only for a visitor
  // that follows the window.
  std::int64_t low;
  std::int64_t high;
};

// The bound `value` is at the ends of [low, high].
inline searchBound boundOf(int value, std::int64_t low, std::int64_t high) {
  if (value != low) return searchBound::upper;
  return value == high ? searchBound::exact : searchBound::lower;
}

// The step for child `index` of the position in `parent`, line of play
// included; `order`, when not null, holds the parent's children's indices
// as written in the order of the search.
inline searchStep childStep(frame& parent, std::size_t index,
                            const std::uint32_t* order) {
  searchStep step;
  if (order != nullptr) {
    const std::size_t written = order[parent.orderAt + index];
    step.position = parent.first + written;
    step.children = step.position->getChildCount();
    step.depth = parent.step.depth + 1;
    step.move = written + 1;
    step.last = index + 1 == parent.step.children;
    step.onLine = parent.step.onLine && written == parent.lineIndex;
    return step;
  }
  step.position = parent.first + index;
  step.children = step.position->getChildCount();
  step.depth = parent.step.depth + 1;
  step.move = index + 1;
  step.last = index + 1 == parent.step.children;
  step.onLine = parent.step.onLine && !parent.lineTaken &&
                step.position->getValue() == parent.value0;
  if (step.onLine) parent.lineTaken = true;
  return step;
}

}  // namespace searchDetail

template <class Visitor>
int searchTree(node& root, Visitor& visitor, searchRules rules) {
  const player rootPlayer = rules.root;
  const bool strict = rules.cut == cutRule::strict;
  const bool ordered = rules.order != moveOrder::asWritten;
  // The children's order of every open level, one after another.
  std::vector<std::uint32_t> orders;
  auto orderOf = [&orders, ordered]() -> const std::uint32_t* {
    return ordered ? orders.data() : nullptr;
  };
  using searchDetail::frame;
  constexpr bool windowed = searchDetail::followsWindow<Visitor>::value;
  searchStep rootStep;
  rootStep.position = &root;
  rootStep.children = root.getChildCount();
  rootStep.onLine = true;
  const searchWindow startWindow{maximizingStart, minimizingStart};
  if (rootStep.children == 0) {
    const int value = root.getValue();
    if constexpr (windowed) {
      visitor.enter(rootStep, searchPlayer::leaf, startWindow);
      visitor.leave(rootStep, searchOutcome{value, searchBound::exact,
                                            startWindow, value, value});
    } else {
      visitor.enter(rootStep);
      visitor.leave(rootStep, value);
    }
    return value;
  }
  if constexpr (!windowed) visitor.enter(rootStep);
  // One frame a level, grown as the search goes deeper (few to begin with:
  // a small tree costs its search the zeroing of each); `f` is the open
  // position deepest down.
  std::vector<frame> stack(8);
  frame* f = stack.data();
  auto open = [rootPlayer, ordered, &orders, &rules](
                  frame* at, const searchStep& step, int alpha, int beta,
                  std::uint64_t key) {
    at->step = step;
    at->first = step.position->getChildAt(0);
    at->value0 = step.position->getValue();
    at->next = 0;
    at->alpha = alpha;
    at->beta = beta;
    at->maximizing = maximizes(step.position->getLevel(), rootPlayer);
    at->value = at->maximizing ? maximizingStart : minimizingStart;
    at->lineTaken = false;
    if (ordered) {
      at->orderAt = orders.size();
      at->key = key;
      orderChildren(*step.position, at->maximizing, rules.order, key, orders);
      at->lineIndex = 0;
      while (at->lineIndex < step.children &&
             at->first[at->lineIndex].getValue() != at->value0) {
        ++at->lineIndex;
      }
    }
    if constexpr (windowed) {
      // The identities of max and min: the first child sets both ends.
      at->low = at->high = at->maximizing ? noLowerEnd : noUpperEnd;
    }
  };
  // Tells a visitor that follows the window of the open position `at`.
  auto entered = [&](frame* at) {
    if constexpr (windowed) {
      visitor.enter(at->step,
                    at->maximizing ? searchPlayer::max : searchPlayer::min,
                    searchWindow{at->alpha, at->beta});
    }
  };
  auto left = [&visitor](frame* at) {
    if constexpr (windowed) {
      visitor.leave(at->step,
                    searchOutcome{at->value,
                                  searchDetail::boundOf(at->value, at->low,
                                                        at->high),
                                  searchWindow{at->alpha, at->beta}, at->low,
                                  at->high});
    } else {
      visitor.leave(at->step, at->value);
    }
  };
  open(f, rootStep, startWindow.alpha, startWindow.beta,
       rootOrderKey(rules.seed));
  entered(f);
  // Widens the range proved for the open position `at` by a child's,
  // [low, high]; only for a visitor that follows the window.
  auto widen = [](frame* at, std::int64_t low, std::int64_t high) {
    if (at->maximizing) {
      if (low > at->low) at->low = low;
      if (high > at->high) at->high = high;
    } else {
      if (low < at->low) at->low = low;
      if (high < at->high) at->high = high;
    }
  };
  // Folds a child's search value into the open position `at`, and tells
  // the visitor of the children it then skips. (A default capture: the
  // rules are used only by a visitor that follows the window.)
  auto fold = [&, strict](frame* at, int childValue) {
    if (at->maximizing) {
      if (childValue > at->value) at->value = childValue;
      if (at->value < at->beta || (strict && at->value == at->beta)) {
        if (at->value > at->alpha) at->alpha = at->value;
        return;
      }
    } else {
      if (childValue < at->value) at->value = childValue;
      if (at->value > at->alpha || (strict && at->value == at->alpha)) {
        if (at->value < at->beta) at->beta = at->value;
        return;
      }
    }
    // A cut at the last child, the most common, skips nothing.
    if (at->next == at->step.children) return;
    if constexpr (windowed) {
      // A skipped child could be worth anything: the range opens on the
      // side the search did not look.
      if (at->maximizing) {
        at->high = noUpperEnd;
      } else {
        at->low = noLowerEnd;
      }
      searchCut made{at->value, searchWindow{at->alpha, at->beta},
                     at->next + 1, rules.cut};
      if (const std::uint32_t* order = orderOf()) {
        made.skipped = order + at->orderAt + at->next;
        made.skippedCount = at->step.children - at->next;
        made.firstSkipped = *made.skipped + std::size_t{1};
      }
      visitor.cut(at->step, made);
    }
    for (; at->next < at->step.children; ++at->next) {
      visitor.skip(searchDetail::childStep(*at, at->next, orderOf()));
    }
  };
  for (;;) {
    if (f->next < f->step.children) {
      const searchStep step =
          searchDetail::childStep(*f, f->next++, orderOf());
      if (step.children == 0) {
        const int value = step.position->getValue();
        if constexpr (windowed) {
          const searchWindow window{f->alpha, f->beta};
          visitor.enter(step, searchPlayer::leaf, window);
          visitor.leave(step, searchOutcome{value, searchBound::exact, window,
                                            value, value});
        } else {
          visitor.enter(step);
          visitor.leave(step, value);
        }
        if constexpr (windowed) widen(f, value, value);
        fold(f, value);
        continue;
      }
      if constexpr (!windowed) visitor.enter(step);
      if (f + 1 == stack.data() + stack.size()) {
        const std::size_t at = stack.size() - 1;
        stack.resize(2 * stack.size());
        f = stack.data() + at;
      }
      open(f + 1, step, f->alpha, f->beta,
           ordered ? childOrderKey(f->key, step.move - 1) : 0);
      ++f;
      entered(f);
      continue;
    }
    left(f);
    if (f == stack.data()) return f->value;
    if (ordered) orders.resize(f->orderAt);
    --f;
    if constexpr (windowed) widen(f, f[1].low, f[1].high);
    fold(f, f[1].value);
  }
}

#endif  // TARVOK_SEARCH_ALPHA_BETA_H_
