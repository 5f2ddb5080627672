// The labels of --search: what the search backs up at each position with
// children it visits, in the order a picture meets them, worked out by
// hand for both players at the root and at each depth limit.
#include "search/search.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

constexpr const char* example = "((3,12,8),(2,4,6),(14,5,2))";

std::string end(int v) {
  if (v == INT_MIN) return "-inf";
  if (v == INT_MAX) return "+inf";
  return std::to_string(v);
}

// "3 [3,+inf]", "<= 2 [3,+inf]", ">= 14 [-inf,6]", one a label.
std::string labelsOf(const searchLabels& labels) {
  std::string out;
  for (const searchLabel& label : labels) {
    if (!out.empty()) out += "; ";
    if (label.bound == searchBound::upper) out += "<= ";
    if (label.bound == searchBound::lower) out += ">= ";
    out += std::to_string(label.value) + " [" + end(label.window.alpha) +
           "," + end(label.window.beta) + "]";
  }
  return out;
}

TEST(searchLabelsOf, LabelsEachVisitedPositionWithChildrenInTextOrder) {
  struct Case {
    int line;
    const char* text;
    player root;
    int depth;
    const char* labels;
  };
  const Case cases[] = {
      // The root, then its three children; 2 stops at 2 and knows only
      // that it is at most 2.
      {__LINE__, example, player::max, -1,
       "3 [3,+inf]; 3 [-inf,3]; <= 2 [3,+inf]; 2 [3,5]"},
      {__LINE__, example, player::max, 1,
       "3 [3,+inf]; 3 [-inf,3]; <= 2 [3,+inf]; 2 [3,5]"},
      {__LINE__, example, player::max, 0, "3 [3,+inf]"},
      // With the root minimizing, 3 stops at 14 and is at least 14.
      {__LINE__, example, player::min, -1,
       "6 [-inf,6]; 12 [12,+inf]; 6 [6,12]; >= 14 [-inf,6]"},
      // Positions without children take no label; a pruned one is not
      // visited.
      {__LINE__, "(5,((1),(2,3)))", player::max, -1,
       "5 [5,+inf]; <= 1 [5,+inf]; 1 [5,+inf]"},
      {__LINE__, "(5,((1),(2,3)))", player::max, 1,
       "5 [5,+inf]; <= 1 [5,+inf]"},
      {__LINE__, "(7)", player::max, -1, "7 [7,+inf]"},
      {__LINE__, "()", player::max, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    node root = evaluatedTree(c.text, c.root);
    EXPECT_EQ(c.labels, labelsOf(searchLabelsOf(root, c.depth, c.root)));
  }
}

}  // namespace
