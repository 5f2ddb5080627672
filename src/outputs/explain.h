// The analysis of an evaluated tree as a short report for a person:
// --explain.
#ifndef TARVOK_OUTPUTS_EXPLAIN_H_
#define TARVOK_OUTPUTS_EXPLAIN_H_

#include <iosfwd>

#include "search/search.h"
#include "tree/tree.h"

// writeExplain()
//
// Writes a report of nine short lines to `out`: the value, the player who
// moves at the root (`rules.root`; the search follows the tie rule
// `rules.cut`), the best moves, every root move's value, the line of play,
// the size, and the alpha-beta figures with the leaves inside the pruned
// subtrees and the pruned paths:
//
//   value:        3
//   to move:      max, the maximizing player
//   best move:    1
//   move values:  1: 3, 2: 2, 3: 2
//   line of play: 1 (3), 1 (3)
//   size:         13 positions, 9 without children, height 2
//   alpha-beta:   value 3, visits 11 of 13 positions and 7 of 9 without children
//   pruned leaves: 4, 6
//   pruned:       2.2, 2.3
//
// A list of at most seven entries is shown whole; a longer one shows its
// first five and "and N more", so the report stays short for any tree. A
// count of one takes the singular: "1 position", "best move:", "move
// value:". The pruned leaves, the key of an exercise, are the values of
// the positions without children inside the pruned subtrees, in written
// order ("none" when nothing is pruned). With `names`, each pruned path is
// followed by the position's name (see names.h), "pruned:       2.2 I,
// 2.3 J". REQUIRES:
// minmax has evaluated `root` with `rules.root`. With `figures`, the
// report goes on with the lines of searchFiguresReport (search_figures.h)
// for the algorithm of `figures`; the search follows `rules.order`.
void writeExplain(node& root, std::ostream& out,
                  searchRules rules = {}, bool names = false,
                  const algorithmRules* figures = nullptr);

#endif  // TARVOK_OUTPUTS_EXPLAIN_H_
