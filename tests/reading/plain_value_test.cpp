// The one-pass value of a small plain tree: the value where it takes the
// text, the same as the full reading's, and nothing for every text it
// leaves to the full reading, by hand-made rows and by random trees and
// random slips in them.
#include "reading/reading.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/reference_model.h"
#include "support/tree_compare.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

// What plainValue gives, as a word: the value, "max" or "min" for the
// 32-bit extremes, or "-" for nothing.
std::string shown(std::optional<int> value) {
  if (!value) return "-";
  if (*value == INT_MAX) return "max";
  if (*value == INT_MIN) return "min";
  return std::to_string(*value);
}

// The full reading of a batch's line: strict, then evaluated; nothing for
// a text that strict reading rejects or the reading throws on.
std::optional<int> fullValue(std::string_view text, player root) {
  if (findStrictProblem(text, true, true)) return std::nullopt;
  readingRules rules;
  rules.strict = true;
  rules.crLineEnds = true;
  rules.root = root;
  try {
    return evaluateText(text, rules).getValue();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Whether the full reading accepts `text` but plainValue has reason to
// leave it: empty lines before it, or nesting past plainValueDepth.
bool beyondThePass(std::string_view text) {
  if (text.empty() || text[0] != '(') return true;
  int depth = 0;
  int deepest = 0;
  for (char c : text) {
    if (c == '(') deepest = std::max(deepest, ++depth);
    if (c == ')') --depth;
  }
  return deepest > plainValueDepth;
}

// Hand-made rows: a text and the value plainValue gives for it with each
// player at the root, "-" where it leaves the text to the full reading.
struct Case {
  int line;
  std::string text;
  const char* rootMax;  // the value with player::max at the root
  const char* rootMin;  // with player::min
};

std::vector<Case> plainCases() {
  return {
      {__LINE__, "(3,5)", "5", "3"},
      {__LINE__, "((3,5),(2,9))", "3", "5"},
      {__LINE__, "(((1,2),(3,4)),((5,6),(7,8)))", "6", "3"},
      {__LINE__, "(-3,-5)", "-3", "-5"},
      {__LINE__, "(7)", "7", "7"},
      {__LINE__, "((7))", "7", "7"},
      // Empty groups keep their level's start value.
      {__LINE__, "()", "min", "max"},
      {__LINE__, "( \t)", "min", "max"},
      {__LINE__, "(())", "max", "min"},
      {__LINE__, "((()))", "min", "max"},
      {__LINE__, "((),5)", "max", "min"},
      {__LINE__, "((5,()),3)", "3", "3"},
      {__LINE__, "((4,(),6),(2,( ),9))", "min", "max"},
      // The leaf range, leading zeros and a signed zero.
      {__LINE__, "(2147483647)", "max", "max"},
      {__LINE__, "(-2147483647,1)", "1", "-2147483647"},
      {__LINE__, "((-2147483647))", "-2147483647", "-2147483647"},
      {__LINE__, "(0002147483647)", "max", "max"},
      {__LINE__, "(-0,-1)", "0", "-1"},
      {__LINE__, "(000000000000000005)", "5", "5"},
      {__LINE__, "(2147483648)", "-", "-"},
      {__LINE__, "(-2147483648)", "-", "-"},
      {__LINE__, "(99999999999999999999)", "-", "-"},
      {__LINE__, "(" + std::string(100, '0') + "7,-" + std::string(40, '0') +
                     "2147483647)",
       "7", "-2147483647"},
      {__LINE__, "(1," + std::string(40, '9') + ")", "-", "-"},
      {__LINE__, "(21474836470)", "-", "-"},
      {__LINE__, "(-21474836471)", "-", "-"},
      // White space of each kind between items, and after the tree.
      {__LINE__, "( 3 ,\t5\r\n, \n4 )", "5", "3"},
      {__LINE__, "(\n(3 , 5)\r,(2,9) )", "3", "5"},
      {__LINE__, "(3,5)\n", "5", "3"},
      {__LINE__, "(3,5)\r\n", "5", "3"},
      {__LINE__, "(3,5) \t\r\n\n", "5", "3"},
      {__LINE__, "(3,5)\v", "-", "-"},
      {__LINE__, "(3,\f5)", "-", "-"},
      // Empty lines before the tree have their own rules.
      {__LINE__, "\n(3,5)", "-", "-"},
      {__LINE__, "\r\n(3,5)", "-", "-"},
      {__LINE__, "\r(3,5)", "-", "-"},
      {__LINE__, " (3,5)", "-", "-"},
      // Not plain.
      {__LINE__, "", "-", "-"},
      {__LINE__, "(", "-", "-"},
      {__LINE__, ")", "-", "-"},
      {__LINE__, "(3", "-", "-"},
      {__LINE__, "(3,", "-", "-"},
      {__LINE__, "((3)", "-", "-"},
      {__LINE__, "(3 5)", "-", "-"},
      {__LINE__, "(3,)", "-", "-"},
      {__LINE__, "(,3)", "-", "-"},
      {__LINE__, "(3,,5)", "-", "-"},
      {__LINE__, "(()())", "-", "-"},
      {__LINE__, "((3)4)", "-", "-"},
      {__LINE__, "(-)", "-", "-"},
      {__LINE__, "(- 3)", "-", "-"},
      {__LINE__, "(--3)", "-", "-"},
      {__LINE__, "(3-)", "-", "-"},
      {__LINE__, "(-(3))", "-", "-"},
      {__LINE__, "(1.5,2)", "-", "-"},
      {__LINE__, "(3,[5])", "-", "-"},
      {__LINE__, std::string("(3\0,5)", 6), "-", "-"},
      {__LINE__, "(3,5))", "-", "-"},
      {__LINE__, "(3,5)x", "-", "-"},
      // A second tree.
      {__LINE__, "(3,5)(1)", "-", "-"},
      {__LINE__, "(3,5)\n(1)", "-", "-"},
      // Nesting up to plainValueDepth, the root's group counted.
      {__LINE__, nested(plainValueDepth, "-7"), "-7", "-7"},
      {__LINE__, nested(plainValueDepth - 1, "()"),
       // The innermost group is on level plainValueDepth - 1.
       plainValueDepth % 2 == 0 ? "max" : "min",
       plainValueDepth % 2 == 0 ? "min" : "max"},
      {__LINE__, nested(plainValueDepth + 1, "7"), "-", "-"},
      {__LINE__, nested(plainValueDepth, "()"), "-", "-"},
      // At the reading's own limit and past it: the full reading's.
      {__LINE__, nested(maxDepth, "7"), "-", "-"},
      {__LINE__, nested(maxDepth + 1, "7"), "-", "-"},
  };
}

TEST(plainValue, GivesTheValueOfAPlainTextOrNothing) {
  for (const Case& c : plainCases()) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": "
                                    << c.text.substr(0, 80));
    const std::optional<int> onMax = plainValue(c.text, player::max);
    const std::optional<int> onMin = plainValue(c.text, player::min);
    EXPECT_EQ(c.rootMax, shown(onMax));
    EXPECT_EQ(c.rootMin, shown(onMin));
    // Where the pass takes a text, the full reading gives the same.
    if (onMax) {
      EXPECT_EQ(fullValue(c.text, player::max), onMax);
    }
    if (onMin) {
      EXPECT_EQ(fullValue(c.text, player::min), onMin);
    }
  }
  // The default root is the maximizing player.
  EXPECT_EQ(std::optional<int>(3), plainValue("((3,5),(2,9))"));
}

