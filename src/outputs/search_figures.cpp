// The figures of an algorithm's run, written: searchFiguresJson and
// searchFiguresReport, declared in search_figures.h.
#include "outputs/search_figures.h"

#include <cstdio>
#include <string_view>

namespace {

// Six significant digits, as JSON and the report write them.
std::string number(double value) {
  char text[32];
  // The longest finite result, such as "-1.23457e+308", has 13 characters, so 32 bytes leave ample
  // room. %g drops trailing zeros: 3.0 gives "3" and 2.5 gives "2.5".
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string orderWords(moveOrder order) {
  if (order == moveOrder::asWritten) return "as written";
  if (order == moveOrder::shuffle) return "shuffled";
  // The remaining orders read as orderName's word followed by "first", so a new order needs a name
  // that fits that phrase or a case of its own above.
  return std::string(orderName(order)) + " first";
}

// The levels the report lists before "and N more".
constexpr std::size_t levelsShown = 16;

}  // namespace

std::string searchFiguresJson(const algorithmFigures& f) {
  // The algorithm's and the order's names go between the quotes unescaped, so they must hold no
  // quote, backslash or control character.
  std::string out = "{\"algorithm\": \"";
  out += algorithmName(f.algorithm);
  out += "\", \"order\": \"";
  out += orderName(f.order);
  out += "\", \"value\": " + std::to_string(f.value) +
         ", \"visited\": " + std::to_string(f.visited) +
         ", \"distinct_visited\": " + std::to_string(f.distinctVisited) +
         ", \"leaves_visited\": " + std::to_string(f.leavesVisited) +
         ", \"distinct_leaves_visited\": " +
         std::to_string(f.distinctLeavesVisited) +
         ", \"passes\": " + std::to_string(f.passes) +
         ", \"researches\": " + std::to_string(f.researches) +
         ", \"cuts\": " + std::to_string(f.cuts) +
         ", \"first_child_cuts\": " + std::to_string(f.firstChildCuts) +
         ", \"effective_branching\": " + number(f.effectiveBranching) +
         ", \"depths\": [";
  // Empty before the first object and ", " from then on, so no comma trails; with no depths the
  // array is "[]".
  const char* separator = "";
  for (const depthFigures& depth : f.depths) {
    out += separator;
    out += "{\"visited\": " + std::to_string(depth.visited) +
           ", \"cuts\": " + std::to_string(depth.cuts) + "}";
    separator = ", ";
  }
  return out + "]}";
}

std::string searchFiguresReport(const algorithmFigures& f) {
  // Each label is padded to 14 characters so that the figures line up in one column; a new line
  // should keep that width.
  std::string out = "search:       ";
  out += algorithmName(f.algorithm);
  out += ", children " + orderWords(f.order) + "\n";
  out += "visited:      " + std::to_string(f.visited) + " positions (" +
         std::to_string(f.distinctVisited) + " distinct), " +
         std::to_string(f.leavesVisited) + " leaves evaluated (" +
         std::to_string(f.distinctLeavesVisited) + " distinct)\n";
  out += "passes:       " + std::to_string(f.passes) + ", re-searches " +
         std::to_string(f.researches) + "\n";
  out += "cuts:         " + std::to_string(f.cuts) + ", " +
         std::to_string(f.firstChildCuts) + " of them at a first child\n";
  out += "by depth:     ";
  for (std::size_t level = 0;
       level < f.depths.size() && level < levelsShown; ++level) {
    // The index in `depths` is the level itself. Levels with 1 visited and 0 cuts, then 3 and 1,
    // give "0: 1/0, 1: 3/1".
    out += (level == 0 ? "" : ", ") + std::to_string(level) + ": " +
           std::to_string(f.depths[level].visited) + "/" +
           std::to_string(f.depths[level].cuts);
  }
  // With 20 levels this adds ", and 4 more"; with exactly 16 it adds nothing. The test also keeps
  // the unsigned subtraction from wrapping.
  if (f.depths.size() > levelsShown) {
    out += ", and " + std::to_string(f.depths.size() - levelsShown) + " more";
  }
  out += " (visited/cuts)\n";
  out += "branching:    " + number(f.effectiveBranching) +
         ", effective\n";
  return out;
}
