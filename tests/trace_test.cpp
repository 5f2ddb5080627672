// The search as it happens: the events searchTree tells a visitor that
// follows the window, the trace and the JSON trace written from them, and
// the names of positions. Traces worked out by hand, then properties that
// tie the events to minimax and to the search's other outputs on random
// trees.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis.h"
#include "example_outputs.h"
#include "json_trace.h"
#include "names.h"
#include "report.h"
#include "trace.h"
#include "tree_helpers.h"

namespace {

node evaluated(std::string_view text) {
  node root = parseWhole(text);
  linkChildren(&root);
  minmax(&root);
  return root;
}

std::string jsonTraceOf(std::string_view text, int depth = -1) {
  node root = evaluated(text);
  std::ostringstream out;
  writeJsonTrace(root, out, depth);
  return out.str();
}

std::string traceOf(std::string_view text, int depth = -1, bool ascii = false,
                    bool names = false) {
  node root = evaluated(text);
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

}  // namespace
