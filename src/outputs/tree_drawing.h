// The evaluated tree drawn for a person at a terminal: one position a line,
// in the manner of tree(1), with what each position does and is worth, the
// line of play, and what an alpha-beta search prunes.
#ifndef TARVOK_OUTPUTS_TREE_DRAWING_H_
#define TARVOK_OUTPUTS_TREE_DRAWING_H_

#include <iosfwd>

#include "outputs/request.h"
#include "search/search.h"
#include "tree/tree.h"

// drawTree()
//
// Draws the tree at `root` on `out`, the lines in text order:
//
//   max 3 *
//   ├── min 3 *
//   │   ├── leaf 3 *
//   │   ├── leaf 12
//   │   └── leaf 8
//   ├── min 2
//   │   ├── leaf 2
//   │   ├── pruned, 1 position
//   │   └── pruned, 1 position
//   └── min 2
//       ├── leaf 14
//       ├── leaf 5
//       └── leaf 2
//
// for "((3,12,8),(2,4,6),(14,5,2))". A position with children is "max" on
// a level that maximizes and "min" on one that minimizes, `rules.root`
// moving at the root (tree/levels.h; by default "max" on the even levels); one
// without children (a leaf or an empty group) is "leaf". Each is followed
// by its minimax value. " *" ends every line on the line of play (see
// lineOfPlay in search/figures.h). The lines and what they hold are those of searchTree: a position it visits,
// then below it its children; a child it skips is one line, "pruned, N
// positions", N counting the skipped subtree, its root included.
//
// `depth` draws the positions at most that many levels below the root; a
// negative one (noDepthLimit) draws all. Below a drawn position with
// children on the last drawn level, one line "not drawn, N positions"
// stands for the N positions under it (with " *" when the line of play
// runs on into them). `ascii` draws with "|-- ", "`-- " and "|   "
// instead of "├── ", "└── " and "│   ".
//
// With `labels.search`, a position the search visits shows what the
// search backed up in place of its minimax value, "5", "≤ 2" or "≥ 6"
// ("<= 2" and ">= 6" with `ascii`; see putBounded in search_text.h), and
// one with children then the window it left with, "[3, +inf]":
// "min ≤ 2 [3, +inf]". With `labels.names`, each position's line and each
// pruned line begins with the position's name and a blank: "C leaf 3 *",
// "F pruned, 1 position".
//
// Output goes out in blocks; a failed write shows in `out`'s state. Time is
// linear in the tree, memory is a few bytes a level, and with
// `labels.search` 16 bytes for each drawn position with children (the
// search runs once more before the drawing, to label them). REQUIRES:
// minmax has evaluated `root` with `rules.root`.
void drawTree(node& root, std::ostream& out, int depth, bool ascii,
              pictureLabels labels = {}, searchRules rules = {});

#endif  // TARVOK_OUTPUTS_TREE_DRAWING_H_
