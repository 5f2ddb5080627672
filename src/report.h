// The analysis of an evaluated tree, written out: as one JSON object for
// programs, or as a short report for a person.
#ifndef TARVOK_REPORT_H_
#define TARVOK_REPORT_H_

#include <iosfwd>

#include "node.h"

// writeJson()
//
// Writes one JSON object and a newline to `out`, with these keys in this
// order (the figures of the example "((3,12,8),(2,4,6),(14,5,2))"):
//
//   {"value": 3, "best_moves": [1], "move_values": [3, 2, 2],
//    "line": [{"move": 1, "value": 3}, {"move": 1, "value": 3}],
//    "positions": 13, "leaves": 9, "height": 2,
//    "alpha_beta": {"value": 3, "visited": 11, "leaves_visited": 7,
//                   "pruned": [[2, 2], [2, 3]]}}
//
// on one line, each ", " and ": " as shown. See analysis.h for what each
// figure means. Streamed: memory beyond the tree is one path and the line
// of play. REQUIRES: minmax has evaluated `root`.
void writeJson(node& root, std::ostream& out);

// writeExplain()
//
// Writes a report of seven short lines to `out`: the value, the best moves,
// every root move's value, the line of play, the size, and the alpha-beta
// figures with the pruned paths. Each list shows its first few entries and
// how many more there are, so the report stays short for any tree. With
// `names`, each pruned path is followed by the position's name (see
// names.h): "pruned:       2.2 F, 2.3 G".
// REQUIRES: minmax has evaluated `root`.
void writeExplain(node& root, std::ostream& out, bool names = false);

#endif  // TARVOK_REPORT_H_
