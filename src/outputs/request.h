// What to write of an evaluated tree: the form, and what the form is asked
// to show. The words every writer of the outputs layer shares, and the
// description writeResult (outputs.h) takes; nothing here knows of a
// command line.
#ifndef TARVOK_OUTPUTS_REQUEST_H_
#define TARVOK_OUTPUTS_REQUEST_H_

#include <cstdint>
#include <string_view>

#include "search/search.h"
#include "tree/tree.h"

// The forms an evaluated tree is written in.
enum class outputFormat {
  value,      // the root's value and a newline
  json,       // the analysis as one JSON object (json.h)
  explain,    // a short report (explain.h)
  tree,       // a drawing for a terminal (tree_drawing.h)
  dot,        // a Graphviz graph (dot.h)
  trace,      // the search as it happens, as text (trace.h)
  jsonTrace,  // the search as it happens, as JSON Lines (json_trace.h)
  html,       // a page that steps through the search (html_page.h)
  notation    // the tree in the plain notation (notation.h)
};

// A depth limit that limits nothing.
constexpr int noDepthLimit = -1;

// How many levels of indentation a line of a drawing or a trace shows at
// most. A deeper line starts again at the left margin, after "[N] ", N
// being the levels left out (a multiple of this): a line's length stays
// bounded at any depth, so that the output grows linearly with the tree.
constexpr int drawnLevels = 16;

// What a picture labels its positions with beyond what they do: with
// `search`, what the search knows in place of the minimax values; with
// `names`, each position's name (see names.h). With `blank`, the picture
// is a question: every position drawn, the leaves with their values, the
// others with none, and no mark of the search (not with `search`).
struct pictureLabels {
  bool search = false;
  bool names = false;
  bool blank = false;
};

// outputRequest
//
// What writeResult writes: the form, and what it shows. `depth` limits the
// levels drawn or traced below the root (noDepthLimit: all; the page
// chooses its own); `ascii` draws and traces in ASCII characters;
// `labels` are the pictures' labels, `labels.names` also names positions
// in the report and the trace; `root` is the player who moved at the root
// when the tree was evaluated; `cut` is the search's tie rule; `practice`
// makes the page a quiz (--practice). `recordKeys`, when not empty, are JSON
// members ("\"file\": \"a\", ") written first in every JSON object, just
// after its "{", so that each object of a batch says where its tree came
// from.
struct outputRequest {
  outputFormat form = outputFormat::value;
  int depth = noDepthLimit;
  bool ascii = false;
  pictureLabels labels;
  player root = player::max;
  bool practice = false;  // the page of --html asks instead of showing
  std::string_view recordKeys;
  cutRule cut = cutRule::equal;
  // The search asked for: with `figures`, --json and --explain add the
  // figures of `algorithm` run in `order` (search/algorithms.h), and every
  // output searches in `order`, a shuffle from `seed`.
  bool figures = false;
  searchAlgorithm algorithm = searchAlgorithm::alphabeta;
  moveOrder order = moveOrder::asWritten;
  std::uint64_t seed = 1;
  int guess = 0;
};

#endif  // TARVOK_OUTPUTS_REQUEST_H_
