// Batches on the real program: several operands, --lines from files and
// from a pipe, every output form, failures that do not stop the run, the
// same bytes at every --jobs, answers that stream out of a slow pipe, runs
// short of threads, dot and GNU parallel over the output. The suites'
// names start with "batch", so that the ThreadSanitizer preset runs them.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "run/command_line.h"
#include "support/messages.h"
#include "support/run_binary.h"
#include "support/thread_limit.h"
#include "support/tree_helpers.h"

namespace {

// What strict reading says of "(3 5)" on line LINE of NAME.
std::string spaceInLeaf(const std::string& name, int line) {
  const std::string at = name + ":" + std::to_string(line) + ":4: ";
  const std::string number = std::to_string(line);
  return at + "error: expected ',' or ')' after the leaf 3, found '5'\n" +
         std::string(5 - number.size(), ' ') + number + " | (3 5)\n" +
         "      |    ^\n" + at +
         "note: with --lenient, this text is read leniently and gives 35\n";
}

const std::string outOfRange =
    "leaf 2147483648 is out of range: leaves run from -2147483647 to "
    "2147483647";

// The inputs every row may name, in the test's directory.
const std::pair<const char*, const char*> files[] = {
    {"good.txt", "((3,5),(2,9))\n"},
    {"bad.txt", "(3 5)\n"},
    // Empty and blank lines, a bad tree in the middle, no last line end.
    {"lines.txt", "(1,2)\n\n  \t\n((3,5),(2,9))\n(3 5)\n(7)"},
    {"crlf.txt", "(1,2)\r\n(3 5)\r\n\r\n(4)\r\n"},
    {"empty.txt", ""},
    {"blank.txt", "\n \n\t\n"},
};

class batchProgram : public programTest {
 protected:
  void SetUp() override {
    programTest::SetUp();
    for (const auto& [name, text] : files) {
      std::ofstream(directory / name, std::ios::binary) << text;
    }
  }
};

TEST_F(batchProgram, WritesOneRecordATreeAndGoesOnPastFailures) {
  struct Case {
    int line;
    invocation how;
    int status;
    std::string out;
    std::string err;
  };
  const std::string linesText = "(1,2)\n\n  \t\n((3,5),(2,9))\n(3 5)\n(7)";
  const Case cases[] = {
      // Several files: NAME: VALUE, a bad one in the middle.
      {__LINE__,
       {{"good.txt", "bad.txt", "good.txt"}, {}, {}},
       1,
       "good.txt: 3\nbad.txt: error\ngood.txt: 3\n",
       spaceInLeaf("bad.txt", 1)},
      {__LINE__, {{"good.txt", "good.txt"}, {}, {}}, 0,
       "good.txt: 3\ngood.txt: 3\n", ""},
      // A file that cannot be read, one with no tree: a record each.
      {__LINE__,
       {{"good.txt", "missing.txt", "empty.txt", "good.txt"}, {}, {}},
       1,
       "good.txt: 3\nmissing.txt: error\nempty.txt: error\ngood.txt: 3\n",
       "tarvok: missing.txt: No such file or directory\n"
       "tarvok: empty.txt holds no tree\n"},
      // "-" among the files is standard input, read whole.
      {__LINE__,
       {{"good.txt", "-"}, "\n(4,(1,2))\n", {}},
       0,
       "good.txt: 3\n-: 4\n",
       ""},
      // --lines: one tree a line, blank lines skipped, the last line
      // without its line end; the bad line's error carries its number.
      {__LINE__,
       {{"--lines", "lines.txt"}, {}, {}},
       1,
       "2\n3\nlines.txt:5: error\n7\n",
       spaceInLeaf("lines.txt", 5)},
      {__LINE__,
       {{"--lines", "-"}, linesText, {}},
       1,
       "2\n3\n-:5: error\n7\n",
       spaceInLeaf("<stdin>", 5)},
      {__LINE__,
       {{"--lines"}, linesText, {}},
       1,
       "2\n3\n-:5: error\n7\n",
       spaceInLeaf("<stdin>", 5)},
      // CR LF line ends: the CR is no part of the tree, nor of the excerpt.
      {__LINE__,
       {{"--lines", "crlf.txt"}, {}, {}},
       1,
       "2\ncrlf.txt:2: error\n4\n",
       spaceInLeaf("crlf.txt", 2)},
      // Several inputs by lines; an input with no tree writes nothing.
      {__LINE__,
       {{"--lines", "good.txt", "empty.txt", "blank.txt", "crlf.txt"}, {}, {}},
       1,
       "good.txt: 3\ncrlf.txt: 2\ncrlf.txt:2: error\ncrlf.txt: 4\n",
       spaceInLeaf("crlf.txt", 2)},
      {__LINE__, {{"--lines", "empty.txt", "blank.txt"}, {}, {}}, 0, "", ""},
      {__LINE__,
       {{"--lines", "missing.txt", "good.txt"}, {}, {}},
       1,
       "missing.txt: error\ngood.txt: 3\n",
       "tarvok: missing.txt: No such file or directory\n"},
      // -f reads the data file's lines, leniently as -f always does; an
      // error there has the tree's line and no column.
      {__LINE__,
       {{"-f", "--lines"}, {}, "(1,2)\n x(3)\n(2147483648)\n(5"},
       1,
       "2\n3\ntarvok_data.txt:3: error\n-2147483648\n",
       "tarvok_data.txt:3: error: " + outOfRange + "\n"},
      {__LINE__, {{"--lines", "-f"}, {}, {}}, 1, "tarvok_data.txt: error\n",
       "File not found, or could not be opened.\n"},
      // --lenient reads FILE's lines the same way.
      {__LINE__,
       {{"--lines", "--lenient", "-"}, "(3 5)\n" + nested(10001, "1") + "\n", {}},
       1,
       "35\n-:2: error\n",
       "<stdin>:2: error: groups nest deeper than 10000 levels, the most a "
       "tree may have\n"},
      // A tree nested to the limit, on a worker's stack or this one's.
      {__LINE__,
       {{"--lines", "--jobs=1", "-"}, "(1)\n" + nested(10000, "7") + "\n(2)\n", {}},
       0,
       "1\n7\n2\n",
       ""},
      {__LINE__,
       {{"--lines", "--jobs=3", "-"}, "(1)\n" + nested(10000, "7") + "\n(2)\n", {}},
       0,
       "1\n7\n2\n",
       ""},
      // Standard output that cannot be written ends the batch.
      {__LINE__,
       {{"--lines", "--jobs=2", "-"}, "(1)\n(2)\n", {}, output::full},
       1,
       "",
       "tarvok: cannot write to standard output\n"},
      // --jobs with one operand and no --lines: the run of one tree.
      {__LINE__, {{"--jobs=2", "good.txt"}, {}, {}}, 0, "3\n", ""},
      // Usage errors.
      {__LINE__, {{"--jobs=0", "good.txt"}, {}, {}}, 2, "",
       usageError("--jobs=N takes a number of threads, 1 or more, not '0'")},
      {__LINE__, {{"--jobs=two", "--lines"}, {}, {}}, 2, "",
       usageError("--jobs=N takes a number of threads, 1 or more, not 'two'")},
      {__LINE__, {{"--jobs", "good.txt"}, {}, {}}, 2, "",
       usageError("option '--jobs' needs a value: --jobs=N, N threads at most")},
      {__LINE__, {{"--html", "good.txt", "bad.txt"}, {}, {}}, 2, "",
       usageError("--html writes the page of one tree: not with --lines or "
                  "more than one input")},
      {__LINE__, {{"--lines", "--html=2"}, {}, {}}, 2, "",
       usageError("--html writes the page of one tree: not with --lines or "
                  "more than one input")},
      {__LINE__, {{"--lines=1"}, {}, {}}, 2, "",
       usageError("option '--lines' takes no value")},
      {__LINE__, {{"good.txt", "bad.txt", "-h"}, {}, {}}, 2, "",
       usageError("unexpected argument '-h' after the input 'bad.txt'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const binaryRun done = start(c.how);
    EXPECT_EQ(c.status, done.status);
    EXPECT_EQ(c.out, done.out);
    EXPECT_EQ(c.err, done.err);
  }
}

// Every output option with several trees: a header, a comment or the
// keys that place each tree, and a record for the one that fails.
TEST_F(batchProgram, PlacesEveryOutputFormUnderItsTree) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {__LINE__,
       {"--lines", "--explain", "crlf.txt"},
       "==> crlf.txt:1 <==\n"
       "value:        2\n"
       "to move:      max, the maximizing player\n"
       "best move:    2\n"
       "move values:  1: 1, 2: 2\n"
       "line of play: 2 (2)\n"
       "size:         3 positions, 2 without children, height 1\n"
       "alpha-beta:   value 2, visits 3 of 3 positions and 2 of 2 without "
       "children\n"
       "pruned leaves: none\n"
       "pruned:       none\n"
       "\n"
       "==> crlf.txt:2 <==\n"
       "crlf.txt:2: error\n"
       "\n"
       "==> crlf.txt:4 <==\n"
       "value:        4\n"
       "to move:      max, the maximizing player\n"
       "best move:    1\n"
       "move value:   1: 4\n"
       "line of play: 1 (4)\n"
       "size:         2 positions, 1 without children, height 1\n"
       "alpha-beta:   value 4, visits 2 of 2 positions and 1 of 1 without "
       "children\n"
       "pruned leaves: none\n"
       "pruned:       none\n"},
      {__LINE__,
       {"--tree", "--ascii", "good.txt", "bad.txt"},
       "==> good.txt <==\n"
       "max 3 *\n"
       "|-- min 3 *\n"
       "|   |-- leaf 3 *\n"
       "|   `-- leaf 5\n"
       "`-- min 2\n"
       "    |-- leaf 2\n"
       "    `-- pruned, 1 position\n"
       "\n"
       "==> bad.txt <==\n"
       "bad.txt: error\n"},
      {__LINE__,
       {"--dot=0", "--lines", "crlf.txt"},
       "// crlf.txt:1\n"
       "digraph tarvok {\n"
       "  rankdir=TB;\n"
       "  ordering=out;\n"
       "  0 [shape=triangle, label=\"2\"];\n"
       "  1 [shape=plaintext, label=\"2 positions\"];\n"
       "  0 -> 1 [style=bold];\n"
       "}\n"
       "\n"
       "// crlf.txt:2: error\n"
       "digraph tarvok {\n"
       "  0 [shape=plaintext, label=\"error\"];\n"
       "}\n"
       "\n"
       "// crlf.txt:4\n"
       "digraph tarvok {\n"
       "  rankdir=TB;\n"
       "  ordering=out;\n"
       "  0 [shape=triangle, label=\"4\"];\n"
       "  1 [shape=plaintext, label=\"1 position\"];\n"
       "  0 -> 1 [style=bold];\n"
       "}\n"},
      {__LINE__,
       {"--json", "--lines", "crlf.txt", "missing.txt"},
       "{\"file\": \"crlf.txt\", \"line_number\": 1, \"value\": 2, "
       "\"best_moves\": [2], \"move_values\": [1, 2], \"line\": [{\"move\": "
       "2, \"value\": 2}], \"positions\": 3, \"leaves\": 2, \"height\": 1, "
       "\"alpha_beta\": {\"value\": 2, \"visited\": 3, \"leaves_visited\": "
       "2, \"pruned\": [], \"pruned_leaves\": []}}\n"
       "{\"file\": \"crlf.txt\", \"line_number\": 2, \"error\": "
       "{\"message\": \"expected ',' or ')' after the leaf 3, found '5'\", "
       "\"line\": 2, \"column\": 4}}\n"
       "{\"file\": \"crlf.txt\", \"line_number\": 4, \"value\": 4, "
       "\"best_moves\": [1], \"move_values\": [4], \"line\": [{\"move\": 1, "
       "\"value\": 4}], \"positions\": 2, \"leaves\": 1, \"height\": 1, "
       "\"alpha_beta\": {\"value\": 4, \"visited\": 2, \"leaves_visited\": "
       "1, \"pruned\": [], \"pruned_leaves\": []}}\n"
       "{\"file\": \"missing.txt\", \"line_number\": 0, \"error\": "
       "{\"message\": \"No such file or directory\"}}\n"},
      {__LINE__,
       {"--trace=1", "good.txt", "bad.txt"},
       "==> good.txt <==\n"
       "enter root: max [-inf, +inf]\n"
       "  enter 1: min [-inf, +inf]\n"
       "  leave 1: 3 [-inf, 3]\n"
       "  enter 2: min [3, +inf]\n"
       "  cut 2: 2 \xe2\x89\xa4 alpha 3, skips 2.2\n"
       "  leave 2: \xe2\x89\xa4 2 [3, +inf]\n"
       "leave root: 3 [3, +inf]\n"
       "\n"
       "==> bad.txt <==\n"
       "bad.txt: error\n"},
      {__LINE__,
       {"--json", "good.txt", "bad.txt"},
       "{\"file\": \"good.txt\", \"value\": 3, \"best_moves\": [1], "
       "\"move_values\": [3, 2], \"line\": [{\"move\": 1, \"value\": 3}, "
       "{\"move\": 1, \"value\": 3}], \"positions\": 7, \"leaves\": 4, "
       "\"height\": 2, \"alpha_beta\": {\"value\": 3, \"visited\": 6, "
       "\"leaves_visited\": 3, \"pruned\": [[2, 2]], \"pruned_leaves\": "
       "[9]}}\n"
       "{\"file\": \"bad.txt\", \"error\": {\"message\": \"expected ',' or "
       "')' after the leaf 3, found '5'\", \"line\": 1, \"column\": 4}}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const binaryRun done = start({c.args, std::nullopt, std::nullopt});
    EXPECT_EQ(1, done.status);
    EXPECT_EQ(c.out, done.out);
  }
}

// The JSON Lines parse line by line, with "file" first and, with --lines,
// "line_number" second, and a name that JSON must escape.
TEST_F(batchProgram, WritesJsonLinesThatParse) {
  const std::string odd = "a \"q\"\\\x01\xc3\xa9\xff.txt";
  std::ofstream(directory / odd, std::ios::binary) << "(1)\n(2 3)\n";
  const binaryRun done =
      start({{"--json", "--lines", odd, "lines.txt"}, std::nullopt, {}});
  EXPECT_EQ(1, done.status);
  std::vector<std::string> records;
  std::size_t from = 0;
  for (std::size_t at; (at = done.out.find('\n', from)) != std::string::npos;
       from = at + 1) {
    records.push_back(done.out.substr(from, at - from));
  }
  ASSERT_EQ(6u, records.size());
  const std::pair<std::string, int> placed[] = {
      {"a \"q\"\\\x01\xc3\xa9\xef\xbf\xbd.txt", 1},
      {"a \"q\"\\\x01\xc3\xa9\xef\xbf\xbd.txt", 2},
      {"lines.txt", 1},
      {"lines.txt", 4},
      {"lines.txt", 5},
      {"lines.txt", 6}};
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(records[i]);
    const auto object =
        nlohmann::ordered_json::parse(records[i]);
    ASSERT_TRUE(object.is_object());
    auto key = object.begin();
    EXPECT_EQ("file", key.key());
    EXPECT_EQ(placed[i].first, key.value());
    ++key;
    EXPECT_EQ("line_number", key.key());
    EXPECT_EQ(placed[i].second, key.value());
    ++key;
    const bool bad = i == 1 || i == 4;
    EXPECT_EQ(bad ? "error" : "value", key.key());
  }
}

// The JSON trace of a batch: every event, and the failed tree's one
// record, starts with the keys that place its tree.
TEST_F(batchProgram, PlacesEveryEventOfTheJsonTrace) {
  const binaryRun done =
      start({{"--trace", "--json", "--lines", "crlf.txt"}, std::nullopt, {}});
  EXPECT_EQ(1, done.status);
  EXPECT_EQ(spaceInLeaf("crlf.txt", 2), done.err);
  std::vector<int> lineNumbers;
  std::vector<std::string> events;
  std::size_t from = 0;
  for (std::size_t at; (at = done.out.find('\n', from)) != std::string::npos;
       from = at + 1) {
    const auto object =
        nlohmann::ordered_json::parse(done.out.substr(from, at - from));
    auto key = object.begin();
    ASSERT_EQ("file", key.key());
    EXPECT_EQ("crlf.txt", key.value());
    ++key;
    ASSERT_EQ("line_number", key.key());
    lineNumbers.push_back(key.value());
    ++key;
    events.push_back(key.key() == "event" ? std::string(key.value())
                                          : key.key());
  }
  // (1,2): the root, two leaves; (3 5) fails; (4): the root and one leaf.
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1, 1, 2, 4, 4, 4, 4}), lineNumbers);
  EXPECT_EQ((std::vector<std::string>{"enter", "enter", "leave", "enter",
                                      "leave", "leave", "error", "enter",
                                      "enter", "leave", "leave"}),
            events);
}

