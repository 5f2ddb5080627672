// What the two pictures of any evaluated tree must satisfy, for the fuzz
// target and the tests: the drawing has a line for every position the
// search visits and every subtree it prunes, the graph a node for every
// position, each edge running from a drawn node into the one just drawn;
// one bold edge a step of the line of play, one dashed edge a pruned
// position; and under a depth limit, the same for the levels drawn, with
// one line or node more under each drawn position with children on the
// last level.
#ifndef TARVOK_SUPPORT_RENDER_CHECK_H_
#define TARVOK_SUPPORT_RENDER_CHECK_H_

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "outputs/outputs.h"
#include "search/search.h"
#include "tree/tree.h"

namespace renderCheck {

// What a picture drawn to `limit` levels holds.
struct counts {
  std::uint64_t lines = 0;   // the drawing's
  std::uint64_t nodes = 0;   // the graph's
  std::uint64_t bold = 0;    // bold edges
  std::uint64_t dashed = 0;  // dashed edges
};

// The positions of the subtree at `top`, `depth` levels down, that a
// picture to `limit` levels shows: those on a level up to the limit, and
// one more for each position with children on it.
inline std::uint64_t shownPositions(node& top, int depth, int limit) {
  std::uint64_t shown = 0;
  std::vector<std::pair<node*, int>> open{{&top, depth}};
  while (!open.empty()) {
    const auto [position, level] = open.back();
    open.pop_back();
    if (level > limit) continue;
    ++shown;
    const int count = static_cast<int>(position->getChildCount());
    if (count != 0 && level == limit) ++shown;
    for (int i = 0; i < count; ++i) {
      open.emplace_back(position->getChildAt(i), level + 1);
    }
  }
  return shown;
}

// Counts, from a search, the drawing's lines and the pruned positions the
// graph shows.
struct searchCount {
  int limit;
  counts found;
  void enter(const searchStep& step) {
    if (step.depth > limit) return;
    ++found.lines;
    if (step.depth == limit && step.position->getChildCount() != 0) {
      ++found.lines;
    }
  }
  void skip(const searchStep& step) {
    if (step.depth > limit) return;
    ++found.lines;
    found.dashed += shownPositions(*step.position, step.depth, limit);
  }
  void leave(const searchStep&, int) {}
};

// What a picture of the tree at `root` to `limit` levels must hold.
inline counts expectedCounts(node& root, int limit) {
  searchCount search{limit, {}};
  searchTree(root, search);
  counts want = search.found;
  want.nodes = shownPositions(root, 0, limit);
  const auto steps = static_cast<std::uint64_t>(lineOfPlay(root).size());
  const auto drawn = static_cast<std::uint64_t>(limit);
  want.bold = steps > drawn ? drawn + 1 : steps;
  return want;
}

// The nodes and the bold and dashed edges of `graph`, a writeDot output;
// calls `broken(what)` where it is malformed.
template <class Broken>
counts graphCounts(const std::string& graph, Broken broken) {
  counts found;
  const std::string head = "digraph tarvok {\n  rankdir=TB;\n  ordering=out;\n";
  if (graph.compare(0, head.size(), head) != 0 || graph.size() < 2 ||
      graph.compare(graph.size() - 2, 2, "}\n") != 0) {
    broken("graph head or end");
    return found;
  }
  std::vector<std::uint64_t> ids;
  const std::string_view body(graph.data() + head.size(),
                              graph.size() - head.size() - 2);
  for (std::size_t from = 0; from < body.size();) {
    std::size_t end = body.find('\n', from);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view line = body.substr(from, end - from);
    from = end + 1;
    std::uint64_t tail = 0;
    const char* const last = line.data() + line.size();
    const auto [afterTail, bad] = std::from_chars(
        line.data() + std::min<std::size_t>(2, line.size()), last, tail);
    if (bad != std::errc() || line.compare(0, 2, "  ") != 0) {
      broken("a statement without an identifier");
      continue;
    }
    const std::string_view rest(afterTail,
                                static_cast<std::size_t>(last - afterTail));
    if (rest.compare(0, 4, " -> ") != 0) {
      if (!ids.empty() && tail <= ids.back()) broken("node order");
      ids.push_back(tail);
      ++found.nodes;
      continue;
    }
    std::uint64_t into = 0;
    std::from_chars(rest.data() + 4, last, into);
    if (ids.empty() || into != ids.back())
      broken("edge not into the last node");
    if (!std::binary_search(ids.begin(), ids.end(), tail) || tail >= into) {
      broken("edge from no earlier node");
    }
    if (rest.find("bold") != std::string_view::npos) ++found.bold;
    if (rest.find("dashed") != std::string_view::npos) ++found.dashed;
  }
  if (found.nodes != 0 && ids.front() != 0) broken("root identifier");
  return found;
}

// Calls `broken(what)` for each property that fails in the drawing (in
// the strokes `ascii` picks) and the graph drawn to `limit` levels, a
// negative one drawing the whole tree.
template <class Broken>
void checkLimit(node& root, Broken broken, int limit, bool ascii) {
  const int depth = limit < 0 ? std::numeric_limits<int>::max() : limit;
  counts want = expectedCounts(root, depth);
  if (limit < 0) {
    // The whole tree: the figures of the analysis itself.
    const treeSize size = measureTree(root);
    const searchFigures figures = searchFiguresOf(root);
    const counts whole{figures.visited + figures.pruned, size.positions,
                       lineOfPlay(root).size(),
                       size.positions - figures.visited};
    if (want.lines != whole.lines || want.nodes != whole.nodes ||
        want.bold != whole.bold || want.dashed != whole.dashed) {
      broken("render counts disagree with the analysis");
    }
    want = whole;
  }
  std::ostringstream drawing;
  drawTree(root, drawing, limit, ascii);
  const std::string text = drawing.str();
  if (text.empty() || text.back() != '\n') broken("drawing end");
  const auto lines = static_cast<std::uint64_t>(
      std::count(text.begin(), text.end(), '\n'));
  if (lines != want.lines) broken("drawing lines");
  if (text.find("\n\n") != std::string::npos) broken("empty drawing line");
  std::ostringstream graph;
  writeDot(root, graph, limit);
  const counts found = graphCounts(graph.str(), broken);
  if (found.nodes != want.nodes) broken("graph nodes");
  if (found.bold != want.bold) broken("bold edges");
  if (found.dashed != want.dashed) broken("dashed edges");
}

// checkLimit for the whole tree in both sets of strokes, and for the depth
// limits 0 and 2.
template <class Broken>
void check(node& root, Broken broken) {
  checkLimit(root, broken, -1, false);
  checkLimit(root, broken, -1, true);
  checkLimit(root, broken, 0, false);
  checkLimit(root, broken, 2, false);
}

}  // namespace renderCheck

#endif  // TARVOK_SUPPORT_RENDER_CHECK_H_