// Random plain tree texts, with white space of the four kinds between
// their parts and leaves near the range's ends and past them.
class plainTexts {
 public:
  explicit plainTexts(unsigned seed) : random_(seed) {}

  std::string text() {
    std::string out = "(";
    items(out, 1 + pick(6));
    out += ')';
    white(out);
    return out;
  }

  // `text` with one byte changed, removed or added at a random place.
  std::string slip(std::string text) {
    static const char bytes[] = "(),-0123456789 \t\r\n\vx9";
    const char byte = bytes[pick(sizeof bytes - 2)];
    const std::size_t at = pick(static_cast<unsigned>(text.size()));
    switch (pick(3)) {
      case 0:
        if (at < text.size()) text[at] = byte;
        break;
      case 1:
        if (at < text.size()) text.erase(at, 1);
        break;
      default:
        text.insert(at, 1, byte);
        break;
    }
    return text;
  }

 private:
  unsigned pick(unsigned upTo) {
    return std::uniform_int_distribution<unsigned>(0, upTo)(random_);
  }

  void white(std::string& out) {
    static const char blanks[] = " \t\r\n";
    if (pick(3) != 0) return;
    for (unsigned n = 1 + pick(2); n != 0; --n) out += blanks[pick(3)];
  }

  void items(std::string& out, unsigned depth) {
    white(out);
    const unsigned count = pick(4);
    for (unsigned i = 0; i < count; ++i) {
      if (i != 0) {
        out += ',';
        white(out);
      }
      if (depth != 0 && pick(2) == 0) {
        out += '(';
        items(out, depth - 1);
        out += ')';
      } else {
        leaf(out);
      }
      white(out);
    }
  }

