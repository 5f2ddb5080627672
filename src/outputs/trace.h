// The alpha-beta search as it happens, for a person: one line for each
// event of searchTree (see search/alpha_beta.h), indented by level, with the window
// at every position and what each value backed up proves.
#ifndef TARVOK_OUTPUTS_TRACE_H_
#define TARVOK_OUTPUTS_TRACE_H_

#include <iosfwd>

#include "outputs/request.h"
#include "search/search.h"
#include "tree/tree.h"

// writeTrace()
//
// Writes to `out` one line for each event of the search over `root`, in
// the order the search makes them, indented by two spaces a level below
// the root. For "((3,12,8),(2,4,6),(14,5,2))", the root and its second
// move:
//
//   enter root: max [-inf, +inf]
//     ...
//     enter 2: min [3, +inf]
//       enter 2.1: leaf [3, +inf]
//       leave 2.1: 2 [3, +inf]
//     cut 2: 2 ≤ alpha 3, skips 2.2, 2.3
//     leave 2: ≤ 2 [3, +inf]
//     ...
//   leave root: 3 [3, +inf]
//
//   - enter: a position the search visits, by its path (its moves from the
//     root, numbered from 1, joined by "."; "root" for the root), its
//     player ("max", "min", or "leaf" for a position without children),
//     and the window [alpha, beta] it is searched with;
//   - cut: a position that stops with children left, its value, the bound
//     that stopped it ("≥ beta B" for a maximizing one, "≤ alpha A" for a
//     minimizing one), and the paths of the children it skips;
//   - leave: the value backed up, "V" when exact, "≤ V" when the minimax
//     value is at most V, "≥ V" when at least V, and the window left with.
// A window end equal to a start value is written "-inf" for -2147483648
// and "+inf" for 2147483647; values are always numbers.
//
// A line more than drawnLevels (see request.h) levels down starts again at
// the margin after "[N] ", as the drawing's do. `depth` leaves out the
// events of positions more than that many levels below the root; a
// negative one (noDepthLimit) leaves out none. `ascii` writes "<=" and
// ">=" for "≤" and "≥". `names` writes each position's name (see names.h)
// after its path: "enter 2 C: min [3, +inf]", "skips 2.2 F, 2.3 G".
//
// Streamed in blocks: time is linear in the positions visited and the
// bytes written; memory is one path, and with `names` two numbers a level
// (in another order than as written, two words for each position with
// children: names are those of the tree as written).
// A failed write shows in `out`'s state. REQUIRES: minmax has evaluated
// `root` with `rules.root` moving at the root under the tie rule `rules.cut`.
//
// With `algorithm`, other than alphabeta, the search traced is that
// algorithm's (search/algorithms.h), with the same events, a line
// "pass N: [ALPHA, BETA]" at the start of each MTD pass, and ", re-search"
// at the end of the enter line of a child PVS searches again. Every search
// takes the children in `rules.order`; a cut lists the moves it skips, as
// written, in that order.
void writeTrace(node& root, std::ostream& out, int depth, bool ascii,
                bool names, searchRules rules = {},
                const algorithmRules* algorithm = nullptr);

#endif  // TARVOK_OUTPUTS_TRACE_H_
