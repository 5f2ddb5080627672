// The outputs together: what writeResult writes of one tree in each form
// with the minimizing player at the root, worked out by hand for the
// example and tied on random trees to the negated tree with the maximizing
// player, and the writers of the analysis leaving the tree as it is.
#include "outputs/outputs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/example_outputs.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

TEST(analysis, LeavesTheNodesBoundsAndValuesAsTheyAre) {
  node root = evaluatedTree("((3,12,8),(2,4,6),(14,5,2))");
  const std::string before = values(&root);
  std::ostringstream sink;
  writeJson(root, sink);
  writeExplain(root, sink);
  EXPECT_EQ(before, values(&root));
  node* pruned = root.getChildAt(1)->getChildAt(1);
  EXPECT_EQ(INT_MIN, pruned->getAlpha());
  EXPECT_EQ(INT_MAX, pruned->getBeta());
}

// ---------------------------------------------------------------------------
// The minimizing player at the root.

// Every output of `text` with `root` moving at the root.
struct outputsOf {
  std::string json, report, drawing, graph;
  outputsOf(std::string_view text, player rootPlayer) {
    node root = evaluatedTree(text, rootPlayer);
    auto written = [&](outputFormat form) {
      outputRequest request;
      request.form = form;
      request.root = rootPlayer;
      std::ostringstream out;
      writeResult(request, root, out);
      return out.str();
    };
    json = written(outputFormat::json);
    report = written(outputFormat::explain);
    drawing = written(outputFormat::tree);
    graph = written(outputFormat::dot);
  }
};

TEST(rootMin, GivesTheExamplesFiguresWorkedOutByHand) {
  const outputsOf min(example, player::min);
  EXPECT_EQ(exampleMinJson, min.json);
  EXPECT_EQ(exampleMinReport, min.report);
  EXPECT_EQ(exampleMinDrawing, min.drawing);
  EXPECT_EQ(exampleMinGraph, min.graph);
  // The default is the plain program's.
  const outputsOf max(example, player::max);
  EXPECT_EQ(exampleJson, max.json);
  EXPECT_EQ(exampleReport, max.report);
  EXPECT_EQ(exampleDrawing, max.drawing);
  EXPECT_EQ(exampleGraph, max.graph);
}

// A random tree without empty groups, with leaves from a small range (ties
// are common, and so are cuts) or at the edges of -2147483646 to
// 2147483646, written out twice: as is, and with every leaf negated.
void randomPair(std::mt19937& random, int budget, int depth, std::string& text,
                std::string& negated) {
  text += '(';
  negated += '(';
  const int items = 1 + static_cast<int>(random() % 5);
  for (int i = 0; i < items; ++i) {
    if (i) {
      text += ',';
      negated += ',';
    }
    if (depth < 6 && budget > 0 && random() % 3 == 0) {
      randomPair(random, budget / 2, depth + 1, text, negated);
      continue;
    }
    const int edge = 2147483646;
    const int pick = static_cast<int>(random() % 13);
    const int leaf = pick == 11 ? edge : pick == 12 ? -edge : pick - 5;
    text += std::to_string(leaf);
    negated += std::to_string(-leaf);
  }
  text += ')';
  negated += ')';
}

// `picture` with the roles swapped and every value negated: "max 3" and
// "min -3" change places, "leaf 3" becomes "leaf -3", "triangle" and
// "invtriangle" change places, and label="3" becomes label="-3".
std::string mirrored(const std::string& picture) {
  std::string out;
  std::size_t i = 0;
  auto at = [&](std::string_view word) {
    return picture.compare(i, word.size(), word) == 0;
  };
  while (i < picture.size()) {
    if (at("invtriangle")) {
      out += "triangle";
      i += 11;
      continue;
    }
    if (at("triangle")) {
      out += "invtriangle";
      i += 8;
      continue;
    }
    std::string_view role;
    for (std::string_view word : {"max ", "min ", "leaf ", "label=\""}) {
      if (at(word)) role = word;
    }
    const std::size_t sign = i + role.size();
    const bool negative = sign < picture.size() && picture[sign] == '-';
    const std::size_t digits = sign + negative;
    if (role.empty() || digits >= picture.size() ||
        !std::isdigit(static_cast<unsigned char>(picture[digits]))) {
      out += picture[i++];
      continue;
    }
    out += role == "max " ? "min " : role == "min " ? "max " : role;
    std::size_t end = digits;
    while (end < picture.size() &&
           std::isdigit(static_cast<unsigned char>(picture[end]))) {
      ++end;
    }
    const std::string number = picture.substr(digits, end - digits);
    if (!negative && number != "0") out += '-';
    out += number;
    i = end;
  }
  return out;
}

// With the root minimizing, a tree is worth what its negated tree is worth
// with the root maximizing, negated back; and the search visits and prunes
// the same positions, since negation maps each cut onto the other player's.
TEST(rootMin, EqualsTheNegatedTreeNegatedBack) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 1000; ++round) {
    std::string text, negated;
    randomPair(random, 1 + round % 50, 0, text, negated);
    SCOPED_TRACE(text);
    const outputsOf min(text, player::min);
    const outputsOf max(negated, player::max);
    const nlohmann::json a = nlohmann::json::parse(min.json);
    const nlohmann::json b = nlohmann::json::parse(max.json);
    EXPECT_EQ(a["value"], -b["value"].get<int>());
    EXPECT_EQ(a["best_moves"], b["best_moves"]);
    std::vector<int> moveValues = b["move_values"].get<std::vector<int>>();
    for (int& v : moveValues) v = -v;
    EXPECT_EQ(a["move_values"].get<std::vector<int>>(), moveValues);
    ASSERT_EQ(a["line"].size(), b["line"].size());
    for (std::size_t i = 0; i < a["line"].size(); ++i) {
      EXPECT_EQ(a["line"][i]["move"], b["line"][i]["move"]);
      EXPECT_EQ(a["line"][i]["value"], -b["line"][i]["value"].get<int>());
    }
    for (const char* key : {"positions", "leaves", "height"}) {
      EXPECT_EQ(a[key], b[key]) << key;
    }
    EXPECT_EQ(a["alpha_beta"]["value"], -b["alpha_beta"]["value"].get<int>());
    EXPECT_EQ(a["alpha_beta"]["visited"], b["alpha_beta"]["visited"]);
    EXPECT_EQ(a["alpha_beta"]["leaves_visited"],
              b["alpha_beta"]["leaves_visited"]);
    EXPECT_EQ(a["alpha_beta"]["pruned"], b["alpha_beta"]["pruned"]);
    EXPECT_EQ(min.drawing, mirrored(max.drawing));
    EXPECT_EQ(min.graph, mirrored(max.graph));
  }
}

}  // namespace
