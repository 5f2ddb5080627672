// What every search algorithm must satisfy on any evaluated tree, for the
// fuzz target of the analysis and the search layer's tests: see check().
#ifndef TARVOK_SUPPORT_ALGORITHM_CHECK_H_
#define TARVOK_SUPPORT_ALGORITHM_CHECK_H_

#include "search/search.h"
#include "tree/tree.h"

namespace algorithmCheck {

// Calls `broken(what)` for the first property of the algorithms that
// fails, `mover` moving at the root: each of them, in each order, finds the minimax value; alphabeta
// visits and evaluates what searchTree does in the same order and under
// either tie rule; MTD(f) finds it from guesses on either side; none
// evaluates more leaves than the tree has; and SSS* evaluates no leaf that
// alphabeta skips, which its counts show as no more distinct leaves.
template <class Broken>
void check(node& root, Broken broken, player mover = player::max) {
  const treeSize size = measureTree(root);
  const searchAlgorithm algorithms[] = {
      searchAlgorithm::minimax, searchAlgorithm::alphabeta,
      searchAlgorithm::pvs, searchAlgorithm::mtdf, searchAlgorithm::sss};
  const moveOrder orders[] = {moveOrder::asWritten, moveOrder::best,
                              moveOrder::worst, moveOrder::shuffle};
  for (const moveOrder order : orders) {
    searchRules rules(mover);
    rules.order = order;
    rules.seed = 7;
    for (const searchAlgorithm algorithm : algorithms) {
      const algorithmFigures figures =
          runAlgorithm(root, algorithmRules{rules, algorithm, 0});
      if (figures.value != root.getValue()) broken("algorithm's value");
      if (figures.distinctLeavesVisited > size.leaves) {
        broken("algorithm's distinct leaves");
      }
    }
    for (const cutRule cut : {cutRule::equal, cutRule::strict}) {
      rules.cut = cut;
      const searchFigures walk = searchFiguresOf(root, rules);
      const algorithmFigures run =
          runAlgorithm(root, algorithmRules{rules, searchAlgorithm::alphabeta, 0});
      if (run.visited != walk.visited || run.leavesVisited != walk.leavesVisited) {
        broken("alphabeta's counts are not searchTree's");
      }
    }
    rules.cut = cutRule::equal;
    for (const int guess : {-1000000, -3, 0, 5, 2000000000}) {
      if (runAlgorithm(root, algorithmRules{rules, searchAlgorithm::mtdf, guess})
              .value != root.getValue()) {
        broken("MTD(f)'s value from a guess");
      }
    }
  }
}

}  // namespace algorithmCheck

#endif  // TARVOK_SUPPORT_ALGORITHM_CHECK_H_