// A --dot batch renders with dot: one picture a tree, the failed one too.
// A line longer than the first buffer of --lines (1 MiB) is read whole,
// the buffer growing as often as it must, and the lines after it are read
// too: every record stands, in order. Each long line's last leaf is its
// value, so a line cut short is an error and one read whole gives it.
TEST_F(batchProgram, ReadsLinesLongerThanTheBufferWhole) {
  // "(1," blanks "V)" of `size` bytes in all.
  auto longLine = [](std::size_t size, const std::string& value) {
    return "(1," + std::string(size - 4 - value.size(), ' ') + value + ")";
  };
  struct Case {
    int line;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {__LINE__, {"--lines", "long.txt"}},
      {__LINE__, {"--lines", "--lenient", "long.txt"}},
  };
  {
    std::ofstream file(directory / "long.txt", std::ios::binary);
    file << "(4,2)\n" << longLine(std::size_t{2} << 20, "8") << "\n(3)\r\n"
         << longLine(100000000, "9") << "\r\n(5,6)\n";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const binaryRun run = start({c.args, std::nullopt, std::nullopt});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("4\n8\n3\n9\n6\n", run.out);
    EXPECT_EQ("", run.err);
  }
}

// A name holding control bytes stays on the line of its record, header or
// message: each control byte is written \xHH, as a message writes a byte
// that is not printable; a blank and UTF-8 stay as they are. JSON escapes
// the name its own way, every byte below 0x20 as \u00HH.
TEST_F(batchProgram, WritesControlBytesOfANameAsHex) {
  const std::string split = "q\nz";              // holds (1,2)
  const std::string units = "u\x1e\x1f\x20v";    // holds (1 2)
  const std::string utf8 = "\xc3\xa9t\xc3\xa9";  // holds (3)
  const std::string gone = "m\x7fx\ty";          // missing
  std::ofstream(directory / split, std::ios::binary) << "(1,2)\n";
  std::ofstream(directory / units, std::ios::binary) << "(1 2)\n";
  std::ofstream(directory / utf8, std::ios::binary) << "(3)";
  const std::string unitsError =
      "u\\x1e\\x1f v:1:4: error: expected ',' or ')' after the leaf 1, "
      "found '2'\n"
      "    1 | (1 2)\n"
      "      |    ^\n"
      "u\\x1e\\x1f v:1:4: note: with --lenient, this text is read leniently "
      "and gives 12\n";
  struct Case {
    int line;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {__LINE__, {split, utf8, units, gone}, 1,
       "q\\x0az: 2\n\xc3\xa9t\xc3\xa9: 3\nu\\x1e\\x1f v: error\n"
       "m\\x7fx\\x09y: error\n",
       unitsError + "tarvok: m\\x7fx\\x09y: No such file or directory\n"},
      {__LINE__, {"--lines", units, split}, 1,
       "u\\x1e\\x1f v:1: error\nq\\x0az: 2\n", unitsError},
      {__LINE__, {"--explain", split, units}, 1,
       "==> q\\x0az <==\n",  // the report follows; checked up to it
       unitsError},
      {__LINE__, {"--json", units, split}, 1,
       "{\"file\": \"u\\u001e\\u001f v\", \"error\": {\"message\": "
       "\"expected ',' or ')' after the leaf 1, found '2'\", \"line\": 1, "
       "\"column\": 4}}\n{\"file\": \"q\\u000az\", \"value\": 2, ",
       unitsError},
      // The run of one tree names the file alike.
      {__LINE__, {units}, 1, "", unitsError},
      {__LINE__, {gone}, 1, "",
       "tarvok: m\\x7fx\\x09y: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const binaryRun run = start({c.args, std::nullopt, std::nullopt});
    EXPECT_EQ(c.status, run.status);
    const bool prefix = c.args[0] == "--explain" || c.args[0] == "--json";
    EXPECT_EQ(c.out, prefix ? run.out.substr(0, c.out.size()) : run.out);
    EXPECT_EQ(c.err, run.err);
  }
}

TEST_F(batchProgram, DotBatchRendersOnePictureATree) {
  ASSERT_STRNE("", TARVOK_DOT) << "dot not found: install graphviz";
  const std::string command = std::string("\"") + TARVOK_BINARY +
                              "\" --dot --lines lines.txt | \"" + TARVOK_DOT +
                              "\" -Tsvg > pictures.svg 2>tarvok.err";
  const int status = std::system(("cd \"" + directory.string() + "\" && " +
                                  "{ " + command + "; } 2>dot.err")
                                     .c_str());
  EXPECT_EQ(0, status) << fileText(directory / "dot.err");
  const std::string svg = fileText(directory / "pictures.svg");
  std::size_t pictures = 0;
  for (std::size_t at = svg.find("<svg"); at != std::string::npos;
       at = svg.find("<svg", at + 1)) {
    ++pictures;
  }
  EXPECT_EQ(4u, pictures);
  EXPECT_NE(std::string::npos, svg.find(">error<"));
}

// A random tree in the plain form, and its value, worked out as it is
// written: at most `depth` more levels, the root at `level`.
std::pair<std::string, int> randomTree(std::mt19937& random, int level,
                                       int depth) {
  std::uniform_int_distribution<int> children(0, 5);
  std::uniform_int_distribution<int> leaf(-1000, 1000);
  const bool maximizing = level % 2 == 0;
  int value = maximizing ? INT_MIN : INT_MAX;
  std::string text = "(";
  const int count = children(random);
  for (int i = 0; i < count; ++i) {
    if (i != 0) text += random() % 4 == 0 ? ", " : ",";
    int child;
    if (depth > 0 && random() % 3 == 0) {
      auto [inner, innerValue] = randomTree(random, level + 1, depth - 1);
      text += inner;
      child = innerValue;
    } else {
      child = leaf(random);
      text += std::to_string(child);
    }
    value = maximizing ? std::max(value, child) : std::min(value, child);
  }
  return {text + ")", value};
}

// A large random batch, with blank lines, CR LF line ends, bad trees of
// every kind and deep ones, and the records a correct run writes for it.
struct randomBatch {
  std::string text;
  std::vector<std::string> records;
};

randomBatch makeRandomBatch(unsigned seed, int trees) {
  std::mt19937 random(seed);
  randomBatch batch;
  int line = 0;
  for (int i = 0; i < trees; ++i) {
    ++line;
    const unsigned kind = random() % 100;
    std::string end = kind % 7 == 0 ? "\r\n" : "\n";
    if (kind < 3) {
      batch.text += (kind == 0 ? "" : " \t") + end;
      continue;
    }
    const std::string where = "-:" + std::to_string(line) + ": error";
    if (kind < 6) {
      batch.text += "(1 2)" + end;
      batch.records.push_back(where);
    } else if (kind < 8) {
      batch.text += "(1,(2" + end;
      batch.records.push_back(where);
    } else if (kind < 9) {
      batch.text += "(2147483648,1)" + end;
      batch.records.push_back(where);
    } else if (kind < 10 && i % 50 == 0) {
      batch.text += nested(i % 100 == 0 ? 10001 : 10000, "9") + end;
      batch.records.push_back(i % 100 == 0 ? where : "9");
    } else {
      auto [tree, value] = randomTree(random, 0, 6);
      batch.text += tree + end;
      batch.records.push_back(std::to_string(value));
    }
  }
  return batch;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos;
       from = at + 1) {
    lines.push_back(text.substr(from, at - from));
  }
  if (from != text.size()) lines.push_back(text.substr(from));
  return lines;
}

