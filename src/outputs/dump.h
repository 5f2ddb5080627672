// The tree dump, for diagnosis: every position of a subtree with its value
// and level, as text on standard output. Nothing in a run writes it.
#ifndef TARVOK_OUTPUTS_DUMP_H_
#define TARVOK_OUTPUTS_DUMP_H_

#include "tree/tree.h"

// printTree()
//
// Writes `n` and everything below it to std::cout, depth first in list
// order, for diagnosis. Each position is its value, a space, its level and a
// space; a position with children is followed by "\n|\n", then its
// children, then a line end and a flush. A childless position writes no line
// end and does not flush. The caller's tree is never changed (it arrives by
// value); beyond that copy the walk copies nothing, so its cost is linear in
// the size of the subtree.
void printTree(node n);

#endif  // TARVOK_OUTPUTS_DUMP_H_
