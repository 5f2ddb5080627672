// The committed example picture of the README, kept up to date with what
// the program writes: doc/example.dot is tarvok --dot's output for
// doc/example_tree.txt, and doc/example.svg shows its nodes and edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "run/run.h"

namespace {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// How often `what` stands in `text`.
std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t found = 0;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + what.size())) {
    ++found;
  }
  return found;
}

// The picture in the README: doc/example.svg, made by dot from
// doc/example.dot, which is tarvok's --dot output for doc/example_tree.txt
// (scripts/make_example remakes both).
TEST(writeDot, CommittedExampleIsUpToDate) {
  const std::filesystem::path doc = TARVOK_DOC_DIR;
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  const std::string tree = (doc / "example_tree.txt").string();
  ASSERT_EQ(0, run({"tarvok", "--dot", tree}, in, out, err)) << err.str();
  const std::string dot = slurp(doc / "example.dot");
  EXPECT_EQ(out.str(), dot)
      << "doc/example.dot is out of date: run scripts/make_example";

  // The SVG shows the nodes of that graph with their labels (in an order
  // of dot's own).
  std::vector<std::string> want;
  for (std::size_t at = dot.find(" [shape="); at != std::string::npos;
       at = dot.find(" [shape=", at + 1)) {
    const std::size_t id = dot.rfind('\n', at) + 3;  // after "\n  "
    const std::size_t label = dot.find("label=\"", at) + 7;
    want.push_back(dot.substr(id, at - id) + ": " +
                   dot.substr(label, dot.find('"', label) - label));
  }
  const std::string svg = slurp(doc / "example.svg");
  std::vector<std::string> shown;
  const std::string nodeStart = "class=\"node\">\n<title>";
  for (std::size_t at = svg.find(nodeStart); at != std::string::npos;
       at = svg.find(nodeStart, at + 1)) {
    const std::size_t id = at + nodeStart.size();
    const std::size_t text = svg.find('>', svg.find("<text", id)) + 1;
    std::string label = svg.substr(text, svg.find('<', text) - text);
    // dot writes a "-" as "&#45;".
    if (label.compare(0, 5, "&#45;") == 0) label.replace(0, 5, "-");
    shown.push_back(svg.substr(id, svg.find('<', id) - id) + ": " + label);
  }
  std::sort(want.begin(), want.end());
  std::sort(shown.begin(), shown.end());
  EXPECT_FALSE(want.empty());
  EXPECT_EQ(want, shown)
      << "doc/example.svg is out of date: run scripts/make_example";
  EXPECT_EQ(occurrences(dot, " -> "), occurrences(svg, "class=\"edge\""));
}

}  // namespace
