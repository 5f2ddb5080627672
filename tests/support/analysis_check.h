// What the analysis of any evaluated tree must satisfy, for the fuzz
// target: the search finds the minimax value, every pruned path names a
// real position, what the search visits and what it prunes make up the
// whole tree, both written forms have their shape, and both list the
// leaves of the pruned subtrees in written order; and every algorithm in
// every order finds the minimax value, alphabeta visiting what searchTree
// visits (checkAlgorithms).
#ifndef TARVOK_SUPPORT_ANALYSIS_CHECK_H_
#define TARVOK_SUPPORT_ANALYSIS_CHECK_H_

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "outputs/outputs.h"
#include "support/algorithm_check.h"
#include "search/search.h"
#include "tree/tree.h"

namespace analysisCheck {

struct prunedPaths {
  pathTracker tracker;
  std::vector<std::vector<std::size_t>> paths;
  void enter(const searchStep& step) { tracker.at(step); }
  void skip(const searchStep& step) {
    tracker.at(step);
    const pathTracker::view path = tracker.path();
    paths.emplace_back(path.begin(), path.end());
  }
  void leave(const searchStep&, int) {}
};

// Appends the values of the positions without children under `top`, `top`
// included, in written order; a walk of its own, with no recursion.
inline void appendLeaves(node* top, std::vector<int>& leaves) {
  std::vector<node*> stack{top};
  while (!stack.empty()) {
    node* n = stack.back();
    stack.pop_back();
    const int count = static_cast<int>(n->getChildCount());
    if (count == 0) leaves.push_back(n->getValue());
    for (int i = count; i-- > 0;) stack.push_back(n->getChildAt(i));
  }
}

// Calls `broken(what)` for the first property that fails.
template <class Broken>
void check(node& root, Broken broken) {
  algorithmCheck::check(root, broken);
  const treeSize size = measureTree(root);
  const searchFigures figures = searchFiguresOf(root);
  if (figures.value != root.getValue()) broken("search value is not minimax");
  if (figures.visited > size.positions || figures.visited == 0) {
    broken("visited count");
  }
  if (figures.leavesVisited > size.leaves) broken("leaves visited count");

  prunedPaths pruned;
  if (searchTree(root, pruned) != root.getValue()) broken("second search");
  if (pruned.paths.size() != figures.pruned) broken("pruned count");
  std::uint64_t prunedPositions = 0;
  std::vector<int> prunedLeaves;
  for (const auto& path : pruned.paths) {
    node* n = &root;
    for (std::size_t move : path) {
      if (move < 1 || move > n->getChildCount()) broken("pruned path");
      n = n->getChildAt(static_cast<int>(move) - 1);
    }
    prunedPositions += measureTree(*n).positions;
    appendLeaves(n, prunedLeaves);
  }
  if (figures.visited + prunedPositions != size.positions) {
    broken("visited and pruned do not make up the tree");
  }
  if (figures.leavesVisited + prunedLeaves.size() != size.leaves) {
    broken("visited and pruned leaves do not make up the leaves");
  }

  const std::vector<lineStep> line = lineOfPlay(root);
  if (line.size() > static_cast<std::size_t>(size.height))
    broken("line length");
  for (const lineStep& step : line) {
    if (step.value != root.getValue()) broken("line step value");
  }

  std::ostringstream json;
  writeJson(root, json);
  const std::string head = "{\"value\": " + std::to_string(root.getValue());
  if (json.str().compare(0, head.size(), head) != 0 || json.str().size() < 5 ||
      json.str().compare(json.str().size() - 4, 4, "]}}\n") != 0) {
    broken("JSON shape");
  }
  std::string leavesTail = ", \"pruned_leaves\": [";
  for (std::size_t i = 0; i < prunedLeaves.size(); ++i) {
    leavesTail += (i ? ", " : "") + std::to_string(prunedLeaves[i]);
  }
  leavesTail += "]}}\n";
  if (json.str().size() < leavesTail.size() ||
      json.str().compare(json.str().size() - leavesTail.size(),
                         leavesTail.size(), leavesTail) != 0) {
    broken("JSON pruned leaves");
  }
  std::ostringstream report;
  writeExplain(root, report);
  const std::string text = report.str();
  if (std::count(text.begin(), text.end(), '\n') != 9) broken("report lines");
  // The pruned leaves: all of them up to seven, else the first five.
  const std::size_t shown = prunedLeaves.size() <= 7 ? prunedLeaves.size() : 5;
  std::string leavesLine = "\npruned leaves: ";
  for (std::size_t i = 0; i < shown; ++i) {
    leavesLine += (i ? ", " : "") + std::to_string(prunedLeaves[i]);
  }
  if (prunedLeaves.empty()) leavesLine += "none";
  if (prunedLeaves.size() > shown) {
    leavesLine += ", and " + std::to_string(prunedLeaves.size() - shown) +
                  " more";
  }
  leavesLine += "\npruned:       ";
  if (text.find(leavesLine) == std::string::npos) {
    broken("report's pruned leaves");
  }
}

}  // namespace analysisCheck

#endif  // TARVOK_SUPPORT_ANALYSIS_CHECK_H_
