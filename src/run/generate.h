// Random trees for exercises, --generate=N: their shape, drawn from a seed
// the same way on every machine, written in the plain notation one a line,
// and kept only when alpha-beta prunes enough of them.
#ifndef TARVOK_RUN_GENERATE_H_
#define TARVOK_RUN_GENERATE_H_

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "search/search.h"
#include "tree/tree.h"

// The most positions a generated tree may have, counted for the largest
// tree its shape allows: sum of fanoutHigh^d for d = 0 .. depthHigh.
constexpr std::uint64_t mostGeneratedPositions = 1000000;

// What the trees look like (--depth, --fanout, --values, --distinct).
struct treeShape {
  int depthLow = 3;  // every leaf at a depth from depthLow to depthHigh
  int depthHigh = 3;
  int fanoutLow = 2;  // every inner position has fanoutLow to fanoutHigh
  int fanoutHigh = 3;
  std::int64_t valueLow = 0;  // leaf values, both ends included
  std::int64_t valueHigh = 20;
  bool distinct = false;  // no two leaves of a tree alike
};

// What --generate writes: `count` trees drawn from `seed`, each leaving at
// least `minPruned` positions unvisited by a search under `rules`.
struct generateRequest {
  std::uint64_t count = 0;
  std::uint64_t seed = 1;
  treeShape shape;
  std::uint64_t minPruned = 0;
  searchRules rules;
};

// shapeProblem()
//
// Why trees of `shape` cannot be drawn, as a usage error's line without
// "tarvok: ", or nothing: a depth below 1 or deeper than maxDepth - 1 (a
// leaf at depth D sits in D groups), a fan-out below 1, a range whose low
// end is above its high end, a value outside -2147483647..2147483647, a
// largest tree of more than mostGeneratedPositions positions, or, with
// distinct, a largest tree with more leaves than the range has values.
std::optional<std::string> shapeProblem(const treeShape& shape);

// randomTreeText()
//
// One tree of `shape` drawn from `random`, in the plain notation ("(1,2)",
// no blanks). Drawn depth first in written order: an inner position first
// draws its number of children, between(fanoutLow, fanoutHigh); then each
// child at a depth below depthLow is inner, one at depthHigh a leaf, and
// one between draws below(2), 0 making it a leaf; a leaf draws its value,
// between(valueLow, valueHigh), drawing again while distinct and taken.
// The root is always inner. REQUIRES: shapeProblem(shape) is empty.
std::string randomTreeText(const treeShape& shape, seededRandom& random);

// The trees in a row that may fail --min-pruned before the run gives up.
constexpr int mostGenerateTries = 10000;

// generateTrees()
//
// Writes request.count trees to `out`, one a line, each drawn by
// randomTreeText from one seededRandom(request.seed) in turn; with
// minPruned, a tree whose search leaves fewer positions unvisited (every
// position inside a pruned subtree counts) is drawn again, and after
// mostGenerateTries in a row the run stops with a message on `err`.
// Returns 0, or 1 after that message or when `out` cannot be written.
// REQUIRES: shapeProblem(request.shape) is empty.
int generateTrees(const generateRequest& request, std::ostream& out,
                  std::ostream& err);

#endif  // TARVOK_RUN_GENERATE_H_
