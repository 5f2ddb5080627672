// The tree dump, for diagnosis: the documented format byte for byte, its
// flushes marked, and a tree at the depth limit.
#include "outputs/dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

// Captures std::cout for its lifetime and marks every flush with '#'.
class captureOutput {
 public:
  captureOutput() : previous(std::cout.rdbuf(&buffer)) {}
  ~captureOutput() { std::cout.rdbuf(previous); }
  std::string text() const { return buffer.text; }

 private:
  struct markingBuffer : std::streambuf {
    std::string text;
    int_type overflow(int_type c) override {
      if (c != traits_type::eof()) text += traits_type::to_char_type(c);
      return traits_type::not_eof(c);
    }
    int sync() override {
      text += '#';
      return 0;
    }
  };
  markingBuffer buffer;
  std::streambuf* previous;
};

std::string dump(node n) {
  captureOutput capture;
  printTree(n);
  return capture.text();
}

TEST(printTree, WritesTheDocumentedFormat) {
  struct Case {
    int line;
    std::string_view text;
    bool evaluated;
    const char* dump;  // '#' marks a flush
  };
  const Case cases[] = {
      {__LINE__, "()", false, "-2147483648 0 "},
      {__LINE__, "()", true, "-2147483648 0 "},
      {__LINE__, "(4,4)", true, "4 0 \n|\n4 1 4 1 \n#"},
      // A leaf after an inner sibling starts a line; an inner position
      // after a leaf sibling shares the leaf's line.
      {__LINE__, "((1,(2,3)),4)", true,
       "4 0 \n|\n1 1 \n|\n1 2 3 2 \n|\n2 3 3 3 \n#\n#4 1 \n#"},
      // Nested last children: one empty line for each further level.
      {__LINE__, "(((5)))", true, "5 0 \n|\n5 1 \n|\n5 2 \n|\n5 3 \n#\n#\n#"},
      {__LINE__, "((3,5),(2,9))", true,
       "3 0 \n|\n3 1 \n|\n3 2 5 2 \n#2 1 \n|\n2 2 9 2 \n#\n#"},
      {__LINE__, "((3,5),(2,9))", false,
       "-2147483648 0 \n|\n2147483647 1 \n|\n3 2 5 2 \n#2147483647 1 \n|\n"
       "2 2 9 2 \n#\n#"},
      {__LINE__, "((),-7)", true, "2147483647 0 \n|\n2147483647 1 -7 1 \n#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    node root = buildTree(c.text);
    if (c.evaluated) minmax(&root);
    EXPECT_EQ(c.dump, dump(root));
  }
}

TEST(printTree, LeafAloneHasNoLineEndAndNoFlush) {
  node leaf;
  leaf.setLevel(2);
  leaf.setValue(-4);
  EXPECT_EQ("-4 2 ", dump(leaf));
}

TEST(printTree, DumpsATreeAtTheDepthLimit) {
  node root = buildTree(nested(maxDepth, "5"));
  minmax(&root);
  const std::string out = dump(root);
  // maxDepth - 1 inner positions below the root, then the leaf; one line
  // end and flush for each position with children.
  EXPECT_EQ(0, out.rfind("5 0 \n|\n5 1 \n|\n", 0));
  EXPECT_NE(std::string::npos, out.find("5 10000 \n#\n#"));
  EXPECT_EQ(maxDepth, std::count(out.begin(), out.end(), '#'));
}

}  // namespace
