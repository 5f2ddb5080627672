// Names and the page under --order, through the real program: whatever
// order the search takes the children in, every output names each
// position as the tree is written (B is the root's first child as
// written), and the page draws each in its written place while its steps
// follow the search.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/run_binary.h"

namespace {

// Trees where orders differ: ties, empty groups, pruned inner positions,
// more than 26 positions (names of two letters), and three levels.
const char* const trees[] = {
    "((3,12,8),(2,4,6),(14,5,2))",
    "(((3,5),(6,9)),((1,2),(0,-1)),(2,(4,4)))",
    "((5,5),(5,(5,5)),(5))",
    "((3,()),(4,(()),5),(),(2,-1))",
    "((8,9),(3,(1,2),(4,(5,6))),(7,10))",
    "((1,7,3,9,4),(8,2,(6,5,1),0,3),(9,(4,8),7,(2,2,6),1),(5,3,(9,0)),(6))",
};

// The orders, with the options that go with them.
const std::vector<std::vector<std::string>> orders = {
    {"--order=best"},
    {"--order=worst"},
    {"--order=shuffle", "--seed=1"},
    {"--order=shuffle", "--seed=9"},
    {"--order=best", "--root=min"},
    {"--order=worst", "--cut=strict"},
};

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// A path of move numbers as the outputs key it: "" for the root, "2.1".
std::string pathKey(const nlohmann::json& path) {
  std::string key;
  for (const auto& move : path) {
    if (!key.empty()) key += '.';
    key += std::to_string(move.get<int>());
  }
  return key;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class orderNames : public programTest {
 protected:
  // Runs the program on `tree` through standard input, with `args` and then
  // `extra`; expects success and nothing on standard error.
  std::string out(const char* tree, std::vector<std::string> args,
                  const std::vector<std::string>& extra = {}) {
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("-");
    const binaryRun done = start({args, std::string(tree) + "\n", {}});
    EXPECT_EQ(0, done.status) << joined(args) << "\n" << done.err;
    EXPECT_EQ("", done.err) << joined(args);
    return done.out;
  }
  // The names of the tree as written, by path, from --json --names.
  std::map<std::string, std::string> writtenNames(const char* tree) {
    std::map<std::string, std::string> names;
    const auto json = nlohmann::json::parse(out(tree, {"--json", "--names"}));
    for (const auto& [path, name] : json["names"].items()) {
      names[path] = name.get<std::string>();
    }
    return names;
  }
};

// "names" of --json is that of the tree as written, key for key, in any
// order; and the rest of the record is the same run as without --names.
TEST_F(orderNames, JsonNamesAreTheWrittenTreesInEveryOrder) {
  for (const char* tree : trees) {
    const auto written =
        nlohmann::ordered_json::parse(out(tree, {"--json", "--names"}));
    for (const auto& order : orders) {
      SCOPED_TRACE(testing::Message() << tree << " " << joined(order));
      auto named = nlohmann::ordered_json::parse(
          out(tree, {"--json", "--names"}, order));
      EXPECT_EQ(written["names"].dump(), named["names"].dump());
      named.erase("names");
      EXPECT_EQ(nlohmann::ordered_json::parse(out(tree, {"--json"}, order)),
                named);
    }
  }
}

// Every event of --trace --json --names names its own position as written,
// and with --names the events are those without, name for name added.
TEST_F(orderNames, JsonTraceEventsNameTheirPositionsAsWritten) {
  for (const char* tree : trees) {
    const auto names = writtenNames(tree);
    for (const auto& order : orders) {
      SCOPED_TRACE(testing::Message() << tree << " " << joined(order));
      const auto named = linesOf(out(tree, {"--trace", "--json", "--names"},
                                     order));
      const auto plain = linesOf(out(tree, {"--trace", "--json"}, order));
      ASSERT_EQ(plain.size(), named.size());
      for (std::size_t i = 0; i < named.size(); ++i) {
        auto event = nlohmann::json::parse(named[i]);
        const std::string path = pathKey(event["path"]);
        EXPECT_EQ(names.at(path), event["name"]) << named[i];
        event.erase("name");
        EXPECT_EQ(nlohmann::json::parse(plain[i]), event);
      }
    }
  }
}

// The other algorithms meet positions again, in later passes and
// re-searches: in every order, the written one too, each meeting names the
// position as written (MTD's second pass once called the root "B").
TEST_F(orderNames, OtherAlgorithmsTracesNameAsWrittenEveryTime) {
  std::vector<std::vector<std::string>> everyOrder = orders;
  everyOrder.push_back({});
  everyOrder.push_back({"--order=as-written"});
  for (const char* tree : trees) {
    const auto names = writtenNames(tree);
    for (const char* algorithm :
         {"--algorithm=mtdf", "--algorithm=sss", "--algorithm=pvs",
          "--algorithm=minimax"}) {
      for (const auto& order : everyOrder) {
        SCOPED_TRACE(testing::Message()
                     << tree << " " << algorithm << " " << joined(order));
        for (const std::string& line :
             linesOf(out(tree, {"--trace", "--json", "--names", algorithm},
                         order))) {
          const auto event = nlohmann::json::parse(line);
          if (event["event"] == "pass") continue;
          EXPECT_EQ(names.at(pathKey(event["path"])), event["name"]) << line;
        }
      }
    }
  }
}

// The text trace: each line's path is followed by that position's written
// name, and each skipped move at a cut by its own.
TEST_F(orderNames, TraceLinesAndCutsNameAsWritten) {
  for (const char* tree : trees) {
    const auto names = writtenNames(tree);
    for (const auto& order : orders) {
      SCOPED_TRACE(testing::Message() << tree << " " << joined(order));
      for (const std::string& line :
           linesOf(out(tree, {"--trace", "--names"}, order))) {
        std::istringstream words(line);
        std::string event, path, name;
        words >> event >> path >> name;
        ASSERT_FALSE(name.empty()) << line;
        name.pop_back();  // the ':'
        EXPECT_EQ(names.at(path == "root" ? "" : path), name) << line;
        const std::size_t skips = line.find(", skips ");
        if (event != "cut") continue;
        ASSERT_NE(std::string::npos, skips) << line;
        std::istringstream rest(line.substr(skips + 8));
        for (std::string item; std::getline(rest, item, ',');) {
          std::istringstream parts(item);
          std::string skipped, skippedName;
          parts >> skipped >> skippedName;
          EXPECT_EQ(names.at(skipped), skippedName) << line;
        }
      }
      // The same lines as without names, the names taken out.
      const auto plain = linesOf(out(tree, {"--trace"}, order));
      EXPECT_EQ(plain.size(),
                linesOf(out(tree, {"--trace", "--names"}, order)).size());
    }
  }
}

// --explain: the pruned paths are each followed by their written name,
// and the report is the same but for them as without --names.
TEST_F(orderNames, ExplainNamesThePrunedPathsAsWritten) {
  for (const char* tree : trees) {
    const auto names = writtenNames(tree);
    for (const auto& order : orders) {
      SCOPED_TRACE(testing::Message() << tree << " " << joined(order));
      const std::string report = out(tree, {"--explain", "--names"}, order);
      const std::string plain = out(tree, {"--explain"}, order);
      const std::size_t at = report.find("\npruned:");
      ASSERT_NE(std::string::npos, at);
      const std::size_t from = report.find_first_not_of(' ', at + 9);
      const std::string list =
          report.substr(from, report.find('\n', from) - from);
      std::string stripped;
      if (list != "none") {
        std::istringstream items(list);
        for (std::string item; std::getline(items, item, ',');) {
          std::istringstream parts(item);
          std::string path, name;
          parts >> path >> name;
          if (path == "and") {  // "and N more"
            stripped += "," + item;
            continue;
          }
          EXPECT_EQ(names.at(path), name) << list;
          stripped += (stripped.empty() ? "" : ", ") + path;
        }
      } else {
        stripped = "none";
      }
      std::string expected = report;
      expected.replace(from, list.size(), stripped);
      EXPECT_EQ(plain, expected);
    }
  }
}

// The best move of the best order, by its written name: the example's
// first move is B, whichever order finds it.
TEST_F(orderNames, TheBestOrderPrunesByWrittenNames) {
  const std::string report =
      out(trees[0], {"--explain", "--names", "--order=best"});
  EXPECT_NE(std::string::npos, report.find("\nbest move:    1\n"));
  EXPECT_NE(std::string::npos,
            report.find("\npruned:       2.2 I, 2.3 J, 3.2 L, 3.1 K\n"))
      << report;
  EXPECT_EQ(
      "enter root A: max [-inf, +inf]\n"
      "  enter 1 B: min [-inf, +inf]\n"
      "    enter 1.1 E: leaf [-inf, +inf]\n"
      "    leave 1.1 E: 3 [-inf, +inf]\n"
      "    enter 1.3 G: leaf [-inf, 3]\n"
      "    leave 1.3 G: 8 [-inf, 3]\n"
      "    enter 1.2 F: leaf [-inf, 3]\n"
      "    leave 1.2 F: 12 [-inf, 3]\n"
      "  leave 1 B: 3 [-inf, 3]\n"
      "  enter 2 C: min [3, +inf]\n"
      "    enter 2.1 H: leaf [3, +inf]\n"
      "    leave 2.1 H: 2 [3, +inf]\n"
      "  cut 2 C: 2 <= alpha 3, skips 2.2 I, 2.3 J\n"
      "  leave 2 C: <= 2 [3, +inf]\n"
      "  enter 3 D: min [3, +inf]\n"
      "    enter 3.3 M: leaf [3, +inf]\n"
      "    leave 3.3 M: 2 [3, +inf]\n"
      "  cut 3 D: 2 <= alpha 3, skips 3.2 L, 3.1 K\n"
      "  leave 3 D: <= 2 [3, +inf]\n"
      "leave root A: 3 [3, +inf]\n",
      out(trees[0], {"--trace", "--names", "--ascii", "--order=best"}));
}

// The pictures: --dot draws every edge between the same two names as the
// picture of the tree as written, with the search's labels or without,
// whole or folded; --tree, which draws no more than the root of a pruned
// subtree, draws only edges of the tree as written. --dot's edges by its
// node ids, --tree's by its indentation.
std::set<std::pair<std::string, std::string>> dotEdges(const std::string& dot) {
  std::map<std::string, std::string> nameOf;  // by node id
  std::set<std::pair<std::string, std::string>> edges;
  for (const std::string& line : linesOf(dot)) {
    const std::size_t label = line.find("label=\"");
    const std::size_t arrow = line.find(" -> ");
    if (arrow != std::string::npos) {
      std::istringstream words(line);
      std::string from, to, ignored;
      words >> from >> ignored >> to;
      if (to.back() == ';') to.pop_back();
      edges.insert({nameOf[from], nameOf.count(to) ? nameOf[to] : "box"});
    } else if (label != std::string::npos) {
      std::istringstream words(line);
      std::string id;
      words >> id;
      const std::size_t from = label + 7;
      const std::string text = line.substr(from, line.find('"', from) - from);
      // A folded box's label is a count; a position's starts with its name.
      if (line.find("shape=plaintext") == std::string::npos) {
        nameOf[id] = text.substr(0, text.find(':'));
      }
    }
  }
  return edges;
}

std::set<std::pair<std::string, std::string>> treeEdges(const std::string& tree) {
  std::set<std::pair<std::string, std::string>> edges;
  std::vector<std::string> open;  // the name on each level above
  for (const std::string& line : linesOf(tree)) {
    // Four columns a level, the root's at none.
    std::size_t at = 0, level = 0;
    while (line.compare(at, 4, "|-- ") != 0 && line.compare(at, 4, "`-- ") != 0 &&
           (line.compare(at, 4, "|   ") == 0 || line.compare(at, 4, "    ") == 0)) {
      at += 4;
      ++level;
    }
    if (line.compare(at, 4, "|-- ") == 0 || line.compare(at, 4, "`-- ") == 0) {
      at += 4;
      ++level;
    }
    std::string name = line.substr(at, line.find(' ', at) - at);
    if (name == "not") name = "box";  // "not drawn, N positions"
    open.resize(level);
    if (level != 0) edges.insert({open[level - 1], name});
    open.push_back(name);
  }
  return edges;
}

// The edges of the tree as written between the names of its positions.
std::set<std::pair<std::string, std::string>> writtenEdges(
    const std::map<std::string, std::string>& names) {
  std::set<std::pair<std::string, std::string>> edges;
  for (const auto& [path, name] : names) {
    if (path.empty()) continue;
    const std::size_t dot = path.rfind('.');
    edges.insert(
        {names.at(dot == std::string::npos ? "" : path.substr(0, dot)), name});
  }
  return edges;
}

TEST_F(orderNames, PicturesJoinTheSameNamesAsWritten) {
  const std::vector<std::vector<std::string>> pictures = {
      {"--dot", "--names"}, {"--dot", "--names", "--search"},
      {"--dot=1", "--names", "--search"}, {"--tree", "--names", "--ascii"},
      {"--tree", "--names", "--search", "--ascii"},
      {"--tree=1", "--names", "--ascii"}};
  for (const char* tree : trees) {
    const auto whole = writtenEdges(writtenNames(tree));
    for (const auto& picture : pictures) {
      const bool dot = picture[0].rfind("--dot", 0) == 0;
      const auto edgesOf = [&](const std::string& text) {
        return dot ? dotEdges(text) : treeEdges(text);
      };
      const auto written = edgesOf(out(tree, picture));
      ASSERT_FALSE(written.empty());
      for (const auto& order : orders) {
        SCOPED_TRACE(testing::Message() << tree << " " << joined(picture) << " "
                                        << joined(order));
        const auto drawn = edgesOf(out(tree, picture, order));
        if (dot) {
          EXPECT_EQ(written, drawn);
          continue;
        }
        for (const auto& edge : drawn) {
          if (edge.second == "box") continue;
          EXPECT_EQ(1u, whole.count(edge)) << edge.first << " " << edge.second;
        }
        // The root's children are drawn, pruned or not.
        for (const auto& edge : written) {
          if (edge.first == "A") {
            EXPECT_EQ(1u, drawn.count(edge));
          }
        }
      }
    }
  }
}

// The page's data under an order: each drawn position carries its move as
// written, so the page draws it in its place, and its name as written;
// each cut lists the moves it skips as written, with their names, in the
// order the search would have taken them, as --trace --json does.
TEST_F(orderNames, PageDataSaysWhereEachPositionIsWritten) {
  for (const char* tree : trees) {
    const auto names = writtenNames(tree);
    for (const auto& order : orders) {
      SCOPED_TRACE(testing::Message() << tree << " " << joined(order));
      const std::string page = out(tree, {"--html", "--names"}, order);
      const std::string head = "<script type=\"application/json\" id=\"tarvok-data\">";
      const std::size_t from = page.find(head);
      ASSERT_NE(std::string::npos, from);
      const std::size_t start = from + head.size();
      const auto data = nlohmann::json::parse(
          page.substr(start, page.find("</script>", start) - start));
      EXPECT_EQ(order[0].substr(8), data["order"]);
      std::vector<std::string> pathOf;  // by drawn id
      std::vector<nlohmann::json> cuts;
      for (const auto& entry : data["log"]) {
        if (entry[0] == 1) cuts.push_back(entry);
        if (entry[0] != 3) continue;
        const int parent = entry[1];
        const int kind = entry[2].get<int>() & 3;
        if (kind == 3) {
          pathOf.push_back("box");
          continue;
        }
        ASSERT_EQ(6u, entry.size()) << entry;
        const std::string move = std::to_string(entry[5].get<int>());
        const std::string path =
            parent < 0 ? ""
            : pathOf[static_cast<std::size_t>(parent)].empty()
                ? move
                : pathOf[static_cast<std::size_t>(parent)] + "." + move;
        EXPECT_EQ(names.at(path), entry[4]) << path;
        pathOf.push_back(path);
      }
      // The cuts against the trace's.
      std::vector<nlohmann::json> traced;
      for (const std::string& line :
           linesOf(out(tree, {"--trace", "--json", "--names"}, order))) {
        auto event = nlohmann::json::parse(line);
        if (event["event"] == "cut") traced.push_back(event);
      }
      ASSERT_EQ(traced.size(), cuts.size());
      for (std::size_t i = 0; i < cuts.size(); ++i) {
        const auto& cut = cuts[i];
        const std::string own = pathOf[cut[1].get<std::size_t>()];
        EXPECT_EQ(pathKey(traced[i]["path"]), own);
        ASSERT_EQ(traced[i]["skipped"].size(), cut[5].size());
        for (std::size_t j = 0; j < cut[5].size(); ++j) {
          const std::string move = std::to_string(cut[5][j].get<int>());
          const std::string path = own.empty() ? move : own + "." + move;
          EXPECT_EQ(pathKey(traced[i]["skipped"][j]), path);
          // The name's number, as the page spells it (names.h).
          std::size_t n = cut[7][j].get<std::size_t>() + 1;
          std::string letters;
          for (; n > 0; n /= 26) {
            --n;
            letters.insert(letters.begin(), static_cast<char>('A' + n % 26));
          }
          EXPECT_EQ(names.at(path), letters);
        }
      }
    }
  }
}

// As written, the page's data has no "order" and no moves: the same bytes
// as before the orders came.
TEST_F(orderNames, TheWrittenOrdersPageIsUnchanged) {
  const std::string plain = out(trees[1], {"--html", "--names"});
  EXPECT_EQ(std::string::npos, plain.find("\"order\""));
  EXPECT_NE(std::string::npos, plain.find("[3,-1,4,0,\"A\"]"));
  EXPECT_EQ(plain, out(trees[1], {"--html", "--names", "--order=as-written"}));
}

}  // namespace
