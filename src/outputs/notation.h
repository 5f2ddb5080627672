// The tree written back in the plain notation (--notation): writeNotation.
#ifndef TARVOK_OUTPUTS_NOTATION_H_
#define TARVOK_OUTPUTS_NOTATION_H_

#include <iosfwd>

#include "search/search.h"
#include "tree/tree.h"

// writeNotation()
//
// Writes the tree at `root` to `out` in the plain notation, without white
// space, and a newline: the root's group "(...)", each position with
// children a group of them joined by ",", each leaf its value, and each
// position without children that holds its level's start value (an empty
// group, as the reader makes one) "()". Children come in the order of
// `rules.order` (orderChildren, search/ordering.h, with the player of
// `rules.root`); as written, the text read back gives the same tree, so
// this is the canonical form of any text that reads into it. Without
// recursion; memory is one entry a level and the order of each open level.
// REQUIRES: minmax has evaluated `root` (for best and worst).
void writeNotation(node& root, std::ostream& out, searchRules rules = {});

#endif  // TARVOK_OUTPUTS_NOTATION_H_
