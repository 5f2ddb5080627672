// What the analysis of any evaluated tree must satisfy, for the fuzz
// target: the search finds the minimax value, every pruned path names a
// real position, what the search visits and what it prunes make up the
// whole tree, and both written forms have their shape.
#ifndef TARVOK_SUPPORT_ANALYSIS_CHECK_H_
#define TARVOK_SUPPORT_ANALYSIS_CHECK_H_

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "outputs/outputs.h"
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

// Calls `broken(what)` for the first property that fails.
template <class Broken>
void check(node& root, Broken broken) {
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
  for (const auto& path : pruned.paths) {
    node* n = &root;
    for (std::size_t move : path) {
      if (move < 1 || move > n->getChildCount()) broken("pruned path");
      n = n->getChildAt(static_cast<int>(move) - 1);
    }
    prunedPositions += measureTree(*n).positions;
  }
  if (figures.visited + prunedPositions != size.positions) {
    broken("visited and pruned do not make up the tree");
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
  std::ostringstream report;
  writeExplain(root, report);
  const std::string text = report.str();
  if (std::count(text.begin(), text.end(), '\n') != 8) broken("report lines");
}

}  // namespace analysisCheck

#endif  // TARVOK_SUPPORT_ANALYSIS_CHECK_H_
