// What a run writes of one tree, shared by the run of one tree and the
// batch: the tree read and evaluated as reading.h says, then written in the
// form the command line asks for.
#ifndef TARVOK_RESULT_H_
#define TARVOK_RESULT_H_

#include <iosfwd>
#include <string_view>

#include "cli.h"
#include "node.h"
#include "reading.h"

// writeResult()
//
// Writes what `line` asks of the evaluated `root` to `out`: the value and
// a newline, or the JSON object, the report, the drawing, the graph, the
// trace of the search, as text or as JSON Lines, or the page.
// A failed write shows in `out`'s state.
void writeResult(const commandLine& line, node& root, std::ostream& out);

// evaluateAndWrite()
//
// evaluateText(text, rules), then writeResult to `out`. Returns the
// evaluated tree, for the caller to free or keep. Checks nothing: a strict
// reading's check comes first, where the caller reports it. Throws what
// evaluateText throws (a leaf out of range, nesting too deep,
// std::bad_alloc), before anything is written.
node evaluateAndWrite(std::string_view text, const readingRules& rules,
                      const commandLine& line, std::ostream& out);

#endif  // TARVOK_RESULT_H_