class batchJobs : public programTest {};

TEST_F(batchJobs, WriteTheSameBytesOnBothStreamsWhateverTheThreads) {
  const randomBatch batch = makeRandomBatch(19, 20000);
  const binaryRun one = start({{"--lines", "--jobs=1", "-"}, batch.text, {}});
  EXPECT_EQ(1, one.status);
  EXPECT_EQ(batch.records, linesOf(one.out));
  for (const char* jobs : {"--jobs=2", "--jobs=8"}) {
    SCOPED_TRACE(jobs);
    const binaryRun many = start({{"--lines", jobs, "-"}, batch.text, {}});
    EXPECT_EQ(one.status, many.status);
    EXPECT_TRUE(one.out == many.out) << "standard output differs";
    EXPECT_TRUE(one.err == many.err) << "standard error differs";
  }
  // By file too, with the other forms' records.
  std::ofstream(directory / "batch.txt", std::ios::binary) << batch.text;
  for (const char* form : {"--json", "--tree=2", "--trace"}) {
    SCOPED_TRACE(form);
    const binaryRun first =
        start({{form, "--lines", "--jobs=1", "batch.txt"}, std::nullopt, {}});
    const binaryRun second =
        start({{form, "--lines", "--jobs=8", "batch.txt"}, std::nullopt, {}});
    EXPECT_EQ(1, first.status);
    EXPECT_EQ(first.status, second.status);
    EXPECT_TRUE(first.out == second.out) << "standard output differs";
    EXPECT_TRUE(first.err == second.err) << "standard error differs";
  }
}

