// The keys of an exercise: the leaves inside the pruned subtrees in the
// report and the JSON object, with or without --names, and with --names
// the positions' names; worked out by hand.
#include "outputs/pruned_leaves.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "outputs/explain.h"
#include "outputs/json.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

TEST(forEachLeaf, TellsTheLeavesInWrittenOrderUntilToldToStop) {
  node root = evaluatedTree("((1,(2,3)),4,((5)),())");
  std::vector<int> all;
  EXPECT_TRUE(forEachLeaf(root, [&](int v) { all.push_back(v); return true; }));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, minimizingStart}), all);
  std::vector<int> three;
  EXPECT_FALSE(forEachLeaf(root, [&](int v) {
    three.push_back(v);
    return three.size() < 3;
  }));
  EXPECT_EQ((std::vector<int>{1, 2, 3}), three);
  node leaf = evaluatedTree("(7)");
  std::vector<int> one;
  forEachLeaf(*leaf.getChildAt(0), [&](int v) { one.push_back(v); return true; });
  EXPECT_EQ(std::vector<int>{7}, one);
}

// The report of `text`, with names or without.
std::string reportOf(const char* text, searchRules rules, bool names) {
  node root = evaluatedTree(text, rules.root);
  std::ostringstream out;
  writeExplain(root, out, rules, names);
  return out.str();
}

// The report's last two lines.
std::string keyLines(const std::string& report) {
  const std::size_t at = report.find("pruned leaves:");
  return at == std::string::npos ? "" : report.substr(at);
}

TEST(writeExplain, ListsThePrunedLeavesBesideThePrunedPaths) {
  struct Case {
    int line;
    const char* text;
    searchRules rules;
    const char* key;    // with names
    const char* plain;  // without names
  };
  const Case cases[] = {
      {__LINE__, "((3,12,8),(2,4,6),(14,5,2))", {},
       "pruned leaves: 4, 6\npruned:       2.2 I, 2.3 J\n",
       "pruned leaves: 4, 6\npruned:       2.2, 2.3\n"},
      // With min at the root, move 3 is cut after its 14: 5 and 2 are left.
      {__LINE__, "((3,12,8),(2,4,6),(14,5,2))", {player::min},
       "pruned leaves: 5, 2\npruned:       3.2 L, 3.3 M\n",
       "pruned leaves: 5, 2\npruned:       3.2, 3.3\n"},
      // A pruned subtree gives every leaf inside it, in written order.
      {__LINE__, "((5),((1),((7,8),9),2))", {},
       "pruned leaves: 7, 8, 9, 2\npruned:       2.2 F, 2.3 G\n",
       "pruned leaves: 7, 8, 9, 2\npruned:       2.2, 2.3\n"},
      // Under the strict rule 2.2's tie is read, and only 7 is pruned.
      {__LINE__, "((2,5),(2,2,1,7))", {player::max, cutRule::strict},
       "pruned leaves: 7\npruned:       2.4 I\n",
       "pruned leaves: 7\npruned:       2.4\n"},
      {__LINE__, "((2,5),(2,2,1,7))", {},
       "pruned leaves: 2, 1, 7\npruned:       2.2 G, 2.3 H, 2.4 I\n",
       "pruned leaves: 2, 1, 7\npruned:       2.2, 2.3, 2.4\n"},
      {__LINE__, "(1,2)", {}, "pruned leaves: none\npruned:       none\n",
       "pruned leaves: none\npruned:       none\n"},
      // Eight leaves in one pruned subtree: five, then how many more.
      {__LINE__, "((9),((1),(1,2,3,4,5,6,7,8)))", {},
       "pruned leaves: 1, 2, 3, 4, 5, and 3 more\npruned:       2.2 F\n",
       "pruned leaves: 1, 2, 3, 4, 5, and 3 more\npruned:       2.2\n"},
      // Seven are shown whole.
      {__LINE__, "((9),((1),(1,2,3,4,5,6,7)))", {},
       "pruned leaves: 1, 2, 3, 4, 5, 6, 7\npruned:       2.2 F\n",
       "pruned leaves: 1, 2, 3, 4, 5, 6, 7\npruned:       2.2\n"},
      // Six, one short of the count: shown whole, none dropped.
      {__LINE__, "((9),((1),(60,50,40,30,20,10)))", {},
       "pruned leaves: 60, 50, 40, 30, 20, 10\npruned:       2.2 F\n",
       "pruned leaves: 60, 50, 40, 30, 20, 10\npruned:       2.2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    const std::string named = reportOf(c.text, c.rules, true);
    const std::string plain = reportOf(c.text, c.rules, false);
    EXPECT_EQ(c.key, keyLines(named));
    EXPECT_EQ(c.plain, keyLines(plain));
    // The pruned leaves are in the report either way, and the names add
    // nothing above them: the seven lines before are the same.
    const std::size_t at = plain.find("pruned leaves:");
    EXPECT_EQ(plain.substr(0, at), named.substr(0, at));
  }
}

TEST(writeJson, NamesEveryPositionByItsPathWithNames) {
  struct Case {
    int line;
    const char* text;
    const char* tail;  // from "pruned_leaves" on
  };
  const Case cases[] = {
      {__LINE__, "(7)",
       "\"pruned_leaves\": []}, \"names\": {\"\": \"A\", \"1\": \"B\"}}\n"},
      // Paths of two digits, and a pruned position named too: breadth
      // first, the root's eleven moves are B to L, 11.1 is M and 11.2 N;
      // 11.2.1's 2 reaches beta 1 and 11.2.2's 3 is pruned.
      {__LINE__, "(0,0,0,0,0,0,0,0,0,0,(1,(2,3)))",
       "\"pruned_leaves\": [3]}, \"names\": {\"\": \"A\", \"1\": \"B\", \"2\": "
       "\"C\", \"3\": \"D\", \"4\": \"E\", \"5\": \"F\", \"6\": \"G\", \"7\": "
       "\"H\", \"8\": \"I\", \"9\": \"J\", \"10\": \"K\", \"11\": \"L\", "
       "\"11.1\": \"M\", \"11.2\": \"N\", \"11.2.1\": \"O\", \"11.2.2\": "
       "\"P\"}}\n"},
      {__LINE__, "((5),((1),((7,8),9),2))",
       "\"pruned_leaves\": [7, 8, 9, 2]}, \"names\": {\"\": \"A\", \"1\": "
       "\"B\", \"1.1\": \"D\", \"2\": \"C\", \"2.1\": \"E\", \"2.1.1\": \"H\", "
       "\"2.2\": \"F\", \"2.2.1\": \"I\", \"2.2.1.1\": \"K\", \"2.2.1.2\": "
       "\"L\", \"2.2.2\": \"J\", \"2.3\": \"G\"}}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    node root = evaluatedTree(c.text);
    std::ostringstream out;
    writeJson(root, out, {}, {}, true);
    const std::string json = out.str();
    const std::size_t at = json.find("\"pruned_leaves\"");
    ASSERT_NE(std::string::npos, at) << json;
    EXPECT_EQ(c.tail, json.substr(at));
    // Without names the object is the same up to "names", which it lacks:
    // the pruned leaves are there either way.
    std::ostringstream plain;
    writeJson(root, plain);
    const std::size_t names = json.find(", \"names\": {");
    ASSERT_NE(std::string::npos, names) << json;
    EXPECT_EQ(json.substr(0, names) + "}\n", plain.str());
  }
}

}  // namespace
