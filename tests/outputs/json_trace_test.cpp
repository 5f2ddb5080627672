// The search as it happens, as JSON Lines (--trace --json): the example
// event by event, beside its text trace, the events of a root that stops
// at once, and on random trees the events against a plain alpha-beta
// search and the skipped paths against --json's pruned ones.
#include "outputs/json_trace.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/json.h"
#include "outputs/trace.h"
#include "support/example_outputs.h"
#include "support/trace_check.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

std::string jsonTraceOf(std::string_view text, int depth = -1) {
  node root = evaluatedTree(text);
  std::ostringstream out;
  writeJsonTrace(root, out, depth);
  return out.str();
}

std::string traceOf(std::string_view text, int depth = -1, bool ascii = false,
                    bool names = false) {
  node root = evaluatedTree(text);
  std::ostringstream out;
  writeTrace(root, out, depth, ascii, names);
  return out.str();
}

TEST(trace, WritesTheExampleEventByEvent) {
  EXPECT_EQ(exampleJsonTrace, jsonTraceOf(example));
  EXPECT_EQ(exampleTrace, traceOf(example));
  // Every line is one JSON object, the root's path [].
  std::istringstream lines(exampleJsonTrace);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    const nlohmann::json event = nlohmann::json::parse(line);
    EXPECT_TRUE(event["path"].is_array());
    ++count;
  }
  EXPECT_EQ(23, count);
}

TEST(trace, WritesTheSameEventsAsJsonLines) {
  EXPECT_EQ(
      "{\"event\": \"enter\", \"path\": [], \"player\": \"leaf\", \"alpha\": "
      "-2147483648, \"beta\": 2147483647}\n"
      "{\"event\": \"leave\", \"path\": [], \"value\": -2147483648, "
      "\"bound\": \"exact\", \"alpha\": -2147483648, \"beta\": 2147483647}\n",
      jsonTraceOf("()"));
  EXPECT_EQ(
      "{\"event\": \"enter\", \"path\": [], \"player\": \"max\", \"alpha\": "
      "-2147483648, \"beta\": 2147483647}\n"
      "{\"event\": \"enter\", \"path\": [1], \"player\": \"leaf\", \"alpha\": "
      "-2147483648, \"beta\": 2147483647}\n"
      "{\"event\": \"leave\", \"path\": [1], \"value\": 2147483647, "
      "\"bound\": \"exact\", \"alpha\": -2147483648, \"beta\": 2147483647}\n"
      "{\"event\": \"cut\", \"path\": [], \"value\": 2147483647, \"alpha\": "
      "-2147483648, \"beta\": 2147483647, \"skipped\": [[2], [3]]}\n"
      "{\"event\": \"leave\", \"path\": [], \"value\": 2147483647, "
      "\"bound\": \"lower\", \"alpha\": -2147483648, \"beta\": 2147483647}\n",
      jsonTraceOf("((),(3,()),4)"));
}

// ---------------------------------------------------------------------------
// Properties on random trees.

// A random tree text: groups of up to five items, some of them empty,
// leaves from a small range so that ties are common, up to seven levels.
std::string randomTree(std::mt19937& random, int budget, int depth = 0) {
  std::string text = "(";
  const int items = static_cast<int>(random() % 6);
  for (int i = 0; i < items && budget > 0; ++i) {
    if (i) text += ',';
    --budget;
    if (depth < 7 && random() % 3 == 0) {
      text += randomTree(random, budget / 2, depth + 1);
    } else {
      text += std::to_string(static_cast<int>(random() % 9) - 4);
    }
  }
  return text + ")";
}

TEST(trace, AgreesWithMinimaxAndTheSearchOnRandomTrees) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 1500; ++round) {
    const std::string text = randomTree(random, 1 + round % 50);
    SCOPED_TRACE(text);
    node root = evaluatedTree(text);
    int failures = 0;
    traceCheck::check(root, [&](const std::string& what) {
      if (failures++ < 3) ADD_FAILURE() << what;
    });
    if (failures != 0) break;

    // The skipped paths are the JSON's pruned ones, in order.
    std::ostringstream json;
    writeJson(root, json);
    const auto pruned = nlohmann::json::parse(json.str())["alpha_beta"]["pruned"]
                            .get<std::vector<std::vector<std::size_t>>>();
    std::vector<std::vector<std::size_t>> skipped;
    std::istringstream events(jsonTraceOf(text));
    for (std::string line; std::getline(events, line);) {
      const nlohmann::json event = nlohmann::json::parse(line);
      if (event["event"] != "cut") continue;
      for (const auto& path : event["skipped"]) {
        skipped.push_back(path.get<std::vector<std::size_t>>());
      }
    }
    EXPECT_EQ(pruned, skipped);
  }
}

}  // namespace
