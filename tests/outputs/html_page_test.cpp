// The page of --html: the depth it folds to by itself, the data it holds
// (checked against writeJsonTrace event by event, and as exact bytes for
// the example), and the document around it. What the browser shows is
// tested in tests/browser/.
#include "outputs/html_page.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/json_trace.h"
#include "outputs/request.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

std::string pageOf(std::string_view text, int depth, bool names,
                   player rootPlayer = player::max) {
  node root = evaluatedTree(text, rootPlayer);
  std::ostringstream out;
  writePage(root, out, depth, names, rootPlayer);
  return out.str();
}

constexpr std::string_view dataStart =
    "<script type=\"application/json\" id=\"tarvok-data\">";

// The page's data block, as written.
std::string dataText(const std::string& page) {
  const std::size_t from = page.find(dataStart);
  if (from == std::string::npos) return "";
  const std::size_t begin = from + dataStart.size();
  return page.substr(begin, page.find("</script>", begin) - begin);
}

TEST(pageDepth, DeepestLevelWhoseDrawingFits) {
  struct Case {
    int line;
    const char* text;
    int limit;
    int depth;
  };
  // Per level, positions (and those with children): the example 1 (1),
  // 3 (3), 9; the uneven tree 1 (1), 2 (1), 2 (1), 2 (1), 2; the chain one
  // a level, with children down to level 4.
  const Case cases[] = {
      {__LINE__, "((3,12,8),(2,4,6),(14,5,2))", 13, noDepthLimit},
      {__LINE__, "((3,12,8),(2,4,6),(14,5,2))", 12, 1},  // 4 and 3 boxes
      {__LINE__, "((3,12,8),(2,4,6),(14,5,2))", 7, 1},
      {__LINE__, "((3,12,8),(2,4,6),(14,5,2))", 6, 0},
      {__LINE__, "((3,12,8),(2,4,6),(14,5,2))", 2, 0},  // the root and a box
      {__LINE__, "(1,2,3)", 4, noDepthLimit},
      {__LINE__, "(1,2,3)", 3, 0},
      {__LINE__, "((1,(2,(3,4))),5)", 9, noDepthLimit},
      {__LINE__, "((1,(2,(3,4))),5)", 8, 3},  // 7 and a box
      {__LINE__, "((1,(2,(3,4))),5)", 7, 2},
      {__LINE__, "((1,(2,(3,4))),5)", 6, 2},
      {__LINE__, "((1,(2,(3,4))),5)", 5, 1},
      {__LINE__, "(((((5)))))", 6, noDepthLimit},
      {__LINE__, "(((((5)))))", 5, 3},
      {__LINE__, "()", 2, noDepthLimit},
      {__LINE__, "(7)", 2, noDepthLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    node root = evaluatedTree(c.text);
    EXPECT_EQ(c.depth, pageDepth(root, c.limit));
  }
}

TEST(writePage, PracticeIsOneMemberOfTheDataAndNothingElse) {
  // The quiz grades from the same log: only the member that asks differs.
  node root = evaluatedTree("((3,12,8),(2,4,6),(14,5,2))", player::max);
  std::ostringstream plain, quiz;
  writePage(root, plain, 1, false, player::max);
  writePage(root, quiz, 1, false, player::max, true);
  std::string data = dataText(quiz.str());
  const std::string member = ", \"practice\": true";
  const std::size_t at = data.find(member);
  ASSERT_NE(std::string::npos, at);
  EXPECT_EQ(data.find("\"limit\": 5000") + 13, at);
  data.erase(at, member.size());
  EXPECT_EQ(dataText(plain.str()), data);
  EXPECT_EQ(std::string::npos, dataText(plain.str()).find("practice"));
}

TEST(writePage, ExampleDataToOneLevel) {
  // Each position before its events, a box after the leave of each move,
  // counting its three leaves; the cut at move 2 skips moves 2 to 3 of it.
  const std::string log =
      "[3,-1,4,0],[0,0,-2147483648,2147483647],"
      "[3,0,5,0],[0,1,-2147483648,2147483647],"
      "[2,1,3,0,-2147483648,3],[3,1,7,3],"
      "[3,0,1,0],[0,3,3,2147483647],[1,3,2,3,2147483647,2,3],"
      "[2,3,2,1,3,2147483647],[3,3,3,3],"
      "[3,0,1,0],[0,5,3,2147483647],[2,5,2,0,3,5],[3,5,3,3],"
      "[2,0,3,0,3,2147483647]";
  EXPECT_EQ(
      "{\"format\": 1, \"depth\": 1, \"auto\": false, \"limit\": 5000, "
      "\"log\": [" +
          log +
          "],\n\"result\": {\"value\": 3, \"best_moves\": [1], "
          "\"best_count\": 1, \"line\": [[1, 3], [1, 3]], \"positions\": 13, "
          "\"leaves\": 9, \"height\": 2, \"visited\": 11, "
          "\"leaves_visited\": 7, \"pruned\": 2}}",
      dataText(pageOf("((3,12,8),(2,4,6),(14,5,2))", 1, false)));
}

TEST(writePage, ExampleDataWithTheMinimizingPlayerAtTheRoot) {
  // Worked by hand: the root minimizes, its moves maximize; move 1 is
  // worth 12, move 2 6, and move 3's first leaf 14 reaches beta 6.
  const std::string log =
      "[3,-1,5,0],[0,0,-2147483648,2147483647],"
      "[3,0,0,0],[0,1,-2147483648,2147483647],"
      "[2,1,12,0,12,2147483647],[3,1,3,3],"
      "[3,0,4,0],[0,3,-2147483648,12],[2,3,6,0,6,12],[3,3,7,3],"
      "[3,0,0,0],[0,5,-2147483648,6],[1,5,14,-2147483648,6,2,3],"
      "[2,5,14,2,-2147483648,6],[3,5,3,3],"
      "[2,0,6,0,-2147483648,6]";
  EXPECT_EQ(
      "{\"format\": 1, \"depth\": 1, \"auto\": false, \"limit\": 5000, "
      "\"log\": [" +
          log +
          "],\n\"result\": {\"value\": 6, \"best_moves\": [2], "
          "\"best_count\": 1, \"line\": [[2, 6], [3, 6]], \"positions\": 13, "
          "\"leaves\": 9, \"height\": 2, \"visited\": 11, "
          "\"leaves_visited\": 7, \"pruned\": 2}}",
      dataText(pageOf("((3,12,8),(2,4,6),(14,5,2))", 1, false, player::min)));
}

TEST(writePage, PrunedSubtreesDrawnToTheDepthWithNames) {
  // Move 2 is cut after its leaf 3, and move 3 after its 7; the groups
  // skipped are drawn to level 3, (5,6) folded there. Names go level by
  // level: A; B C D; E F G H I J K; L M N O; P Q.
  const std::string data =
      dataText(pageOf("((8,9),(3,(1,2),(4,(5,6))),(7,10))", 3, true));
  const std::string positions[] = {
      "[3,-1,4,0,\"A\"]", "[3,0,5,0,\"B\"]",  "[3,1,6,8,\"E\"]",
      "[3,1,2,9,\"F\"]",  "[3,0,1,0,\"C\"]",  "[3,4,2,3,\"G\"]",
      "[3,4,0,0,\"H\"]",  "[3,6,2,1,\"L\"]",  "[3,6,2,2,\"M\"]",
      "[3,4,0,0,\"I\"]",  "[3,9,2,4,\"N\"]",  "[3,9,1,0,\"O\"]",
      "[3,11,3,2]",       "[3,0,1,0,\"D\"]",  "[3,13,2,7,\"J\"]",
      "[3,13,2,10,\"K\"]"};
  std::size_t at = 0;
  for (const std::string& position : positions) {
    SCOPED_TRACE(position);
    const std::size_t found = data.find(position, at);
    ASSERT_NE(std::string::npos, found);
    at = found + position.size();
  }
  // Each cut names the first move it skips and the next name on the level
  // below then: H (7) at move 2, K (10) at move 3.
  EXPECT_NE(std::string::npos, data.find("[1,4,3,8,2147483647,2,3,7]"));
  EXPECT_NE(std::string::npos, data.find("[1,13,7,8,2147483647,2,2,10]"));
}

// The drawn positions' paths, from the log's position entries.
std::vector<nlohmann::json> pathsOf(const nlohmann::json& log) {
  std::vector<nlohmann::json> paths;
  std::vector<std::size_t> moves;  // each position's children so far
  for (const nlohmann::json& entry : log) {
    if (entry[0] != 3) continue;
    const int parent = entry[1];
    nlohmann::json path = nlohmann::json::array();
    if (parent >= 0 && (entry[2].get<int>() & 3) != 3) {
      path = paths[static_cast<std::size_t>(parent)];
      path.push_back(++moves[static_cast<std::size_t>(parent)]);
    }
    paths.push_back(path);
    moves.push_back(0);
  }
  return paths;
}

TEST(writePage, EventsAreThoseOfTheJsonTrace) {
  struct Case {
    int line;
    const char* text;
    int depth;
  };
  const Case cases[] = {
      {__LINE__, "((3,12,8),(2,4,6),(14,5,2))", noDepthLimit},
      {__LINE__, "(((3,5),(6,9)),((1,2),(0,-1)))", noDepthLimit},
      {__LINE__, "(((3,5),(6,9)),((1,2),(0,-1)))", 1},
      {__LINE__, "(((3,5),(6,9)),((1,2),(0,-1)))", 0},
      {__LINE__, "((8,9),(3,(1,2),(4,(5,6))),(7,10))", 1},
      {__LINE__, "((5,5),(5,(5,5)),(5))", noDepthLimit},
      {__LINE__, "((3,()),(4,(()),5),(),(2,-1))", noDepthLimit},
      {__LINE__, "()", noDepthLimit},
      {__LINE__, "(7)", noDepthLimit},
  };
  const char* const players[] = {"max", "min", "leaf", "leaf"};
  const char* const bounds[] = {"exact", "upper", "lower"};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text
                                    << " to " << c.depth);
    node root = evaluatedTree(c.text);
    std::ostringstream trace;
    writeJsonTrace(root, trace, c.depth);
    std::istringstream lines(trace.str());
    const nlohmann::json data =
        nlohmann::json::parse(dataText(pageOf(c.text, c.depth, false)));
    const std::vector<nlohmann::json> paths = pathsOf(data["log"]);
    std::vector<int> kind;
    for (const nlohmann::json& entry : data["log"]) {
      if (entry[0] == 3) kind.push_back(entry[2].get<int>() & 3);
    }
    std::string line;
    for (const nlohmann::json& e : data["log"]) {
      if (e[0] == 3) continue;
      ASSERT_TRUE(std::getline(lines, line)) << "more events than the trace";
      const nlohmann::json want = nlohmann::json::parse(line);
      const auto id = e[1].get<std::size_t>();
      EXPECT_EQ(want["path"], paths[id]) << line;
      if (e[0] == 0) {
        EXPECT_EQ(want, (nlohmann::json{{"event", "enter"},
                                        {"path", paths[id]},
                                        {"player", players[kind[id]]},
                                        {"alpha", e[2]},
                                        {"beta", e[3]}}));
      } else if (e[0] == 1) {
        nlohmann::json skipped = nlohmann::json::array();
        for (int move = e[5]; move <= e[6]; ++move) {
          nlohmann::json path = paths[id];
          path.push_back(move);
          skipped.push_back(path);
        }
        EXPECT_EQ(want, (nlohmann::json{{"event", "cut"},
                                        {"path", paths[id]},
                                        {"value", e[2]},
                                        {"alpha", e[3]},
                                        {"beta", e[4]},
                                        {"skipped", skipped}}));
      } else {
        EXPECT_EQ(want, (nlohmann::json{{"event", "leave"},
                                        {"path", paths[id]},
                                        {"value", e[2]},
                                        {"bound", bounds[e[3].get<int>()]},
                                        {"alpha", e[4]},
                                        {"beta", e[5]}}));
      }
    }
    EXPECT_FALSE(std::getline(lines, line)) << "fewer events than the trace";
  }
}

