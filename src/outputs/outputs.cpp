// What a request asks to be written: writeResult, declared in outputs.h.
#include "outputs/outputs.h"

#include <ostream>

void writeResult(const outputRequest& request, node& root,
                 std::ostream& out) {
  // Every form but the bare value is written with these same rules, so the outputs of one request
  // agree on tie rule, order and seed. Order and seed are set before `experiment` is built from
  // the rules.
  searchRules rules{request.root, request.cut};
  rules.order = request.order;
  rules.seed = request.seed;
  // The figures of the algorithm asked for, for --json and --explain.
  const algorithmRules experiment{rules, request.algorithm, request.guess};
  // Null stands for no figures asked for. `experiment` lives until the function returns, so the
  // pointer holds for the whole of a writer's call.
  const algorithmRules* figures = request.figures ? &experiment : nullptr;
  switch (request.form) {
    case outputFormat::value:
      out << root.getValue() << '\n';
      break;
    case outputFormat::json:
      writeJson(root, out, rules, request.recordKeys, request.labels.names,
                figures);
      break;
    case outputFormat::explain:
      writeExplain(root, out, rules, request.labels.names, figures);
      break;
    case outputFormat::tree:
      drawTree(root, out, request.depth, request.ascii, request.labels,
               rules);
      break;
    case outputFormat::dot:
      writeDot(root, out, request.depth, request.labels, rules);
      break;
    case outputFormat::trace:
      // Both traces take `experiment` whether or not `figures` is set, because the algorithm
      // decides which search they show, not just which numbers are added.
      writeTrace(root, out, request.depth, request.ascii,
                 request.labels.names, rules, &experiment);
      break;
    case outputFormat::jsonTrace:
      writeJsonTrace(root, out, request.depth, rules, request.recordKeys,
                     request.labels.names, &experiment);
      break;
    case outputFormat::notation:
      writeNotation(root, out, rules);
      break;
    case outputFormat::html:
      writePage(root, out, request.depth, request.labels.names, rules,
                request.practice);
      break;
  }
}