  void leaf(std::string& out) {
    switch (pick(5)) {
      case 0:
        out += pick(1) ? "2147483647" : "-2147483647";
        break;
      case 1:
        out += pick(1) ? "-0" : "007";
        break;
      case 2:  // up to 12 digits, some out of range
        if (pick(1)) out += '-';
        for (unsigned n = 1 + pick(11); n != 0; --n) {
          out += static_cast<char>('0' + pick(9));
        }
        break;
      default:
        out += std::to_string(static_cast<int>(pick(200)) - 100);
        break;
    }
  }

  std::mt19937 random_;
};

TEST(plainValue, AgreesWithTheReferenceModelOnRandomTrees) {
  plainTexts texts(20261226);
  int inRange = 0;
  int outOfRange = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string text = texts.text();
    SCOPED_TRACE(testing::Message() << "tree " << i << ": " << text);
    for (const bool minimizing : {false, true}) {
      reference::position expected;
      const reference::outcome outcome =
          reference::parse(text, expected, true, minimizing);
      ASSERT_NE(reference::outcome::tooDeep, outcome);
      const player root = minimizing ? player::min : player::max;
      if (outcome == reference::outcome::ok) {
        ++inRange;
        EXPECT_EQ(std::optional<int>(expected.value), plainValue(text, root));
      } else {
        ++outOfRange;
        EXPECT_EQ(std::nullopt, plainValue(text, root));
      }
    }
  }
  // Leaves past the range are common enough to be tested, not all.
  EXPECT_GT(inRange, 20000);
  EXPECT_GT(outOfRange, 2000);
}

TEST(plainValue, TakesAPlainTextOrLeavesItToTheFullReading) {
  // One slip in a plain text: the pass must agree with strict reading on
  // whether the text is plain and, where it is, on the value.
  plainTexts texts(7);
  int taken = 0;
  int left = 0;
  for (int i = 0; i < 40000; ++i) {
    const std::string text = texts.slip(texts.text());
    SCOPED_TRACE(testing::Message() << "text " << i << ": " << text);
    for (const player root : {player::max, player::min}) {
      const std::optional<int> fast = plainValue(text, root);
      const std::optional<int> full = fullValue(text, root);
      if (fast) {
        ++taken;
        EXPECT_EQ(full, fast);
      } else {
        ++left;
        // Nothing is left that the pass should take.
        EXPECT_TRUE(!full || beyondThePass(text));
      }
    }
  }
  // Both kinds are common, so the loop tests both ways.
  EXPECT_GT(taken, 10000);
  EXPECT_GT(left, 10000);
}

