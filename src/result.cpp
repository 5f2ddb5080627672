/*
 * Evaluates one tree text and writes it in the requested form: evaluateAndWrite builds the tree,
 * then writeResult picks a single writer by `line.output` and passes on the options that writer
 * takes.
 */
#include "result.h"

#include <ostream>

#include "drawing.h"
#include "graph.h"
#include "json_trace.h"
#include "page.h"
#include "report.h"
#include "trace.h"

void writeResult(const commandLine& line, node& root, std::ostream& out) {
  // There is no default case, so an output value not listed here writes nothing; a new format
  // needs its own case.
  switch (line.output) {
    case outputFormat::value:
      out << root.getValue() << '\n';
      break;
    case outputFormat::json:
      writeJson(root, out, line.root);
      break;
    case outputFormat::explain:
      writeExplain(root, out, line.root, line.names);
      break;
    case outputFormat::drawing:
      drawTree(root, out, line.depth, line.ascii, {line.search, line.names},
               line.root);
      break;
    case outputFormat::graph:
      writeDot(root, out, line.depth, {line.search, line.names}, line.root);
      break;
    case outputFormat::trace:
      writeTrace(root, out, line.depth, line.ascii, line.names, line.root);
      break;
    case outputFormat::jsonTrace:
      writeJsonTrace(root, out, line.depth, line.root);
      break;
    case outputFormat::page:
      writePage(root, out, line.depth, line.names, line.root);
      break;
  }
}

node evaluateAndWrite(std::string_view text, const readingRules& rules,
                      const commandLine& line, std::ostream& out) {
  node root = evaluateText(text, rules);
  // The tree goes in by non-const reference, so the caller gets it back as the writer left it.
  writeResult(line, root, out);
  return root;
}