// Both streams into one, as on a terminal: each tree's message comes just
// before its record, whatever the threads.
TEST_F(batchJobs, PutEachMessageBeforeItsRecordOnOneStream) {
  invocation how{{"--lines", "--jobs=1", "-"}, "(1,2)\n(3 5)\n(4)\n", {}};
  how.wrapper = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
  EXPECT_EQ("2\n" + spaceInLeaf("<stdin>", 2) + "-:2: error\n4\n",
            start(how).out);
  const randomBatch batch = makeRandomBatch(3, 5000);
  how.input = batch.text;
  const std::string one = start(how).out;
  how.args[1] = "--jobs=8";
  EXPECT_TRUE(one == start(how).out) << "the merged streams differ";
}

// Short of threads, a batch runs on those it gets, down to the one that
// runs it, and writes the same. RLIMIT_NPROC counts the threads of a user
// and binds no root, so the program runs as a user of the test's own under
// it (support/thread_limit.h); an address-space limit refuses the workers'
// stacks.
TEST_F(batchJobs, GoOnWithFewerThreadsWhenThreadsAreRefused) {
  const randomBatch batch = makeRandomBatch(7, 3000);
  const binaryRun plain = start({{"--lines", "--jobs=1", "-"}, batch.text, {}});
  ASSERT_EQ(batch.records, linesOf(plain.out));
  for (const int limit : {3, 4, 6}) {
    SCOPED_TRACE(testing::Message() << "at most " << limit << " threads");
    const threadLimit few = threadLimited(directory, limit);
    invocation how{{"--lines", "--jobs=16", "-"}, batch.text, {}};
    how.wrapper = few.wrapper;
    how.program = few.program;
    const binaryRun limited = start(how);
    EXPECT_EQ(plain.status, limited.status);
    EXPECT_TRUE(plain.out == limited.out) << "standard output differs";
    EXPECT_TRUE(plain.err == limited.err) << limited.err.substr(0, 500);
  }
}

