// The fixed-depth search algorithms over an evaluated tree, and what each
// does, counted: minimax, alpha-beta (searchTree's own rules), principal-
// variation search, MTD(f) with a memory of bounds, and SSS* as MTD from
// above every value. Each takes the children in the order of its rules
// (search/ordering.h) and gives the root's minimax value. The entry point
// is runAlgorithm; an observer, when given, is told each step.
#ifndef TARVOK_SEARCH_ALGORITHMS_H_
#define TARVOK_SEARCH_ALGORITHMS_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "search/alpha_beta.h"
#include "tree/tree.h"

enum class searchAlgorithm : unsigned char { minimax, alphabeta, pvs, mtdf, sss };

// The names the command line and the outputs use: "minimax", "alphabeta",
// "pvs", "mtdf", "sss"; and "as-written", "best", "worst", "shuffle".
std::string_view algorithmName(searchAlgorithm algorithm);
std::optional<searchAlgorithm> algorithmNamed(std::string_view name);
std::string_view orderName(moveOrder order);
std::optional<moveOrder> orderNamed(std::string_view name);

// What one level of the tree saw: positions visited there (with repeats)
// and the cuts made there.
struct depthFigures {
  std::uint64_t visited = 0;
  std::uint64_t cuts = 0;
};

// What one run of an algorithm did.
struct algorithmFigures {
  searchAlgorithm algorithm = searchAlgorithm::alphabeta;
  moveOrder order = moveOrder::asWritten;
  int value = 0;
  // Positions entered, the root included, each time it is entered (a
  // re-search or a later pass enters them again), and how many different.
  std::uint64_t visited = 0;
  std::uint64_t distinctVisited = 0;
  // Leaves evaluated, with repeats, and how many different. A visit of a
  // leaf that MTD's memory answers evaluates nothing.
  std::uint64_t leavesVisited = 0;
  std::uint64_t distinctLeavesVisited = 0;
  std::uint64_t passes = 1;      // null-window passes of MTD; 1 for the rest
  std::uint64_t researches = 0;  // PVS's second searches of a child
  // Positions that stopped with children left, and those of them that
  // stopped after the first child they took.
  std::uint64_t cuts = 0;
  std::uint64_t firstChildCuts = 0;
  // distinctLeavesVisited to the power 1 / height; 1 for a tree of height 0.
  double effectiveBranching = 1;
  int height = 0;
  // From the root down, one entry a level of the tree (height + 1 of them).
  std::vector<depthFigures> depths;
  // The positions with children in the memory of pvs, mtdf and sss, and
  // the bytes of its table.
  std::uint64_t memoryEntries = 0;
  std::uint64_t memoryBytes = 0;
};

// What one algorithm run is asked to do: the rules (who moves at the root,
// the tie rule, which applies to alphabeta alone, the others cutting by
// cutRule::equal; the order and its seed), and MTD(f)'s first guess.
struct algorithmRules {
  searchRules rules;
  searchAlgorithm algorithm = searchAlgorithm::alphabeta;
  int guess = 0;
};

// Told each step of a run, as a windowed searchTree visitor is (see
// alpha_beta.h), plus the start of each MTD pass with its null window and
// a mark on the entry of a child PVS searches again. Windows are shown
// within the 32-bit range: MTD's first window from above every value,
// (2147483647, 2147483648), is shown as [2147483647, 2147483647]. Does
// nothing by default.
class searchObserver {
 public:
  virtual ~searchObserver() = default;
  virtual void pass(std::uint64_t number, searchWindow window);
  virtual void enter(const searchStep& step, searchPlayer player,
                     searchWindow window, bool research);
  virtual void cut(const searchStep& step, const searchCut& cut);
  virtual void skip(const searchStep& step);
  virtual void leave(const searchStep& step, const searchOutcome& outcome);
};

// runAlgorithm()
//
// Runs `rules.algorithm` over the tree at `root`, which minmax has
// evaluated, and returns what it did; `value` is the root's minimax value.
//   minimax    visits every position, cuts nothing.
//   alphabeta  searchTree's search, under rules.rules.cut: visits and cuts
//              exactly what it does.
//   pvs        fail-soft principal-variation search: each inner position's
//              first child with its window, each later one first with the
//              null window at the bound its mover must beat, (alpha,
//              alpha + 1) or (beta - 1, beta), and again with the window
//              narrowed to the probe's value when that value falls strictly
//              inside the window and the child has children.
//   mtdf       null-window alpha-beta passes with a memory of the bounds
//              proved for every position visited, from rules.guess, until
//              the bounds of the root meet. Leaves are evaluated once.
//   sss        mtdf from above every value, which evaluates the leaves of
//              Stockman's SSS*.
// Walks without recursion, as searchTree does: a tree nested maxDepth deep
// needs no more of the thread's stack than a small one, and the walk's
// frames, one an open level, are on the heap. The
// memory of pvs (how many children of each position it has taken) and of
// mtdf and sss (that and the bounds) is 24 bytes a slot, at most two slots
// for each position with two children or more visited; leaves, and
// positions with one child, which are worth their child, take none.
algorithmFigures runAlgorithm(node& root, const algorithmRules& rules,
                              searchObserver* observer = nullptr);

#endif  // TARVOK_SEARCH_ALGORITHMS_H_
