#include "result.h"

#include <ostream>

#include "drawing.h"
#include "graph.h"
#include "report.h"

void writeResult(const commandLine& line, node& root, std::ostream& out) {
  switch (line.output) {
    case outputFormat::value:
      out << root.getValue() << '\n';
      break;
    case outputFormat::json:
      writeJson(root, out, line.root);
      break;
    case outputFormat::explain:
      writeExplain(root, out, line.root);
      break;
    case outputFormat::drawing:
      drawTree(root, out, line.depth, line.ascii, line.root);
      break;
    case outputFormat::graph:
      writeDot(root, out, line.depth, line.root);
      break;
  }
}

node evaluateAndWrite(std::string_view text, const readingRules& rules,
                      const commandLine& line, std::ostream& out) {
  node root = evaluateText(text, rules);
  writeResult(line, root, out);
  return root;
}