TEST_F(batchJobs, GoOnWithFewerThreadsUnderAnAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve terabytes of address space at "
                  "start, so no address-space limit leaves them room to run";
#else
  const randomBatch batch = makeRandomBatch(8, 3000);
  const binaryRun plain = start({{"--lines", "--jobs=1", "-"}, batch.text, {}});
  ASSERT_EQ(batch.records, linesOf(plain.out));
  // Room for the program and a few workers' stacks, not for a thousand.
  invocation how{{"--lines", "--jobs=1000", "-"}, batch.text, {}};
  how.wrapper = {"/bin/sh", "-c", "ulimit -v 400000; exec \"$0\" \"$@\""};
  const binaryRun limited = start(how);
  EXPECT_EQ(plain.status, limited.status);
  EXPECT_TRUE(plain.out == limited.out) << "standard output differs";
  EXPECT_TRUE(plain.err == limited.err) << limited.err.substr(0, 500);
#endif
}

// The program at the other end of two pipes, for a conversation: a line
// written, its answer read before the next is sent.
class conversation {
 public:
  explicit conversation(const std::vector<std::string>& args) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    std::vector<std::string> words{TARVOK_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    child_ = fork();
    if (child_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[0]);
      close(toChild[1]);
      close(fromChild[0]);
      close(fromChild[1]);
      execv(argv[0], argv.data());
      _exit(126);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    signal(SIGPIPE, SIG_IGN);
  }
  ~conversation() { finish(); }

