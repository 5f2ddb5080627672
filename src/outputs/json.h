// The analysis of an evaluated tree as one JSON object for programs:
// --json.
#ifndef TARVOK_OUTPUTS_JSON_H_
#define TARVOK_OUTPUTS_JSON_H_

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "search/search.h"
#include "tree/tree.h"

// writeJson()
//
// Writes one JSON object and a newline to `out`, with these keys in this
// order (the figures of the example "((3,12,8),(2,4,6),(14,5,2))"):
//
//   {"value": 3, "best_moves": [1], "move_values": [3, 2, 2],
//    "line": [{"move": 1, "value": 3}, {"move": 1, "value": 3}],
//    "positions": 13, "leaves": 9, "height": 2,
//    "alpha_beta": {"value": 3, "visited": 11, "leaves_visited": 7,
//                   "pruned": [[2, 2], [2, 3]], "pruned_leaves": [4, 6]}}
//
// on one line, each ", " and ": " as shown. "pruned_leaves", the key of an
// exercise, holds the values of the positions without children inside the
// pruned subtrees in written order (an empty group gives the start value
// it holds). With `names`, a last key "names" maps each position's path,
// its moves joined by "." and "" for the root, to its name (names.h), in
// written order:
//   ..., "pruned_leaves": [4, 6]}, "names": {"": "A", "1": "B", ...}}
// See search/figures.h for
// what each figure means; the search is made with `rules.root` moving at
// the root, which minmax must have been given too, under the tie rule
// `rules.cut`. `recordKeys`, JSON members each followed by ", ", come
// first, just after the "{" (see outputRequest in request.h). Streamed:
// memory beyond the tree is one path and the line of play (and with
// `names` two numbers a level); the pruned leaves take a second search.
// With `figures`, a key "search" follows "alpha_beta" (before "names"):
// what the algorithm of `figures` did, as searchFiguresJson writes it
// (search_figures.h). The search, "alpha_beta" included, takes the
// children in `rules.order`; its paths name positions as written.
// REQUIRES: minmax has evaluated `root`.
void writeJson(node& root, std::ostream& out, searchRules rules = {},
               std::string_view recordKeys = {}, bool names = false,
               const algorithmRules* figures = nullptr);

// writeErrorJson()
//
// Writes the JSON object that stands for a tree that failed, and a
// newline: `recordKeys` as writeJson writes them, then "error": {"message":
// MESSAGE, "line": LINE, "column": COLUMN}, "line" and "column" only where
// given.
void writeErrorJson(std::ostream& out, std::string_view recordKeys,
                    std::string_view message,
                    std::optional<std::size_t> line,
                    std::optional<std::size_t> column);

// appendJsonString()
//
// Appends `text` to `out` as a JSON string, quotes included: quote,
// backslash and control characters escaped, a byte that does not belong
// to well-formed UTF-8 as U+FFFD.
void appendJsonString(std::string& out, std::string_view text);

#endif  // TARVOK_OUTPUTS_JSON_H_
