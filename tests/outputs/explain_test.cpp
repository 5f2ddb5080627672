// The analysis as a short report (--explain): reports worked out by hand,
// the lists that show seven entries whole and count from the eighth, and
// the documents showing the example's report and object as written.
#include "outputs/explain.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "outputs/json.h"
#include "support/example_outputs.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

// --explain's report of `text`.
std::string explainOf(std::string_view text) {
  node root = evaluatedTree(text);
  std::ostringstream out;
  writeExplain(root, out);
  return out.str();
}

TEST(analysis, ExplainsInAFewShortLines) {
  struct Case {
    int line;
    std::string text;
    std::string report;
  };
  const Case cases[] = {
      {__LINE__, example, exampleReport},
      {__LINE__, "()",
       "value:        -2147483648\n"
       "to move:      max, the maximizing player\n"
       "best move:    none, the root has no moves\n"
       "move values:  none\n"
       "line of play: none\n"
       "size:         1 position, 1 without children, height 0\n"
       "alpha-beta:   value -2147483648, visits 1 of 1 position and 1 of 1 "
       "without children\n"
       "pruned leaves: none\n"
       "pruned:       none\n"},
      // A list of seven is shown whole, a longer one by five entries and a
      // count of the rest: seven tied moves among eight, and the last
      // move's 1, below alpha 9, cuts its seven siblings.
      {__LINE__, "(9,9,9,9,9,9,9,(1,2,3,4,5,6,7,8))",
       "value:        9\n"
       "to move:      max, the maximizing player\n"
       "best moves:   1, 2, 3, 4, 5, 6, 7\n"
       "move values:  1: 9, 2: 9, 3: 9, 4: 9, 5: 9, and 3 more\n"
       "line of play: 1 (9)\n"
       "size:         17 positions, 15 without children, height 2\n"
       "alpha-beta:   value 9, visits 10 of 17 positions and 8 of 15 without "
       "children\n"
       "pruned leaves: 2, 3, 4, 5, 6, 7, 8\n"
       "pruned:       8.2, 8.3, 8.4, 8.5, 8.6, 8.7, 8.8\n"},
      // Eight tied moves, and eight pruned leaves: five and "3 more".
      {__LINE__, "(9,9,9,9,9,9,9,9,(1,2,3,4,5,6,7,8,9))",
       "value:        9\n"
       "to move:      max, the maximizing player\n"
       "best moves:   1, 2, 3, 4, 5, and 3 more\n"
       "move values:  1: 9, 2: 9, 3: 9, 4: 9, 5: 9, and 4 more\n"
       "line of play: 1 (9)\n"
       "size:         19 positions, 17 without children, height 2\n"
       "alpha-beta:   value 9, visits 11 of 19 positions and 9 of 17 without "
       "children\n"
       "pruned leaves: 2, 3, 4, 5, 6, and 3 more\n"
       "pruned:       9.2, 9.3, 9.4, 9.5, 9.6, and 3 more\n"},
      {__LINE__, nested(8, "4"),
       "value:        4\n"
       "to move:      max, the maximizing player\n"
       "best move:    1\n"
       "move value:   1: 4\n"
       "line of play: 1 (4), 1 (4), 1 (4), 1 (4), 1 (4), and 3 more\n"
       "size:         9 positions, 1 without children, height 8\n"
       "alpha-beta:   value 4, visits 9 of 9 positions and 1 of 1 without "
       "children\n"
       "pruned leaves: none\n"
       "pruned:       none\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(c.report, explainOf(c.text));
  }
}

TEST(explainLists, ShowSevenEntriesWholeAndCountFromTheEighth) {
  struct Case {
    int line;
    std::string text;
    std::string shown;  // a line the report must hold
  };
  const Case cases[] = {
      {__LINE__, "(9,9,9,9,9,9,9)", "best moves:   1, 2, 3, 4, 5, 6, 7\n"},
      {__LINE__, "(9,9,9,9,9,9,9,9)",
       "best moves:   1, 2, 3, 4, 5, and 3 more\n"},
      {__LINE__, "(1,2,3,4,5,6,7)",
       "move values:  1: 1, 2: 2, 3: 3, 4: 4, 5: 5, 6: 6, 7: 7\n"},
      {__LINE__, "(1,2,3,4,5,6,7,8)",
       "move values:  1: 1, 2: 2, 3: 3, 4: 4, 5: 5, and 3 more\n"},
      {__LINE__, "(((((((4)))))))",
       "line of play: 1 (4), 1 (4), 1 (4), 1 (4), 1 (4), 1 (4), 1 (4)\n"},
      {__LINE__, "((((((((4))))))))",
       "line of play: 1 (4), 1 (4), 1 (4), 1 (4), 1 (4), and 3 more\n"},
      {__LINE__, "(9,(1,2,3,4,5,6,7,8))",
       "pruned:       2.2, 2.3, 2.4, 2.5, 2.6, 2.7, 2.8\n"},
      {__LINE__, "(9,(1,2,3,4,5,6,7,8,9))",
       "pruned:       2.2, 2.3, 2.4, 2.5, 2.6, and 3 more\n"},
      // The pruned leaves are listed by value, seven whole and eight by
      // five and a count: the cutting leaf 1 is not among them.
      {__LINE__, "(9,(1,20,30,40,50,60,70,80))",
       "pruned leaves: 20, 30, 40, 50, 60, 70, 80\n"},
      {__LINE__, "(9,(1,20,30,40,50,60,70,80,90))",
       "pruned leaves: 20, 30, 40, 50, 60, and 3 more\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const std::string report = explainOf(c.text);
    EXPECT_NE(std::string::npos, report.find(c.shown)) << report;
  }
}

std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The text between the line `after` and the next `end`, or "" if there is
// none.
std::string blockAfter(const std::string& text, const std::string& after,
                       const std::string& end) {
  const std::size_t from = text.find(after);
  if (from == std::string::npos) return "";
  const std::size_t start = from + after.size();
  const std::size_t stop = text.find(end, start);
  return stop == std::string::npos ? "" : text.substr(start, stop - start);
}

// The README, the usage guide and the manual page show the example's
// report, and the guide its JSON object, as tarvok writes them.
TEST(analysis, IsDocumentedAsWritten) {
  const std::string readme = fileText(TARVOK_DOC_DIR "/../README.md");
  const std::string usage = fileText(TARVOK_DOC_DIR "/usage.md");
  std::string page = fileText(TARVOK_DOC_DIR "/tarvok.1");
  for (std::size_t at = 0; (at = page.find("\\-", at)) != std::string::npos;) {
    page.erase(at, 1);
  }
  page = page.substr(page.find(".SH EXAMPLES"));
  const std::string echo = "$ echo '((3,12,8),(2,4,6),(14,5,2))' | ";
  EXPECT_EQ(exampleReport,
            blockAfter(readme, echo + "tarvok --explain -\n", "```"));
  EXPECT_EQ(exampleReport,
            blockAfter(usage, echo + "tarvok --explain -\n", "```"));
  EXPECT_EQ(exampleMinReport,
            blockAfter(usage, echo + "tarvok --root=min --explain -\n", "```"));
  EXPECT_EQ(exampleReport,
            blockAfter(page,
                       "$ echo \\(aq((3,12,8),(2,4,6),(14,5,2))\\(aq | "
                       "tarvok --explain -\n",
                       ".EE"));
  EXPECT_EQ(exampleJson, blockAfter(usage, "```json\n", "```"));
  node root = evaluatedTree(example);
  std::ostringstream json;
  writeJson(root, json);
  EXPECT_EQ(exampleJson, json.str());
}

}  // namespace
