// The evaluated tree as a Graphviz graph, for `dot` to draw as SVG, PNG or
// PDF: what each position does and is worth, the line of play, and the
// subtrees an alpha-beta search prunes.
#ifndef TARVOK_OUTPUTS_DOT_H_
#define TARVOK_OUTPUTS_DOT_H_

#include <iosfwd>
#include <string_view>

#include "outputs/request.h"
#include "search/search.h"
#include "tree/tree.h"

// writeDot()
//
// Writes the tree at `root` to `out` as one DOT digraph, laid out top-down
// with children in list order, one statement a line:
//
//   digraph tarvok {
//     rankdir=TB;
//     ordering=out;
//     0 [shape=triangle, label="3"];
//     1 [shape=invtriangle, label="3"];
//     0 -> 1 [style=bold];
//     2 [shape=box, label="3"];
//     1 -> 2 [style=bold];
//     ...
//     7 [shape=box, label="4", color=grey, fontcolor=grey];
//     5 -> 7 [style=dashed, color=grey];
//     ...
//   }
//
// A position with children is a `triangle` on a level that maximizes, an
// `invtriangle` on one that minimizes, `rules.root` moving at the root under the tie rule `rules.cut`
// (tree/levels.h; by default the even levels maximize); a position without children
// (a leaf or an empty group) is a `box`. Each is labelled with its minimax
// value, and each but the root is followed by the edge into it. A node's
// identifier is its position in the tree in depth-first order, the root's
// 0, whatever is drawn. The edges along the line of play (see lineOfPlay
// in search/figures.h) have style=bold. The subtrees that searchTree skips are
// drawn whole, their nodes and the edges into them grey, the edges
// style=dashed.
//
// `depth` draws the positions at most that many levels below the root; a
// negative one (noDepthLimit) draws all. Below a drawn position with
// children on the last drawn level, one node of shape `plaintext`,
// labelled "N positions", stands for the N positions under it and takes
// the identifier of the first of them; its edge is bold when the line of
// play runs on into them, and grey and dashed when they were pruned.
//
// With `labels.search`, a visited position is labelled with what the
// search backed up in place of its minimax value, "5", "≤ 2" or "≥ 6",
// and one with children then, on a second line, the window it left with:
// label="≤ 2\n[3, +inf]" (see search_text.h); the nodes of pruned
// subtrees have empty labels. With `labels.names`, every label but those
// of the "N positions" nodes begins with the position's name (see
// names.h), followed by ": " and the rest if any: label="A: 3",
// label="F".
//
// Streamed in blocks; a failed write shows in `out`'s state. Time is
// linear in the tree, memory is a few bytes a level, and with
// `labels.search` 16 bytes for each drawn position with children (the
// search runs once more first, to label them). REQUIRES: minmax has
// evaluated `root`.
void writeDot(node& root, std::ostream& out, int depth,
              pictureLabels labels = {}, searchRules rules = {});

// writeDotComment()
//
// Writes "// " and `text` to `out` as one line of a DOT file, control
// characters (a line end among them) shown as \xHH so that the comment
// stays one line: what stands before each graph of a batch.
void writeDotComment(std::ostream& out, std::string_view text);

// writeErrorDot()
//
// Writes a graph of one node labelled "error", which stands for a tree
// that failed in a stream of graphs, so that the stream still renders:
//
//   digraph tarvok {
//     0 [shape=plaintext, label="error"];
//   }
void writeErrorDot(std::ostream& out);

#endif  // TARVOK_OUTPUTS_DOT_H_
