// The terminal drawing of an evaluated tree: exact bytes for small trees
// worked out by hand (ties, empty groups, pruned subtrees, depth limits,
// ASCII), the indentation that starts again past drawnLevels, and a chain
// at the nesting limit.
#include "outputs/tree_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>

#include "outputs/request.h"
#include "support/example_outputs.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

// Any negative depth draws every level, noDepthLimit among them.
constexpr int allLevels = -1;

std::string drawingOf(const std::string& text, int depth, bool ascii) {
  node root = evaluatedTree(text);
  std::ostringstream out;
  drawTree(root, out, depth, ascii);
  return out.str();
}

TEST(drawTree, DrawsWhatTheSearchSees) {
  struct Case {
    int line;
    std::string text;
    int depth;
    bool ascii;
    std::string drawing;
  };
  const Case cases[] = {
      // Move 2's 2 is below the 3 that move 1 guarantees: its 4 and 6 are
      // pruned. Move 3 is searched to its end.
      {__LINE__, example, allLevels, false, exampleDrawing},
      {__LINE__, example, allLevels, true, exampleAsciiDrawing},
      // A limit at the height draws everything; one below it stops there.
      {__LINE__, example, 2, false, drawingOf(example, allLevels, false)},
      {__LINE__, example, 1, false, exampleDrawingToLevel1},
      {__LINE__, example, 0, false,
       "max 3 *\n"
       "└── not drawn, 12 positions *\n"},
      // A pruned subtree is one line, its count including its root; the
      // positions not drawn include those pruned.
      {__LINE__, "((5,6),(1,(7,8)),(-2))", allLevels, false,
       "max 5 *\n"
       "├── min 5 *\n"
       "│   ├── leaf 5 *\n"
       "│   └── leaf 6\n"
       "├── min 1\n"
       "│   ├── leaf 1\n"
       "│   └── pruned, 3 positions\n"
       "└── min -2\n"
       "    └── leaf -2\n"},
      {__LINE__, "((5,6),(1,(7,8)),(-2))", 1, true,
       "max 5 *\n"
       "|-- min 5 *\n"
       "|   `-- not drawn, 2 positions *\n"
       "|-- min 1\n"
       "|   `-- not drawn, 4 positions\n"
       "`-- min -2\n"
       "    `-- not drawn, 1 position\n"},
      // A cut on a maximizing level, and the same stopped above the cut.
      {__LINE__, "((4,(6,1)))", allLevels, false,
       "max 4 *\n"
       "└── min 4 *\n"
       "    ├── leaf 4 *\n"
       "    └── max 6\n"
       "        ├── leaf 6\n"
       "        └── pruned, 1 position\n"},
      {__LINE__, "((4,(6,1)))", 2, false,
       "max 4 *\n"
       "└── min 4 *\n"
       "    ├── leaf 4 *\n"
       "    └── max 6\n"
       "        └── not drawn, 2 positions\n"},
      // Ties: the line takes the first; a value equal to alpha cuts.
      {__LINE__, "(5,3,5)", allLevels, false,
       "max 5 *\n"
       "├── leaf 5 *\n"
       "├── leaf 3\n"
       "└── leaf 5\n"},
      {__LINE__, "((4,4),(4,7))", allLevels, false,
       "max 4 *\n"
       "├── min 4 *\n"
       "│   ├── leaf 4 *\n"
       "│   └── leaf 4\n"
       "└── min 4\n"
       "    ├── leaf 4\n"
       "    └── pruned, 1 position\n"},
      // Empty groups have no children: leaves, at their start values. The
      // root is on the line of play even when the line has no step.
      {__LINE__, "()", allLevels, false, "leaf -2147483648 *\n"},
      {__LINE__, "()", 0, false, "leaf -2147483648 *\n"},
      {__LINE__, "((),5)", allLevels, false,
       "max 2147483647 *\n"
       "├── leaf 2147483647 *\n"
       "└── pruned, 1 position\n"},
      {__LINE__, "((()),(4))", allLevels, false,
       "max 4 *\n"
       "├── min -2147483648\n"
       "│   └── leaf -2147483648\n"
       "└── min 4 *\n"
       "    └── leaf 4 *\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text
                                    << " depth " << c.depth);
    EXPECT_EQ(c.drawing, drawingOf(c.text, c.depth, c.ascii));
  }
}

// The lines of a chain from the root down to `depth`, each position the
// only child of the one above and worth `value`, all on the line of play;
// below drawnLevels, so without "[N] ".
std::string chainLines(int depth, int value) {
  std::string lines;
  for (int level = 0; level <= depth; ++level) {
    if (level > 0) {
      lines += std::string(4 * static_cast<std::size_t>(level - 1), ' ');
      lines += "└── ";
    }
    lines += level % 2 == 0 ? "max " : "min ";
    lines += std::to_string(value) + " *\n";
  }
  return lines;
}

TEST(drawTree, StartsTheIndentationAgainPastSixteenLevels) {
  // Levels 0 to 16 are a chain; the group on level 17 has a sibling after
  // it, so its children's lines show a bar for it, after the 16 levels
  // left out.
  ASSERT_EQ(16, drawnLevels);
  EXPECT_EQ(chainLines(16, 3) +
                "[16] ├── min 1\n"
                "[16] │   ├── leaf 1\n"
                "[16] │   └── leaf 2\n"
                "[16] └── leaf 3 *\n",
            drawingOf(nested(17, "(1,2),3"), allLevels, false));
  EXPECT_EQ(chainLines(16, 3) + "[16] └── not drawn, 4 positions *\n",
            drawingOf(nested(17, "(1,2),3"), 16, false));
}

TEST(drawTree, DrawsAChainAtTheNestingLimitInLinesOfBoundedLength) {
  const std::string text = nested(maxDepth, "1");
  const std::string drawing = drawingOf(text, allLevels, false);
  EXPECT_EQ(static_cast<std::ptrdiff_t>(maxDepth) + 1,
            std::count(drawing.begin(), drawing.end(), '\n'));
  // Level 10000: 9984 levels left out, then 15 of the 16 shown.
  const std::string last = "[9984] " + std::string(60, ' ') + "└── leaf 1 *\n";
  ASSERT_GE(drawing.size(), last.size());
  EXPECT_EQ(last, drawing.substr(drawing.size() - last.size()));
  std::size_t longest = 0;
  for (std::size_t from = 0; from < drawing.size();) {
    const std::size_t end = drawing.find('\n', from);
    longest = std::max(longest, end - from);
    from = end + 1;
  }
  EXPECT_LE(longest, last.size());

  EXPECT_EQ(chainLines(3, 1) + "            └── not drawn, 9997 positions *\n",
            drawingOf(text, 3, false));
}

}  // namespace
