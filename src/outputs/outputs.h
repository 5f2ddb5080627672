// The outputs layer: every way an evaluated tree is written. Each writer is
// one searchTree visitor (search/search.h) or a walk of its own, streams
// what it writes in blocks, and takes the player who moved at the root:
//   - the root's value, or the analysis as JSON (json.h) or as a report
//     (explain.h);
//   - the tree as a drawing for a terminal (tree_drawing.h) or a Graphviz
//     graph (dot.h), with the search's labels and names on request;
//   - the search as it happens, as text (trace.h) or JSON Lines
//     (json_trace.h), and as a page that steps through it (html_page.h);
//   - the tree dump, for diagnosis (dump.h);
//   - the names of positions that --names gives (names.h), for a caller
//     that shows them in a form of its own.
// What to write is described by an outputRequest (request.h), which knows
// nothing of a command line. The layer reads no text: it takes trees that
// minmax has evaluated.
#ifndef TARVOK_OUTPUTS_OUTPUTS_H_
#define TARVOK_OUTPUTS_OUTPUTS_H_

#include <iosfwd>

#include "outputs/dot.h"
#include "outputs/dump.h"
#include "outputs/explain.h"
#include "outputs/html_page.h"
#include "outputs/json.h"
#include "outputs/json_trace.h"
#include "outputs/names.h"
#include "outputs/notation.h"
#include "outputs/request.h"
#include "outputs/search_figures.h"
#include "outputs/trace.h"
#include "outputs/tree_drawing.h"
#include "tree/tree.h"

// writeResult()
//
// Writes what `request` asks of the evaluated `root` to `out`: the value
// and a newline, or the JSON object, the report, the drawing, the graph,
// the trace of the search, as text or as JSON Lines, or the page, each as
// its writer's header says. A failed write shows in `out`'s state.
// REQUIRES: minmax has evaluated `root` with request.root.
void writeResult(const outputRequest& request, node& root, std::ostream& out);

#endif  // TARVOK_OUTPUTS_OUTPUTS_H_