TEST(writePage, ALargeTreeFoldsByItself) {
  // 1 + 100 + 10,000 positions: the root, its moves and their boxes fit in
  // 5,000, the level below does not.
  std::string text = "(";
  for (int move = 0; move < 100; ++move) {
    text += move == 0 ? "(" : ",(";
    for (int leaf = 0; leaf < 100; ++leaf) {
      text += (leaf == 0 ? "" : ",") + std::to_string(leaf * 7 % 13);
    }
    text += ")";
  }
  text += ")";
  const nlohmann::json data =
      nlohmann::json::parse(dataText(pageOf(text, noDepthLimit, false)));
  EXPECT_EQ(1, data["depth"]);
  EXPECT_EQ(true, data["auto"]);
  EXPECT_EQ(10101, data["result"]["positions"]);
  std::size_t drawn = 0;
  for (const nlohmann::json& entry : data["log"]) drawn += entry[0] == 3;
  EXPECT_EQ(201u, drawn);
  // Asked for, the whole of it.
  const nlohmann::json all =
      nlohmann::json::parse(dataText(pageOf(text, 2, false)));
  EXPECT_EQ(false, all["auto"]);
}

TEST(writePage, OneSelfContainedDocument) {
  const std::string page = pageOf("((3,12,8),(2,4,6),(14,5,2))", -1, false);
  EXPECT_EQ(0u, page.find("<!DOCTYPE html>\n<html lang=\"en\">\n"));
  EXPECT_EQ(page.size() - 8, page.rfind("</html>\n"));
  // Nothing to fetch: no address, no source, no link, and a policy that
  // refuses any that a change might bring.
  for (const char* fetching : {"src=", "href=", "http:", "https:", "<link",
                               "url(", "@import"}) {
    EXPECT_EQ(std::string::npos, page.find(fetching)) << fetching;
  }
  EXPECT_NE(std::string::npos, page.find("content=\"default-src 'none';"));
  EXPECT_EQ(page.find(dataStart), page.rfind(dataStart));
  nlohmann::json data;
  EXPECT_NO_THROW(data = nlohmann::json::parse(dataText(page)));
  EXPECT_EQ(13u + 23u, data["log"].size());  // the positions and the events
}

}  // namespace
