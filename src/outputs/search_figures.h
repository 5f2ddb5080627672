// The figures of one run of a search algorithm (search/algorithms.h) as
// --json's "search" object and as --explain's closing lines:
// searchFiguresJson and searchFiguresReport.
#ifndef TARVOK_OUTPUTS_SEARCH_FIGURES_H_
#define TARVOK_OUTPUTS_SEARCH_FIGURES_H_

#include <string>

#include "search/search.h"

// searchFiguresJson()
//
// One JSON object, without a line end: {"algorithm": NAME, "order": RULE,
// "value", "visited", "distinct_visited", "leaves_visited",
// "distinct_leaves_visited", "passes", "researches", "cuts",
// "first_child_cuts": numbers, "effective_branching": a number with six
// significant digits, "depths": [{"visited": N, "cuts": N}, ...] from the
// root down}.
std::string searchFiguresJson(const algorithmFigures& figures);

// searchFiguresReport()
//
// The same figures as lines of --explain, each ending in a newline:
//   search:       NAME, children RULE
//   visited:      V positions (D distinct), L leaves evaluated (M distinct)
//   passes:       P, re-searches R
//   cuts:         C, F of them at a first child
//   by depth:     0: V/C, 1: V/C, ... (visited/cuts; the first 16 levels,
//                 then "and N more")
//   branching:    B, effective (M to the power 1/height)
std::string searchFiguresReport(const algorithmFigures& figures);

#endif  // TARVOK_OUTPUTS_SEARCH_FIGURES_H_
