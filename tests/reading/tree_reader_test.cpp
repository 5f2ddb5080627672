#include "reading/reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/reading_helpers.h"
#include "support/reference_model.h"
#include "support/tree_helpers.h"
#include "support/tree_shape.h"
#include "tree/tree.h"

namespace {

// The root's minimax value of `text`, read by the real reader as the
// driver reads it.
int evaluateRead(std::string_view text) {
  node root = parseWhole(text);
  minmax(&root);
  return root.getValue();
}

// Checks what the parser promises of every position below `n`: one level
// more than its parent, and, for an inner position, the start value of its
// level. (A childless inner position cannot be told from a leaf here.)
void expectLevelsAndStartValues(node* n) {
  const int count = static_cast<int>(n->getChildCount());
  for (int i = 0; i < count; ++i) {
    node* child = n->getChildAt(i);
    EXPECT_EQ(n->getLevel() + 1, child->getLevel());
    if (child->getChildCount() != 0) {
      EXPECT_EQ(child->getLevel() % 2 == 0 ? INT_MIN : INT_MAX,
                child->getValue());
    }
    expectLevelsAndStartValues(child);
  }
}

TEST(makeTree, ReadsGroupsAndLeaves) {
  struct Case {
    int line;
    std::string_view text;
    const char* shape;
  };
  const Case cases[] = {
      {__LINE__, "((3,5),(2,9))", "[3 5] [2 9]"},
      {__LINE__, "(3,-5)", "3 -5"},
      {__LINE__, "(((4)))", "[[4]]"},
      {__LINE__, "(-5)", "-5"},
      {__LINE__, "(5-)", "-5"},              // the sign may follow the digits
      {__LINE__, "(--5)", "-5"},             // two signs do not cancel
      {__LINE__, "(-,5)", "-5"},             // an empty item keeps the sign
      {__LINE__, "(1-2,3)", "-12 3"},        // "-" does not split a run
      {__LINE__, "(-(1,2),3)", "[1 2] -3"},  // the sign waits for a leaf
      {__LINE__, "(-1,-(2,3),4)", "-1 [2 3] -4"},
      {__LINE__, "(3,(-),5)", "3 max 5"},   // a group's sign stays inside
      {__LINE__, "(1(2,3)4)", "[2 3] 14"},  // digits join around a group
      {__LINE__, "(1(2,3))", "[2 3] 1"},
      {__LINE__, "((1,2)(3,4))", "[1 2] [3 4]"},
      {__LINE__, "((1,2)3)", "[1 2] 3"},
      {__LINE__, "(1,,2)", "1 2"},
      {__LINE__, "(,1,2)", "1 2"},
      {__LINE__, "(1,2,)", "1 2"},
      {__LINE__, "(,,)", ""},
      {__LINE__, "()", ""},
      {__LINE__, "(-)", ""},
      {__LINE__, "(())", "max"},  // odd level: the largest start value
      {__LINE__, "((()))", "[min]"},
      {__LINE__, "(5,-)", "5"},
      {__LINE__, "(3,5", "3"},  // pending digits die at the end
      {__LINE__, "((3,5", "[3]"},
      {__LINE__, "((3,5)", "[3 5]"},
      {__LINE__, "(1(2", "max"},
      {__LINE__, "(99999999999", ""},  // never completed, never converted
      {__LINE__, "(a1b2)", "12"},
      {__LINE__, "(+5)", "5"},
      {__LINE__, "(007)", "7"},
      {__LINE__, "(-0)", "0"},
      {__LINE__, "(3 5)", "35"},
      {__LINE__, "(1\r\n2\t,\f3)", "12 3"},
      {__LINE__, std::string_view("(1\0002,3)", 7), "12 3"},  // a NUL byte
      {__LINE__,
       "(\xff"
       "4\x80,\xc3\xa9-6)",
       "4 -6"},
      {__LINE__, "(2147483647,-2147483647)", "max -2147483647"},
      {__LINE__, "(3,5))7", "3 5"},
      {__LINE__, "3", ""},  // the one byte is dropped
      {__LINE__, "", ""},
      {__LINE__, "x(3,5)", "[3 5]"},  // the first byte is never examined
      {__LINE__, ")3,5)", "3 5"},
      {__LINE__, "((((1,2),(3,4)),5),-6)", "[[[1 2] [3 4]] 5] -6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    node root = c.text.empty() ? emptyRoot() : parseWhole(c.text);
    EXPECT_EQ(c.shape, shape(root));
    EXPECT_EQ(0, root.getLevel());
    EXPECT_EQ(INT_MIN, root.getValue());
    expectLevelsAndStartValues(&root);
  }
}

// Child lists are sized by a first pass over the text; the reader asserts,
// in builds with assertions, that each group got exactly the children
// counted. Large counts are kept apart from small ones.
TEST(makeTree, ReadsGroupsOfEverySize) {
  for (int n : {254, 255, 256, 100000}) {
    SCOPED_TRACE(n);
    std::string many;
    for (int i = 0; i < n; ++i) many += std::to_string(i % 7) + ",";
    // A large group inside a small one, before and after a small one, and
    // one left open at the end of the text.
    const std::string text = "((" + many + "9),(1,2)," + many + "(" + many;
    node root = parseWhole(text);
    ASSERT_EQ(2u + static_cast<std::size_t>(n) + 1, root.getChildCount());
    EXPECT_EQ(static_cast<std::size_t>(n) + 1,
              root.getChildAt(0)->getChildCount());
    EXPECT_EQ(2u, root.getChildAt(1)->getChildCount());
    EXPECT_EQ(static_cast<std::size_t>(n),
              root.getChildAt(n + 2)->getChildCount());
    minmax(&root);
    EXPECT_EQ(6, root.getValue());
  }
}

// Digit runs are read eight and sixteen bytes at a time where that many
// remain: every run length, at every distance from the end of the text.
TEST(makeTree, ReadsDigitRunsOfEveryLengthAnywhere) {
  for (int length = 1; length <= 24; ++length) {
    // Leading zeros keep long runs in range; the last digits vary.
    std::string run(static_cast<std::size_t>(length), '0');
    const std::string tail = "1987654321";
    const std::size_t kept = std::min<std::size_t>(run.size(), tail.size());
    run.replace(run.size() - kept, kept, tail.substr(tail.size() - kept));
    const std::string value = std::to_string(std::stoll(run));
    for (int after = 0; after <= 18; ++after) {
      SCOPED_TRACE(testing::Message() << run << " then " << after);
      const std::string pad(static_cast<std::size_t>(after), ' ');
      EXPECT_EQ(value + " 7", shape(parseWhole("(" + run + ",7" + pad + ")")));
      EXPECT_EQ("7 " + value, shape(parseWhole("(7," + run + ")" + pad)));
      EXPECT_EQ("max " + value,  // the group, childless, then the leaf
                shape(parseWhole("(" + run.substr(0, 1) + "()" + run.substr(1) +
                                 ")" + pad)));
    }
  }
  // Past the range at every length from eleven digits up.
  for (int length = 11; length <= 24; ++length) {
    SCOPED_TRACE(length);
    EXPECT_THROW(parseWhole("(1" + std::string(length - 1, '0') + ")"),
                 std::out_of_range);
  }
}

TEST(makeTree, ReturnsTheTextAfterTheClosingParenthesis) {
  struct Case {
    int line;
    std::string_view inside;
    std::string_view rest;
  };
  const Case cases[] = {
      {__LINE__, "3,5))7", ")7"},
      {__LINE__, "5)(6)", "(6)"},
      {__LINE__, "(1,(2))),3", ",3"},  // nested ")" are the groups' own
      {__LINE__, "3,5", ""},
      {__LINE__, "((3", ""},
      {__LINE__, ")", ""},
      {__LINE__, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.inside);
    EXPECT_EQ(c.rest, makeTree(c.inside, emptyRoot(), 1).second);
  }
}

TEST(makeTree, AppendsToTheParentAsGivenAndKeepsItsFields) {
  node grandparent;
  node parent;
  parent.setParent(&grandparent);
  parent.setLevel(4);
  parent.setValue(17);
  parent.addChild(node());
  node result = makeTree("6,(7)", parent, 5).first;
  EXPECT_EQ("0 6 [7]", shape(result));
  EXPECT_EQ(4, result.getLevel());
  EXPECT_EQ(17, result.getValue());
  EXPECT_EQ(5, result.getChildAt(1)->getLevel());
  EXPECT_EQ(5, result.getChildAt(2)->getLevel());
  EXPECT_EQ(INT_MAX, result.getChildAt(2)->getValue());  // odd level 5
  EXPECT_EQ(6, result.getChildAt(2)->getChildAt(0)->getLevel());
  EXPECT_EQ(&grandparent, result.getParent());  // its own link is kept
}

TEST(makeTree, RejectsALeafBeyondThe32BitRange) {
  struct Case {
    int line;
    std::string_view text;
    const char* named;  // how the message names the number
  };
  const std::string longRun = "(" + std::string(100, '9') + ")";
  const std::string zerosFirst =
      "(" + std::string(1000, '0') + "18446744073709551616)";
  const Case cases[] = {
      {__LINE__, "(2147483648)", "leaf 2147483648 is"},
      {__LINE__, "(-2147483648)", "leaf -2147483648 is"},
      {__LINE__, "(1,(2,(3,4294967296)))", "leaf 4294967296 is"},
      {__LINE__, "(00002147483648,1)", "leaf 2147483648 is"},
      {__LINE__, "(1(2,3)2147483648)", "leaf 12147483648 is"},
      {__LINE__, "(2-1474836x48)", "leaf -2147483648 is"},
      {__LINE__, longRun, "leaf 999999999999999999999999... (100 digits) is"},
      // 2^64: a run that did not saturate would wrap to 0.
      {__LINE__, "(000018446744073709551616)", "leaf 18446744073709551616 is"},
      {__LINE__, zerosFirst, "leaf 18446744073709551616 is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    try {
      parseWhole(c.text);
      ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find(c.named))
          << e.what();
      EXPECT_NE(std::string::npos,
                std::string(e.what()).find("-2147483647 to 2147483647"));
    }
  }
}

TEST(makeTree, NestsExactlyToTheDepthLimit) {
  // The root's group counts: the driver's level 1 stands for it.
  node root = parseWhole(nested(maxDepth, "5"));
  node* deepest = &root;
  int depth = 0;
  while (deepest->getChildCount() != 0) {
    deepest = deepest->getChildAt(0);
    ++depth;
  }
  EXPECT_EQ(maxDepth, depth);
  EXPECT_EQ(maxDepth, deepest->getLevel());
  EXPECT_EQ(5, deepest->getValue());

  linkParents(&root);
  minmax(&root);
  EXPECT_EQ(5, root.getValue());
  node copy = root;  // copying and destroying recurse as deep
  EXPECT_EQ(5, copy.getValue());
  copy = node();

  EXPECT_THROW(parseWhole(nested(maxDepth + 1, "5")), nestingTooDeep);
  EXPECT_THROW(parseWhole(std::string(maxDepth + 1, '(')), nestingTooDeep);
  EXPECT_NO_THROW(parseWhole(std::string(maxDepth, '(')));
}

TEST(makeTree, CountsOnlyTheGroupsItOpens) {
  // The root's group ends before the deep tail, which stays unread.
  const std::string text = "(5)" + std::string(1000000, '(');
  EXPECT_EQ("5", shape(parseWhole(text)));
  // Sibling groups do not add up: each chain is within the limit.
  const std::string chain = nested(maxDepth - 1, "1");
  EXPECT_EQ(1, evaluateRead("(" + chain + "," + chain + ")"));
  // A caller further down counts its own level as depth already reached.
  EXPECT_NO_THROW(makeTree("(((", node(), maxDepth - 3));
  EXPECT_THROW(makeTree("((((", node(), maxDepth - 3), nestingTooDeep);
  EXPECT_THROW(makeTree("(", node(), maxDepth), nestingTooDeep);
  EXPECT_NO_THROW(makeTree("5,6)", node(), INT_MAX));
}

// Checks that every position below `holder` links to the position whose
// list holds it; returns how many it checked.
int expectLinked(node* holder) {
  int checked = 0;
  const int count = static_cast<int>(holder->getChildCount());
  for (int i = 0; i < count; ++i) {
    node* child = holder->getChildAt(i);
    EXPECT_EQ(holder, child->getParent()) << "child " << i;
    checked += 1 + expectLinked(child);
  }
  return checked;
}

TEST(makeTree, LinksEveryPositionToItsHolder) {
  node root = parseWhole("((1,(2,3)),4,(5,((6),7)),(),(8(9)))");
  // Below the root's own children the links are final as read.
  int checked = 0;
  for (int i = 0; i < static_cast<int>(root.getChildCount()); ++i) {
    checked += expectLinked(root.getChildAt(i));
  }
  EXPECT_EQ(12, checked);
  linkChildren(&root);
  EXPECT_EQ(17, expectLinked(&root));
  EXPECT_EQ(nullptr, root.getParent());
}

TEST(makeTree, RelinksTheChildrenTheParentHadInTheirNewList) {
  node had;
  had.addChild(node());
  had.addChild(node());
  node parent;
  parent.addChild(had);
  node result = makeTree("5,(6,(7))", parent, 1).first;
  linkChildren(&result);
  EXPECT_EQ(8, expectLinked(&result));
}

TEST(makeTree, ReportsTheShapeOfTheTextBeforeAnyLeafOutOfRange) {
  // Nesting too deep is found wherever it stands, a leaf out of range
  // before it notwithstanding; the driver's messages depend on the order.
  EXPECT_THROW(parseWhole("(2147483648," + nested(maxDepth, "1") + ")"),
               nestingTooDeep);
  EXPECT_THROW(
      parseWhole("((1,-99999999999),(" + nested(maxDepth - 1, "") + "))"),
      nestingTooDeep);
  // Of two leaves out of range, the first is named.
  try {
    parseWhole("(1,(2,3000000000),-4000000000)");
    ADD_FAILURE() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_EQ(
        "leaf 3000000000 is out of range: leaves run from -2147483647 to "
        "2147483647",
        std::string(e.what()));
  }
  // Nothing after the root's group is read, out of range or too deep.
  EXPECT_EQ("1", shape(parseWhole("(1)2147483648," + nested(maxDepth, ""))));
}

// Large enough that the reader hands back the pages of its record of the
// text as it builds the tree; every position is checked, so a page given
// back too soon shows as a missing child or a leaf read as 0.
TEST(makeTree, ReadsATreeLargerThanItsWorkingRecordsPage) {
  constexpr int groups = 900000;
  std::string text = "(";
  text.reserve(7 * groups + 2);
  for (int i = 0; i < groups; ++i) text += i % 2 == 0 ? "((),5)," : "(-6,()),";
  text += ")";
  node root = parseWhole(text);
  ASSERT_EQ(static_cast<std::size_t>(groups), root.getChildCount());
  int wrong = 0;
  for (int i = 0; i < groups; ++i) {
    node* group = root.getChildAt(i);
    const int leafAt = i % 2 == 0 ? 1 : 0;
    const bool right =
        group->getChildCount() == 2 &&
        group->getChildAt(leafAt)->getValue() == (leafAt == 1 ? 5 : -6) &&
        group->getChildAt(1 - leafAt)->getValue() == INT_MIN &&
        group->getChildAt(1 - leafAt)->getChildCount() == 0;
    if (!right) ++wrong;
  }
  EXPECT_EQ(0, wrong);
}

// With the minimizing player at the root every level's role flips, and so
// does every start value: an empty group now holds the smallest integer on
// odd levels, the largest on even ones. Values worked out by hand.
TEST(minmax, WithTheMinimizingPlayerAtTheRootFlipsEveryLevel) {
  struct Case {
    int line;
    std::string_view text;
    const char* values;
  };
  const Case cases[] = {
      {__LINE__, "((3,5),(2,9))", "5[5[3 5] 9[2 9]]"},
      {__LINE__, "(((1,2),(3,4)),((5,6),(7,8)))",
       "3[3[1[1 2] 3[3 4]] 7[5[5 6] 7[7 8]]]"},
      {__LINE__, "(3,5)", "3[3 5]"},
      {__LINE__, "(7)", "7[7]"},
      {__LINE__, "()", "2147483647"},
      {__LINE__, "(())", "-2147483648[-2147483648]"},
      {__LINE__, "((),(5))", "-2147483648[-2147483648 5[5]]"},
      {__LINE__, "(1,(),-1)", "-2147483648[1 -2147483648 -1]"},
      {__LINE__, "((()),5)", "5[2147483647[2147483647] 5]"},
  };
  readingRules rules;
  rules.root = player::min;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    node root = evaluateText(c.text, rules);
    EXPECT_EQ(c.values, values(&root));
    minmax(&root, player::min);
    EXPECT_EQ(c.values, values(&root));
  }
  // The reader sets the flipped start values itself, before any pass.
  node root;
  root.setValue(INT_MAX);
  root = makeTree("(),(()))", root, 1, player::min).first;
  EXPECT_EQ("2147483647[-2147483648 -2147483648[2147483647]]", values(&root));
}

