// A one-line picture of the positions below a node, for the tests of the
// reader and of minmax, which compare trees read or evaluated with it.
#ifndef TARVOK_SUPPORT_TREE_SHAPE_H_
#define TARVOK_SUPPORT_TREE_SHAPE_H_

#include <climits>
#include <string>

#include "tree/tree.h"

// Positions below `n`: "[...]" for a position with children, else its value
// ("max"/"min" for the 32-bit extremes, which a childless inner position
// holds).
inline std::string shape(node n) {
  std::string out;
  for (node child : n.getChildren()) {
    if (!out.empty()) out += ' ';
    if (child.getChildCount() != 0) {
      out += "[" + shape(child) + "]";
    } else if (child.getValue() == INT_MAX) {
      out += "max";
    } else if (child.getValue() == INT_MIN) {
      out += "min";
    } else {
      out += std::to_string(child.getValue());
    }
  }
  return out;
}

#endif  // TARVOK_SUPPORT_TREE_SHAPE_H_
