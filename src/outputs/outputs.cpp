// What a request asks to be written: writeResult, declared in outputs.h.
#include "outputs/outputs.h"

#include <ostream>

void writeResult(const outputRequest& request, node& root,
                 std::ostream& out) {
  switch (request.form) {
    case outputFormat::value:
      out << root.getValue() << '\n';
      break;
    case outputFormat::json:
      writeJson(root, out, request.root, request.recordKeys);
      break;
    case outputFormat::explain:
      writeExplain(root, out, request.root, request.labels.names);
      break;
    case outputFormat::tree:
      drawTree(root, out, request.depth, request.ascii, request.labels,
               request.root);
      break;
    case outputFormat::dot:
      writeDot(root, out, request.depth, request.labels, request.root);
      break;
    case outputFormat::trace:
      writeTrace(root, out, request.depth, request.ascii,
                 request.labels.names, request.root);
      break;
    case outputFormat::jsonTrace:
      writeJsonTrace(root, out, request.depth, request.root,
                     request.recordKeys);
      break;
    case outputFormat::html:
      writePage(root, out, request.depth, request.labels.names, request.root,
                request.practice);
      break;
  }
}
