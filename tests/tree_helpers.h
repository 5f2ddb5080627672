// Helpers shared by the tests: the driver's way of reading a whole tree
// text, a one-line picture of every value in a tree, and the program's
// usage as the tests expect it.
#ifndef TARVOK_TESTS_TREE_HELPERS_H_
#define TARVOK_TESTS_TREE_HELPERS_H_

#include <climits>
#include <string>
#include <string_view>

#include "node.h"
#include "tarvok.h"

// Every value in the tree, pre-order: "3[3[3 5] 2[2 9]]".
inline std::string values(node* n) {
  std::string out = std::to_string(n->getValue());
  const int count = static_cast<int>(n->getChildCount());
  if (count == 0) return out;
  out += '[';
  for (int i = 0; i < count; ++i) {
    if (i != 0) out += ' ';
    out += values(n->getChildAt(i));
  }
  return out + ']';
}

inline node emptyRoot() {
  node root;
  root.setLevel(0);
  root.setValue(INT_MIN);
  return root;
}

// The driver's parse: the first byte dropped, the rest read at level 1.
inline node parseWhole(std::string_view text) {
  return makeTree(text.substr(1), emptyRoot(), 1).first;
}

inline int evaluate(std::string_view text) {
  node root = parseWhole(text);
  minmax(&root);
  return root.getValue();
}

inline std::string nested(int depth, std::string_view inside) {
  return std::string(static_cast<std::size_t>(depth), '(') +
         std::string(inside) +
         std::string(static_cast<std::size_t>(depth), ')');
}

inline const std::string usageText =
    "usage: tarvok      read a tree from standard input\n"
    "       tarvok -f  read the tree from tarvok_data.txt\n";

// What -h and --help write: the usage and the options.
inline const std::string helpText =
    usageText +
    "\n"
    "       tarvok [OPTION]... [-f | FILE | -]\n"
    "  FILE             read the tree from FILE; - from all of standard input\n"
    "  --json           the analysis as one JSON object\n"
    "  --explain        a short report of the analysis\n"
    "  --tree[=DEPTH]   a drawing of the evaluated tree, to DEPTH levels\n"
    "  --dot[=DEPTH]    the evaluated tree as a Graphviz graph\n"
    "  --trace[=DEPTH]  the alpha-beta search, a line an event; with --json,\n"
    "                   as JSON Lines\n"
    "  --html[=DEPTH]   a web page that steps through the search; without\n"
    "                   DEPTH, a large tree folded to fit 5000 drawn positions\n"
    "  --ascii          with --tree or --trace, in ASCII characters\n"
    "  --search         with --tree or --dot, what the search knows\n"
    "  --names          with --explain, --tree, --dot, --html or --trace,\n"
    "                   positions named A, B, ... in breadth-first order\n"
    "  --strict         reject a tree text that is not plainly written\n"
    "  -h, --help       this help\n"
    "  --version        the name and version\n"
    "The manual page, tarvok(1), says more.\n";

// What a first argument that selects no mode writes on standard error;
// `shown` is the argument as the message quotes it.
inline std::string unknownArgument(std::string_view shown) {
  return "tarvok: unknown argument '" + std::string(shown) + "'\n" + usageText;
}

#endif  // TARVOK_TESTS_TREE_HELPERS_H_