  // Writes `line`, then reads one line of answer, waiting at most
  // `seconds`; what came, the line end included, or less on a timeout.
  std::string ask(const std::string& line, int seconds) {
    if (write(in_, line.data(), line.size()) !=
        static_cast<ssize_t>(line.size())) {
      return "(not written)";
    }
    std::string answer;
    while (answer.empty() || answer.back() != '\n') {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, seconds * 1000) <= 0) return answer + "(timed out)";
      char c;
      if (read(out_, &c, 1) != 1) return answer + "(ended)";
      answer += c;
    }
    return answer;
  }

  // Closes standard input and returns the exit status.
  int finish() {
    if (in_ >= 0) close(in_);
    in_ = -1;
    if (out_ >= 0) close(out_);
    out_ = -1;
    int status = 0;
    if (child_ <= 0 || waitpid(child_, &status, 0) != child_) return -1;
    child_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t child_ = -1;
  int in_ = -1;
  int out_ = -1;
};

// At the end of a pipe that stays open, each line's answer comes before
// the next line is sent.
TEST(batchStreaming, AnswersEachLineBeforeTheNextComes) {
  for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
    SCOPED_TRACE(jobs);
    conversation talk({"--lines", jobs, "-"});
    EXPECT_EQ("2\n", talk.ask("(1,2)\n", 15));
    EXPECT_EQ("3\n", talk.ask("\n((3,5),(2,9))\r\n", 15));
    EXPECT_EQ("-:4: error\n", talk.ask("(3 5)\n", 15));
    // A line in two writes: its answer waits for its end.
    EXPECT_EQ("(timed out)", talk.ask("(7", 1));
    EXPECT_EQ("7\n", talk.ask(")\n", 15));
    EXPECT_EQ(1, talk.finish());
  }
  conversation json({"--json", "--lines", "--jobs=2"});
  EXPECT_EQ(0u, json.ask("(1)\n", 15).find("{\"file\": \"-\", "
                                           "\"line_number\": 1, \"value\": 1"));
  EXPECT_EQ(0, json.finish());
}

// GNU parallel splits the lines into chunks, runs the program on each and
// keeps their order: the values are one run's.
TEST_F(batchJobs, UnderGnuParallelGiveTheValuesOfOneRun) {
  randomBatch batch;
  std::mt19937 random(5);
  for (int i = 0; i < 3000; ++i) {
    auto [tree, value] = randomTree(random, 0, 5);
    batch.text += tree + "\n";
    batch.records.push_back(std::to_string(value));
  }
  std::ofstream(directory / "trees.txt", std::ios::binary) << batch.text;
  const std::string command =
      "cd \"" + directory.string() +
      "\" && parallel --will-cite --pipe --keep-order --block 20k \"" +
      TARVOK_BINARY + "\" --lines - < trees.txt > values.txt 2> parallel.err";
  ASSERT_EQ(0, std::system(command.c_str()))
      << "parallel failed (install parallel): "
      << fileText(directory / "parallel.err");
  const binaryRun one = start({{"--lines", "trees.txt"}, std::nullopt, {}});
  EXPECT_EQ(0, one.status);
  EXPECT_EQ(batch.records, linesOf(one.out));
  EXPECT_TRUE(one.out == fileText(directory / "values.txt"));
}

}  // namespace