// Runs `text` through makeTree and minmax and through the plain reader,
// and checks that both give the same tree, or fail alike.
void expectSameAsReference(const std::string& text) {
  SCOPED_TRACE(testing::Message() << "text: " << text);
  reference::position expected;
  const reference::outcome want = reference::parse(text, expected, false);
  node root;
  try {
    root = parseWhole(text);
  } catch (const std::out_of_range&) {
    EXPECT_EQ(reference::outcome::outOfRange, want);
    return;
  } catch (const nestingTooDeep&) {
    // Depth is checked over the whole group before any leaf is converted,
    // so a leaf out of range earlier in the text may have stopped the plain
    // reader first.
    EXPECT_NE(reference::outcome::ok, want);
    return;
  }
  ASSERT_EQ(reference::outcome::ok, want);
  EXPECT_EQ("", reference::difference(&root, expected));
  minmax(&root);
  reference::evaluate(expected);
  EXPECT_EQ("", reference::difference(&root, expected));
}

TEST(makeTree, AgreesWithAPlainReaderOnRandomText) {
  std::mt19937 random(1222);
  // Weighted towards the bytes that mean something.
  const std::string alphabet = "0123456789012345-,,,((((())))) x\n\xff";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(1, 80);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    const int n = length(random);
    for (int i = 0; i < n; ++i) text += alphabet[pick(random)];
    expectSameAsReference(text);
  }
  // Runs at and around the 32-bit edge, and nesting at the limit.
  for (const std::string& text :
       {std::string("(2147483647,-2147483647,2147483648)"),
        std::string("(1(2,(3)-4)2147483648)"),
        std::string("(0000000000002147483647)"), nested(maxDepth, "1,2"),
        nested(maxDepth + 1, "1"), nested(maxDepth + 1, "99999999999")}) {
    expectSameAsReference(text);
  }
}

TEST(makeTree, EndsADigitRunAtEveryByteThatIsNotADigit) {
  // Digit runs are read eight bytes at a time where eight remain, else one
  // at a time. Every byte value stands after 0 to 16 zeros, so at every
  // offset of the first and the second eight-byte window, and then a "2":
  // a byte taken for a digit changes the leaf. Once with text enough after
  // it for the eight-byte path, once with the text ending just after it.
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t zeros = 0; zeros <= 16; ++zeros) {
      const std::string run =
          "(" + std::string(zeros, '0') + static_cast<char>(byte) + "2";
      expectSameAsReference(run + ",34567890)");
      expectSameAsReference(run + ")");
    }
  }
}

}  // namespace