// What plainTree makes of `text`, beside the full reading's tree: empty
// when plainTree leaves the text and `into` as it was, or when it takes
// the text and its tree is the full reading's, position for position;
// else what differs. `taken` says which.
std::string plainTreeDifference(std::string_view text, player root,
                                bool& taken) {
  node into;
  into.setValue(42);
  into.addChild(node());
  taken = plainTree(text, root, into);
  if (!taken) {
    return into.getValue() == 42 && into.getChildCount() == 1
               ? ""
               : "into changed";
  }
  readingRules rules;
  rules.strict = true;
  rules.crLineEnds = true;
  rules.root = root;
  node full = evaluateText(text, rules);
  return treeDifference(&into, &full);
}

TEST(plainTree, TakesWhatPlainValueTakesAndBuildsTheFullReadingsTree) {
  for (const Case& c : plainCases()) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": "
                                    << c.text.substr(0, 80));
    for (const player root : {player::max, player::min}) {
      bool taken = false;
      EXPECT_EQ("", plainTreeDifference(c.text, root, taken));
      EXPECT_EQ(plainValue(c.text, root).has_value(), taken);
    }
  }
}

TEST(plainTree, AgreesWithTheFullReadingOnSlippedTexts) {
  // Texts of every size one after another on one thread, which keeps the
  // tape's room from one to the next: what a longer one left there must not
  // reach a shorter one.
  plainTexts texts(11);
  int taken = 0;
  for (int i = 0; i < 10000; ++i) {
    const std::string text = i % 2 == 0 ? texts.text() : texts.slip(texts.text());
    SCOPED_TRACE(testing::Message() << "text " << i << ": " << text);
    const player root = i % 3 == 0 ? player::min : player::max;
    bool took = false;
    EXPECT_EQ("", plainTreeDifference(text, root, took));
    EXPECT_EQ(plainValue(text, root).has_value(), took);
    taken += took;
  }
  EXPECT_GT(taken, 4000);
  EXPECT_LT(taken, 9000);
}

TEST(plainTree, WritesNoWordPastItsRoomOnAFreshThread) {
  // A thread's first text sizes the room: groups opened and never closed
  // write two words a byte, the most any text writes, before the pass
  // gives up; under AddressSanitizer a word past the room fails here.
  for (const std::string& text :
       {std::string(plainValueDepth - 1, '('),
        std::string(plainValueDepth - 1, '(') + "x", std::string("(((")}) {
    SCOPED_TRACE(text);
    bool taken = true;
    std::string difference;
    std::thread([&] {
      difference = plainTreeDifference(text, player::max, taken);
    }).join();
    EXPECT_FALSE(taken);
    EXPECT_EQ("", difference);
  }
}

TEST(plainTree, LeavesTextsOfTheSplitSizeToTheFullReading) {
  // A flat group of single-digit leaves, "(1,1,...,1)" padded by blanks
  // before its ")" to `size` bytes: many positions, so that its lists come
  // from an arena, and below the split size the pass's own.
  const auto flat = [](std::size_t size) {
    std::string text = "(1";
    while (text.size() + 3 <= size) text += ",1";
    text.append(size - 1 - text.size(), ' ');
    return text + ")";
  };
  for (const std::size_t size :
       {std::size_t{4096}, defaultSplitBytes - 1, defaultSplitBytes}) {
    SCOPED_TRACE(size);
    const std::string text = flat(size);
    ASSERT_EQ(size, text.size());
    bool taken = false;
    EXPECT_EQ("", plainTreeDifference(text, player::max, taken));
    EXPECT_EQ(size < defaultSplitBytes, taken);
  }
}

}  // namespace
