// The report of --explain: writeExplain, declared in explain.h.
#include "outputs/explain.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "outputs/block_writer.h"
#include "outputs/names.h"
#include "outputs/pruned_leaves.h"
#include "outputs/search_figures.h"
#include "search/search.h"

namespace {

// A list of the report is shown whole up to wholeList entries; a longer one
// shows shownEntries of them, then "and N more", N being at least 3.
constexpr std::uint64_t wholeList = 7;
constexpr std::uint64_t shownEntries = 5;

// How many of a list's `total` entries the report shows.
std::uint64_t entriesShown(std::uint64_t total) {
  return total <= wholeList ? total : shownEntries;
}

// Ends a list of `total` entries of which `shown` were written.
void endList(blockWriter& out, std::uint64_t shown, std::uint64_t total) {
  if (total > shown) out << ", and " << total - shown << " more";
  out << '\n';
}

// Collects the first wholeList pruned paths, as "2.3", or "2.3 G" with
// `names`; the search counts them all.
struct prunedPathSample {
  pathTracker tracker;
  breadthFirstNumbers* names;  // null without names
  std::vector<std::string> first;
  std::vector<int> firstLeaves;  // the first wholeList pruned leaves
  void enter(const searchStep& step) {
    if (first.size() == wholeList) return;
    tracker.at(step);
    if (names) names->take(*step.position, step.depth);
  }
  void skip(const searchStep& step) {
    if (firstLeaves.size() < wholeList) {
      forEachLeaf(*step.position, [this](int value) {
        firstLeaves.push_back(value);
        return firstLeaves.size() < wholeList;
      });
    }
    if (first.size() == wholeList) return;
    tracker.at(step);
    std::string text;
    for (std::size_t move : tracker.path()) {
      if (!text.empty()) text += '.';
      text += std::to_string(move);
    }
    if (names) {
      char name[longestName];
      text += ' ';
      text.append(name, putName(name, names->next(*step.position, step.depth)));
      names->pass(*step.position, step.depth);
    }
    first.push_back(std::move(text));
  }
  void leave(const searchStep&, int) {}
};

const char* plural(std::uint64_t count, const char* one, const char* many) {
  return count == 1 ? one : many;
}

// The closing lines of what the algorithm asked for did.
void writeSearchSection(node& root, const algorithmRules& figures,
                        blockWriter& out) {
  out << std::string_view(searchFiguresReport(runAlgorithm(root, figures)));
}

}  // namespace

void writeExplain(node& root, std::ostream& stream, searchRules rules,
                  bool names, const algorithmRules* experiment) {
  std::optional<breadthFirstNumbers> numbers;
  if (names) numbers.emplace(root, namesByPosition(rules));
  prunedPathSample sample{{}, numbers ? &*numbers : nullptr, {}, {}};
  const treeAnalysis figures = analyzeTree(root, sample, rules);
  const treeSize& size = figures.size;
  const searchFigures& search = figures.search;
  const int value = root.getValue();
  const std::size_t moves = root.getChildCount();
  blockWriter out(stream);
  out << "value:        " << value << '\n';
  out << (rules.root == player::max ? "to move:      max, the maximizing player\n"
                                    : "to move:      min, the minimizing player\n");

  // One pass over the moves: how many are best, and the first few of them.
  std::uint64_t best = 0;
  std::size_t firstBest[wholeList];
  for (std::size_t move = 0; move < moves; ++move) {
    if (root.getChildAt(static_cast<int>(move))->getValue() != value) continue;
    if (best < wholeList) firstBest[best] = move + 1;
    ++best;
  }
  if (moves == 0) {
    out << "best move:    none, the root has no moves\n";
  } else {
    out << (best == 1 ? "best move:    " : "best moves:   ");
    const std::uint64_t shown = entriesShown(best);
    for (std::uint64_t i = 0; i < shown; ++i) {
      out << (i ? ", " : "") << firstBest[i];
    }
    endList(out, shown, best);
  }

  out << (moves == 1 ? "move value:   " : "move values:  ");
  if (moves == 0) out << "none";
  std::uint64_t shown = 0;
  for (; shown < entriesShown(moves); ++shown) {
    out << (shown ? ", " : "") << shown + 1 << ": "
        << root.getChildAt(static_cast<int>(shown))->getValue();
  }
  endList(out, shown, moves);

  const std::vector<lineStep> line = lineOfPlay(root);
  out << "line of play: ";
  if (line.empty()) out << "none";
  for (shown = 0; shown < entriesShown(line.size()); ++shown) {
    out << (shown ? ", " : "") << line[shown].move << " (" << line[shown].value
        << ')';
  }
  endList(out, shown, line.size());

  out << "size:         " << size.positions
      << plural(size.positions, " position, ", " positions, ") << size.leaves
      << plural(size.leaves, " without children, height ",
                " without children, height ")
      << size.height << '\n';

  out << "alpha-beta:   value " << search.value << ", visits " << search.visited
      << " of " << size.positions
      << plural(size.positions, " position and ", " positions and ")
      << search.leavesVisited
      << " of " << size.leaves << " without children\n";

  // The leaves inside the pruned subtrees, the homework's answer, before
  // the pruned paths. Every position without children that the search did
  // not visit is in a pruned subtree.
  const std::uint64_t prunedLeafCount = size.leaves - search.leavesVisited;
  out << "pruned leaves: ";
  if (prunedLeafCount == 0) out << "none";
  for (shown = 0; shown < entriesShown(prunedLeafCount); ++shown) {
    out << (shown ? ", " : "") << sample.firstLeaves[shown];
  }
  endList(out, shown, prunedLeafCount);

  out << "pruned:       ";
  if (search.pruned == 0) out << "none";
  for (shown = 0; shown < entriesShown(search.pruned); ++shown) {
    out << (shown ? ", " : "") << sample.first[shown];
  }
  endList(out, shown, search.pruned);
  if (experiment != nullptr) writeSearchSection(root, *experiment, out);
}
