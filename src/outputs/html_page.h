// The search as a web page: one self-contained HTML document that draws
// the tree and steps through the events of the alpha-beta search, for a
// teacher to show and a student to step back and forth over.
#ifndef TARVOK_OUTPUTS_HTML_PAGE_H_
#define TARVOK_OUTPUTS_HTML_PAGE_H_

#include <iosfwd>

#include "outputs/request.h"
#include "tree/tree.h"

// How many drawn positions, folded boxes included, a page shows at most
// when no depth is asked for: about what a screen can show legibly when
// zoomed, and what the page steps through at once without a visible delay.
constexpr int pageDrawnLimit = 5000;

// pageDepth()
//
// The depth limit writePage uses for the tree at `root` when none is asked
// for: the deepest level D whose drawing, the positions at most D levels
// below the root plus one folded box under each of those on level D that
// has children, holds at most `limit` elements; or noDepthLimit when the
// whole tree holds at most `limit` positions. Walks only the levels it
// may draw, and the one below, so its cost does not grow with the levels
// it folds. REQUIRES: `limit` is 2 or more.
int pageDepth(node& root, int limit);

// writePage()
//
// Writes to `out` one HTML document, with its style, script and data
// inline and nothing to fetch, that draws the tree at `root` as SVG and
// steps through the events of writeJsonTrace (json_trace.h) for the same
// depth: enter, cut and leave, with the windows, the values backed up and
// their bounds. The data is one JSON object in a
// <script type="application/json" id="tarvok-data"> element:
//
//   {"format": 1, "depth": D, "auto": A, "limit": L, "log": [...],
//    "result": {...}}
//
// with `"practice": true` after "limit" in a quiz, `"cut": "strict"` after
// it under the strict rule, and `"order": RULE` (search/algorithms.h's
// orderName) after those when the search takes the children in another
// order than as written.
//
// "depth" is the depth drawn (-1: all of it), "auto" whether the page chose
// it (`depth` was negative and the tree too large), "limit" pageDrawnLimit.
// "log" holds, in the order the search meets them, one entry for each
// drawn position, before any event about it, and one for each event:
//   [3, PARENT, KIND, VALUE]      a drawn position; its number is its
//                                 place among these entries, the root's 0;
//                                 PARENT is -1 for the root; KIND is 0 max,
//                                 1 min, 2 without children, 3 a folded box,
//                                 plus 4 on the line of play; VALUE is a
//                                 leaf's value or a box's count of
//                                 positions, else 0. With `names`, a fifth
//                                 element is its name (names.h);
//   [0, ID, ALPHA, BETA]          enter, with the window;
//   [1, ID, VALUE, ALPHA, BETA, FIRST, LAST]
//                                 cut: the value, the window, and the moves
//                                 FIRST to LAST skipped;
//   [2, ID, VALUE, BOUND, ALPHA, BETA]
//                                 leave: BOUND is 0 exact, 1 at most the
//                                 value, 2 at least.
// Under another order the log is in the order that search meets the
// positions, and the page draws each in its written place: each drawn
// position's entry but a box's ends with its move as written (0 for the
// root), [3, PARENT, KIND, VALUE, NAME, MOVE], and a cut's FIRST and LAST
// are an array of the moves skipped as written, in the order the search
// would have taken them, and the count of children, followed with `names`
// by an array of those moves' names' numbers: [1, ID, VALUE, ALPHA, BETA,
// [MOVES], CHILDREN, [NAMES]]. Names are those of the tree as written.
// A box stands for the positions below a drawn position with children on
// the last drawn level, and follows that position's leave event (or, in a
// pruned subtree, the position itself). Pruned subtrees are drawn to the
// same depth. "result" holds the figures of --explain: "value",
// "best_moves" (the first five) and "best_count", "line" ([move, value]
// pairs), "positions", "leaves", "height", "visited", "leaves_visited" and
// "pruned".
//
// `depth` draws the positions at most that many levels below the root; a
// negative one (noDepthLimit) lets pageDepth choose. `names` names the
// drawn positions. Streamed in blocks: time is linear in the tree, the size
// linear in what is drawn, memory a few words a level (with `names`, a
// walk over the whole tree first, and under another order two words for
// each position with children). A failed write shows in `out`'s state.
// `rules.root` moves at the root, and the search cuts by `rules.cut` ("cut":
// "strict" in the data under the strict rule). With `practice`, "practice" in the data
// is true and the page is a quiz that asks for what the search finds and
// grades the answers (doc/tarvok.1). REQUIRES: minmax has evaluated `root`
// with `rules.root`.
void writePage(node& root, std::ostream& out, int depth, bool names,
               searchRules rules = {}, bool practice = false);

#endif  // TARVOK_OUTPUTS_HTML_PAGE_H_
