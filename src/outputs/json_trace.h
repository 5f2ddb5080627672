// The alpha-beta search as it happens, for programs: every event of
// searchTree (see search/alpha_beta.h) as one JSON object a line, JSON Lines.
#ifndef TARVOK_OUTPUTS_JSON_TRACE_H_
#define TARVOK_OUTPUTS_JSON_TRACE_H_

#include <iosfwd>
#include <string_view>

#include "outputs/request.h"
#include "search/search.h"
#include "tree/tree.h"

// writeJsonTrace()
//
// Writes to `out` one line for each event of the search over `root`, in
// the order the search makes them. For the second move of
// "((3,12,8),(2,4,6),(14,5,2))":
//
//   {"event": "enter", "path": [2], "player": "min", "alpha": 3,
//    "beta": 2147483647}
//   {"event": "enter", "path": [2, 1], "player": "leaf", "alpha": 3,
//    "beta": 2147483647}
//   {"event": "leave", "path": [2, 1], "value": 2, "bound": "exact",
//    "alpha": 3, "beta": 2147483647}
//   {"event": "cut", "path": [2], "value": 2, "alpha": 3,
//    "beta": 2147483647, "skipped": [[2, 2], [2, 3]]}
//   {"event": "leave", "path": [2], "value": 2, "bound": "upper",
//    "alpha": 3, "beta": 2147483647}
//
// each on one line, with these keys in this order, each ", " and ": " as
// shown:
//   - "enter": a position the search visits, its "player" "max", "min" or
//     "leaf" (no children), and the window it is searched with;
//   - "cut": a position that stops with children left: its value, the
//     window at the stop, and the paths of the children it skips;
//   - "leave": the value backed up, its "bound" ("exact", "lower": the
//     minimax value is at least it, "upper": at most it), and the window
//     the position leaves with.
// A path is the moves from the root, numbered from 1; the root's is [].
// Window ends and values are plain numbers, the start values
// -2147483648 and 2147483647 included.
//
// `depth` leaves out the events of positions more than that many levels
// below the root (a cut's skipped paths are written whole); a negative
// one (noDepthLimit) leaves out none. Streamed in blocks: time is linear
// in the positions visited and the bytes written, memory is one path. A
// failed write shows in `out`'s state. REQUIRES: minmax has evaluated
// `root` with `rules.root` moving at the root; the search follows the tie
// rule `rules.cut`. `recordKeys`, JSON members each followed by ", ", come
// first in every event, just after its "{" (see outputRequest in
// request.h). With `names`, every event ends with the name of its
// position (names.h), `"name": "B"}`.
//
// With `algorithm`, other than alphabeta, the events are that algorithm's
// (search/algorithms.h): the same, an event {"event": "pass", "number": N,
// "alpha": A, "beta": B} at the start of each MTD pass, and "research":
// true after "player" on the enter event of a child PVS searches again.
void writeJsonTrace(node& root, std::ostream& out, int depth,
                    searchRules rules = {}, std::string_view recordKeys = {},
                    bool names = false,
                    const algorithmRules* algorithm = nullptr);

#endif  // TARVOK_OUTPUTS_JSON_TRACE_H_
