// Strict reading on the real program: it stops at the first problem with
// nothing on standard output, names what people type by mistake, shows
// named characters as themselves under UTF-8, writes what editors read as
// diagnostics, and shows the excerpt of a message as the program writes it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/messages.h"
#include "support/run_binary.h"
#include "support/tree_helpers.h"

namespace {

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class strictBinary : public programTest {};

TEST_F(strictBinary, StopsAtTheFirstProblemWithNothingOnStandardOutput) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string input;
    std::optional<std::string> dataFile;
    int status;
    std::string out;
    std::string err;
  };
  const std::string figure =
      "tarvok_data.txt:1:5: error: expected ',' or ')' after the leaf 3, "
      "found '5'\n"
      "    1 | ((3 5),(2,9))\n"
      "      |     ^\n"
      "tarvok_data.txt:1:5: note: with --lenient, this text is read "
      "leniently and gives 35\n";
  const Case cases[] = {
      {__LINE__, {"--strict", "-f"}, "", "((3 5),(2,9))\n", 1, "", figure},
      {__LINE__, {"-f", "--strict"}, "", "((3 5),(2,9))\n", 1, "", figure},
      {__LINE__, {"-f"}, "", "((3 5),(2,9))\n", 0, "35\n", ""},  // as ever
      {__LINE__,
       {"--strict", "-f"},
       "",
       "\n\n((3,5),\r\n(2,9))\r\n",
       0,
       "3\n",
       ""},
      {__LINE__,
       {"--strict", "-f"},
       "",
       " ((3,5),(2,9))\n",
       1,
       "",
       "tarvok_data.txt:1:1: error: expected '(' to open the tree, found "
       "' '\n"
       "    1 |  ((3,5),(2,9))\n"
       "      | ^\n"
       "tarvok_data.txt:1:1: note: with --lenient, this text is read "
       "leniently and gives 5\n"},
      {__LINE__, {"-f"}, "", " ((3,5),(2,9))\n", 0, "5\n", ""},
      {__LINE__,
       {"--strict", "-f"},
       "",
       "(2147483648)",
       1,
       "",
       "tarvok_data.txt:1:2: error: leaf 2147483648 is out of range: "
       "leaves run from -2147483647 to 2147483647\n"
       "    1 | (2147483648)\n"
       "      |  ^\n"},
      {__LINE__,
       {"--strict", "-f"},
       "",
       nested(10000, "5") + "\n",
       0,
       "5\n",
       ""},
      {__LINE__,
       {"--strict", "-f"},
       "",
       std::nullopt,
       1,
       "",
       "File not found, or could not be opened.\n"},
      {__LINE__,
       {"--strict", "-f"},
       "",
       "\n",
       1,
       "",
       "tarvok: tarvok_data.txt holds no tree\n"},
      {__LINE__,
       {"--strict"},
       "((3,5),(2,9))\n",
       std::nullopt,
       0,
       "Please input a tree: 3\n",
       ""},
      {__LINE__,
       {"--strict"},
       "(1(2,3)4)\n",
       std::nullopt,
       1,
       "Please input a tree: ",
       "<stdin>:1:3: error: expected ',' or ')' after the leaf 1, found "
       "'('\n"
       "    1 | (1(2,3)4)\n"
       "      |   ^\n"
       "<stdin>:1:3: note: with --lenient, this text is read leniently and "
       "gives 14\n"},
      // The word ends at the blank.
      {__LINE__,
       {"--strict"},
       "  (3, 5)\n",
       std::nullopt,
       1,
       "Please input a tree: ",
       "<stdin>:1:4: error: expected a leaf or '(' after ',', found the end "
       "of the text\n"
       "    1 | (3,\n"
       "      |    ^\n"
       "<stdin>:1:1: note: to match this '('\n"
       "    1 | (3,\n"
       "      | ^\n"
       "<stdin>:1:4: note: the tree ended at this blank, and the rest of the "
       "line was not read; type the tree without blanks\n"
       "    1 | (3, 5)\n"
       "      |    ^\n"
       "<stdin>:1:4: note: with --lenient, this text is read leniently and "
       "gives 3\n"},
      // Only blanks after it on the line: no more to say.
      {__LINE__,
       {"--strict"},
       "(3, \t\r\n5)\n",
       std::nullopt,
       1,
       "Please input a tree: ",
       "<stdin>:1:4: error: expected a leaf or '(' after ',', found the end "
       "of the text\n"
       "    1 | (3,\n"
       "      |    ^\n"
       "<stdin>:1:1: note: to match this '('\n"
       "    1 | (3,\n"
       "      | ^\n"
       "<stdin>:1:4: note: with --lenient, this text is read leniently and "
       "gives 3\n"},
      {__LINE__,
       {"--strict"},
       "",
       std::nullopt,
       1,
       "Please input a tree: ",
       "tarvok: no tree given on standard input\n"},
      {__LINE__,
       {"--strict", "-x"},
       "",
       std::nullopt,
       2,
       "",
       unknownArgument("-x")},
      // A named file goes by its path as given, standard input read whole
      // by <stdin>; both may begin with empty lines.
      {__LINE__,
       {"--strict", "trees/fig.txt"},
       "",
       std::nullopt,
       1,
       "",
       "trees/fig.txt:2:4: error: expected ',' or ')' after the leaf 2, "
       "found '9'\n"
       "    2 | (2 9))\n"
       "      |    ^\n"
       "trees/fig.txt:2:4: note: with --lenient, this text is read leniently "
       "and gives 29\n"},
      // FILE reads strictly without the option too, and leniently with
      // --lenient alone.
      {__LINE__,
       {"trees/fig.txt"},
       "",
       std::nullopt,
       1,
       "",
       "trees/fig.txt:2:4: error: expected ',' or ')' after the leaf 2, "
       "found '9'\n"
       "    2 | (2 9))\n"
       "      |    ^\n"
       "trees/fig.txt:2:4: note: with --lenient, this text is read leniently "
       "and gives 29\n"},
      {__LINE__,
       {"--lenient", "trees/fig.txt"},
       "",
       std::nullopt,
       0,
       "29\n",
       ""},
      {__LINE__,
       {"-", "--strict"},
       "\n\n((3,5),(2,9)) x\n",
       std::nullopt,
       1,
       "",
       "<stdin>:3:15: error: expected only white space after the tree, found "
       "'x'\n"
       "    3 | ((3,5),(2,9)) x\n"
       "      |               ^\n"
       "<stdin>:3:15: note: with --lenient, this text is read leniently and "
       "gives 3\n"},
      {__LINE__,
       {"--strict", "-"},
       "\n((3,5),\n(2,9))\n",
       std::nullopt,
       0,
       "3\n",
       ""},
      // With the other options: the check comes first, and a plain text
      // gets the output asked for.
      {__LINE__,
       {"--json", "--strict", "-"},
       "( (1) ,\t(2) )\n",
       std::nullopt,
       0,
       "{\"value\": 2, \"best_moves\": [2], \"move_values\": [1, 2], "
       "\"line\": [{\"move\": 2, \"value\": 2}, {\"move\": 1, \"value\": "
       "2}], \"positions\": 5, \"leaves\": 2, \"height\": 2, "
       "\"alpha_beta\": {\"value\": 2, \"visited\": 5, \"leaves_visited\": "
       "2, \"pruned\": [], \"pruned_leaves\": []}}\n",
       ""},
      {__LINE__,
       {"--explain", "--strict", "-"},
       "((1),(),)",
       std::nullopt,
       1,
       "",
       "<stdin>:1:9: error: expected a leaf or '(' after ',', found ')'\n"
       "    1 | ((1),(),)\n"
       "      |         ^\n"
       "<stdin>:1:9: note: with --lenient, this text is read leniently and "
       "gives 2147483647\n"},
  };
  std::filesystem::create_directories(directory / "trees");
  std::ofstream(directory / "trees" / "fig.txt") << "((3,5),\n(2 9))\n";
  const std::filesystem::path dataPath = directory / "tarvok_data.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::filesystem::remove(dataPath);
    if (c.dataFile) std::ofstream(dataPath, std::ios::binary) << *c.dataFile;
    const binaryRun done = runBinary(directory, c.args, c.input);
    EXPECT_EQ(c.status, done.status);
    EXPECT_EQ(c.out, done.out);
    EXPECT_EQ(c.err, done.err);
  }
}

// Empty lines may come before the tree in a FILE or standard input read
// whole, ending in LF, in CR LF as a Windows editor saves them, or in a lone
// CR; the byte the lenient reading drops is then the tree's "(", strictly
// read or not. The data file of -f keeps its bytes: its lines are joined as
// they are, an empty line is one with nothing on it, and the byte dropped is
// the first of the first line that is not empty, a CR among them. A line of
// --lines has its own line end stripped, and keeps the rest. The typed word
// never starts with a CR: the prompt skips white space.
TEST_F(strictBinary, ReadsEmptyLinesOfEverySystemBeforeTheTree) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string text;  // t.txt, tarvok_data.txt and standard input
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {__LINE__, {"t.txt"}, "\r\n(1,2)\r\n", 0, "2\n", ""},
      {__LINE__, {"t.txt"}, "\r\n\r\n\n((3,5),(2,9))", 0, "3\n", ""},
      {__LINE__, {"t.txt"}, "\r(1,2)\r", 0, "2\n", ""},
      {__LINE__, {"t.txt"}, "\n\r\r\n(1,2)", 0, "2\n", ""},
      {__LINE__, {"--lenient", "t.txt"}, "\r\n(1,2)\r\n", 0, "2\n", ""},
      {__LINE__, {"--lenient", "t.txt"}, "\r(1,2)", 0, "2\n", ""},
      {__LINE__, {"-"}, "\r\n(1,2)\r\n", 0, "2\n", ""},
      // The data file: the CR is the dropped byte, and the tree is read
      // as the root's group's content.
      {__LINE__, {"-f"}, "\r\n(1,2)\r\n", 0, "1\n", ""},
      {__LINE__, {"-f"}, "\r(1,2)", 0, "1\n", ""},
      {__LINE__, {"-f"}, "\n\n(1,2)\r\n", 0, "2\n", ""},
      {__LINE__, {"--lines", "t.txt"}, "\r\n(1,2)\r\n\r\n(3,4)", 0,
       "2\n4\n", ""},
      {__LINE__, {"--lines", "--lenient", "t.txt"}, "\r(1,2)\n", 0, "1\n", ""},
      {__LINE__, {"t.txt", "-"}, "\r\n(1,2)", 0, "t.txt: 2\n-: 2\n", ""},
      // Only empty lines: no tree, as for a text of "\n" bytes.
      {__LINE__, {"t.txt"}, "\r\n\r\n", 1, "",
       "tarvok: t.txt holds no tree\n"},
      {__LINE__, {"-f"}, "\n\n", 1, "",
       "tarvok: tarvok_data.txt holds no tree\n"},
      {__LINE__, {"-f"}, "\r\n\r", 0, "-2147483648\n", ""},
      {__LINE__, {"-"}, "\r", 1, "",
       "tarvok: no tree given on standard input\n"},
      // A blank is no empty line's end.
      {__LINE__, {"-f"}, "\r\n (1,2)", 0, "1\n", ""},
      {__LINE__, {"--strict"}, "\r\n(1,2)\r\n", 0,
       "Please input a tree: 2\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::ofstream(directory / "t.txt", std::ios::binary) << c.text;
    const binaryRun run = start({c.args, c.text, c.text});
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.out, run.out);
    EXPECT_EQ(c.err, run.err);
  }
}

// The note of a text that is not plain gives what --lenient prints for the
// same text, here for texts that start with CR: before the tree in a text
// read whole that CR ends an empty line, so the dropped byte is the "("
// after it, not the CR, and the tree stays on its level.
TEST_F(strictBinary, GivesInItsNoteWhatLenientPrints) {
  struct Case {
    int line;
    std::vector<std::string> args;         // the strict run
    std::vector<std::string> lenientArgs;  // the same, read leniently
    std::string text;
    std::string place;  // of the error and the note
    std::string lenient;
  };
  const Case cases[] = {
      {__LINE__, {"t.txt"}, {"--lenient", "t.txt"}, "\r(1,2)x", "t.txt:1:7",
       "2"},
      {__LINE__, {"t.txt"}, {"--lenient", "t.txt"}, "\r\n(3,(7,9))x\r\n",
       "t.txt:2:10", "7"},
      {__LINE__, {"t.txt"}, {"--lenient", "t.txt"}, "\r\r\n((3,5) (9,2))",
       "t.txt:2:8", "3"},
      {__LINE__, {"-"}, {"--lenient", "-"}, "\r(1,2)x", "<stdin>:1:7", "2"},
      // The data file's CR is the byte dropped, the tree read a level down.
      {__LINE__, {"--strict", "-f"}, {"-f"}, "\r\n(5 6)",
       "tarvok_data.txt:1:1", "56"},
      {__LINE__, {"--lines", "t.txt"}, {"--lines", "--lenient", "t.txt"},
       "(4)\n\r(1,2)x\n", "t.txt:2:1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::ofstream(directory / "t.txt", std::ios::binary) << c.text;
    const binaryRun strict = start({c.args, c.text, c.text});
    EXPECT_EQ(1, strict.status);
    const std::string note = c.place +
                             ": note: with --lenient, this text is read "
                             "leniently and gives " +
                             c.lenient + "\n";
    ASSERT_GE(strict.err.size(), note.size()) << strict.err;
    EXPECT_EQ(note, strict.err.substr(strict.err.size() - note.size()));
    const binaryRun lenient = start({c.lenientArgs, c.text, c.text});
    EXPECT_EQ(0, lenient.status);
    EXPECT_EQ("", lenient.err);
    // A batch writes the tree's record ahead of the value.
    const bool batch = c.args[0] == "--lines";
    EXPECT_EQ((batch ? "4\n" : "") + c.lenient + "\n", lenient.out);
  }
}

// What people type by mistake, named with what was meant. Each text is
// given as a FILE, as "-" and typed at the prompt with --strict, under a
// locale whose character set is not UTF-8, so that the excerpt shows bytes
// outside ASCII as \xHH. `column` is where the error stands on line 1;
// `lenient` the value of the note, empty when there is none.
TEST_F(strictBinary, NamesWhatPeopleTypeByMistake) {
  struct Case {
    int line;
    std::string text;
    std::string message;  // after "NAME:1:COLUMN: error: "
    int column;
    std::string source;  // the excerpt's source line, after "    1 | "
    std::string lenient;
  };
  const Case cases[] = {
      {__LINE__, "\xef\xbb\xbf(1,2)",
       "expected '(' to open the tree, found a UTF-8 byte-order mark "
       "(U+FEFF); save the text without it",
       1, "\\xef\\xbb\\xbf(1,2)", "1"},
      {__LINE__, "(\xe2\x88\x92" "5,2)",
       "expected a leaf, '(' or ')', found U+2212 MINUS SIGN; did you mean "
       "'-'?",
       2, "(\\xe2\\x88\\x925,2)", "5"},
      {__LINE__, "(3,\xe2\x80\x93" "5)",
       "expected a leaf or '(' after ',', found U+2013 EN DASH; did you mean "
       "'-'?",
       4, "(3,\\xe2\\x80\\x935)", "5"},
      {__LINE__, "(\xe2\x80\x94" "1)",
       "expected a leaf, '(' or ')', found U+2014 EM DASH; did you mean '-'?",
       2, "(\\xe2\\x80\\x941)", "1"},
      {__LINE__, "(3,\xc2\xa0" "5)",
       "expected a leaf or '(' after ',', found U+00A0 NO-BREAK SPACE; did "
       "you mean ' '?",
       4, "(3,\\xc2\\xa05)", "5"},
      {__LINE__, "(3,\xe2\x80\xaf" "5)",
       "expected a leaf or '(' after ',', found U+202F NARROW NO-BREAK "
       "SPACE; did you mean ' '?",
       4, "(3,\\xe2\\x80\\xaf5)", "5"},
      {__LINE__, "(3\xe3\x80\x80" "5)",
       "expected ',' or ')' after the leaf 3, found U+3000 IDEOGRAPHIC "
       "SPACE; did you mean ' '?",
       3, "(3\\xe3\\x80\\x805)", "35"},
      {__LINE__, "(\xef\xbc\x88" "1,2\xef\xbc\x89)",
       "expected a leaf, '(' or ')', found U+FF08 FULLWIDTH LEFT "
       "PARENTHESIS; did you mean '('?",
       2, "(\\xef\\xbc\\x881,2\\xef\\xbc\\x89)", "2"},
      {__LINE__, "(1,2\xef\xbc\x89",
       "expected ',' or ')' after the leaf 2, found U+FF09 FULLWIDTH RIGHT "
       "PARENTHESIS; did you mean ')'?",
       5, "(1,2\\xef\\xbc\\x89", "1"},
      {__LINE__, "(1\xef\xbc\x8c" "2)",
       "expected ',' or ')' after the leaf 1, found U+FF0C FULLWIDTH COMMA; "
       "did you mean ','?",
       3, "(1\\xef\\xbc\\x8c2)", "12"},
      {__LINE__, "(1\xe3\x80\x81" "2)",
       "expected ',' or ')' after the leaf 1, found U+3001 IDEOGRAPHIC "
       "COMMA; did you mean ','?",
       3, "(1\\xe3\\x80\\x812)", "12"},
      {__LINE__, "[[3,5],[2,9]]",
       "expected '(' to open the tree, found '['; did you mean '('?", 1,
       "[[3,5],[2,9]]", "5"},
      {__LINE__, "((3,5],(2,9))",
       "expected ',' or ')' after the leaf 5, found ']'; did you mean ')'?",
       6, "((3,5],(2,9))", "3"},
      {__LINE__, "({3,5},(2,9))",
       "expected a leaf, '(' or ')', found '{'; did you mean '('?", 2,
       "({3,5},(2,9))", "5"},
      {__LINE__, "((3,5}",
       "expected ',' or ')' after the leaf 5, found '}'; did you mean ')'?",
       6, "((3,5}", "3"},
      {__LINE__, "(1.5,2)",
       "expected ',' or ')' after the leaf 1, found '.'; leaves are whole "
       "numbers",
       3, "(1.5,2)", "15"},
      {__LINE__, "(3,.5)",
       "expected a leaf or '(' after ',', found '.'; leaves are whole "
       "numbers",
       4, "(3,.5)", "5"},
      {__LINE__, "(1e3,2)",
       "expected ',' or ')' after the leaf 1, found 'e'; leaves are whole "
       "numbers, written without an exponent",
       3, "(1e3,2)", "13"},
      {__LINE__, "(2E-1,2)",
       "expected ',' or ')' after the leaf 2, found 'E'; leaves are whole "
       "numbers, written without an exponent",
       3, "(2E-1,2)", "2"},
      {__LINE__, "(1,2)(3,4)",
       "expected only white space after the tree, found a second tree; a "
       "run reads one tree",
       6, "(1,2)(3,4)", "2"},
      // Near misses that name nothing more: a dot away from digits, an "e"
      // that is no exponent, a character outside the table.
      {__LINE__, "(1,2).", "expected only white space after the tree, found '.'",
       6, "(1,2).", "2"},
      {__LINE__, "(1ex)", "expected ',' or ')' after the leaf 1, found 'e'",
       3, "(1ex)", "1"},
      {__LINE__, "(\xc3\xa9)", "expected a leaf, '(' or ')', found '\\xc3'",
       2, "(\\xc3\\xa9)", "-2147483648"},
  };
  std::ofstream(directory / "t.txt", std::ios::binary) << "";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::ofstream(directory / "t.txt", std::ios::binary) << c.text << "\n";
    auto expected = [&](const std::string& name) {
      const std::string place = name + ":1:" + std::to_string(c.column);
      std::string err = place + ": error: " + c.message + "\n    1 | " +
                        c.source + "\n      | ";
      // The caret under the column: each \xHH takes four.
      std::size_t width = 0;
      std::size_t byte = 1;
      for (std::size_t i = 0; byte < static_cast<std::size_t>(c.column); ++byte) {
        const bool hex = c.source.compare(i, 2, "\\x") == 0;
        width += hex ? 4 : 1;
        i += hex ? 4 : 1;
      }
      err += std::string(width, ' ') + "^\n";
      if (!c.lenient.empty()) {
        err += place + ": note: with --lenient, this text is read leniently "
                       "and gives " + c.lenient + "\n";
      }
      return err;
    };
    const std::vector<std::string> cLocale = {"LC_ALL=C"};
    const binaryRun named =
        runProgram(directory, {{"t.txt"}, std::nullopt, {}, output::captured,
                               cLocale});
    EXPECT_EQ(1, named.status);
    EXPECT_EQ("", named.out);
    EXPECT_EQ(expected("t.txt"), named.err);
    const binaryRun whole = runProgram(
        directory, {{"-"}, c.text + "\n", {}, output::captured, cLocale});
    EXPECT_EQ(expected("<stdin>"), whole.err);
    const binaryRun typed = runProgram(
        directory, {{"--strict"}, c.text + "\n", {}, output::captured, cLocale});
    EXPECT_EQ("Please input a tree: ", typed.out);
    EXPECT_EQ(expected("<stdin>"), typed.err);
  }
}

// Under a UTF-8 locale a named character stands in the excerpt as itself,
// the caret under it, a full-width one taking two columns; bytes that are
// not such a character stay \xHH.
TEST_F(strictBinary, ShowsNamedCharactersAsThemselvesUnderUtf8) {
  struct Case {
    int line;
    std::string text;
    std::string excerpt;  // the two lines after the error's own
  };
  const Case cases[] = {
      {__LINE__, "(\xe2\x88\x92" "5,2)",
       "    1 | (\xe2\x88\x92" "5,2)\n      |  ^\n"},
      {__LINE__, "(\xe2\x88\x92" "5,\xe2\x88\x92" "2 3)",
       "    1 | (\xe2\x88\x92" "5,\xe2\x88\x92" "2 3)\n      |  ^\n"},
      {__LINE__, "(1,\xc2\xa0\xef\xbc\x88" "2)",
       "    1 | (1,\xc2\xa0\xef\xbc\x88" "2)\n      |    ^\n"},
      // Full-width characters after the caret, and one under it.
      {__LINE__, "(1,\xef\xbc\x88" "2,3 4)",
       "    1 | (1,\xef\xbc\x88" "2,3 4)\n      |    ^\n"},
      {__LINE__, "((1)\xef\xbc\x8c" "2 3)",
       "    1 | ((1)\xef\xbc\x8c" "2 3)\n      |     ^\n"},
      {__LINE__, "(1 \xef\xbc\x8c" "2)",
       "    1 | (1 \xef\xbc\x8c" "2)\n      |    ^\n"},
      // A long line is cut by columns, a full-width character taking two:
      // 33 of them fill the 72 columns with "(x" and the "...".
      {__LINE__, "(x" + repeat("\xef\xbc\x8c", 40) + ")",
       "    1 | (x" + repeat("\xef\xbc\x8c", 33) + "...\n      |  ^\n"},
      // é is no named character; a lone \xe2 is not UTF-8.
      {__LINE__, "(\xc3\xa9)", "    1 | (\\xc3\\xa9)\n      |  ^\n"},
      {__LINE__, "(\xe2" "5)", "    1 | (\\xe25)\n      |  ^\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const binaryRun done = runProgram(
        directory,
        {{"-"}, c.text, {}, output::captured, {"LC_ALL=C.UTF-8"}});
    EXPECT_EQ(1, done.status);
    const std::size_t first = done.err.find('\n') + 1;
    const std::size_t third = done.err.find('\n', done.err.find('\n', first) + 1) + 1;
    EXPECT_EQ(c.excerpt, done.err.substr(first, third - first)) << done.err;
  }
  // The same bytes under the C locale: \xHH.
  const binaryRun plain = runProgram(
      directory,
      {{"-"}, "(\xe2\x88\x92" "5,2)", {}, output::captured, {"LC_ALL=C"}});
  EXPECT_NE(std::string::npos,
            plain.err.find("    1 | (\\xe2\\x88\\x925,2)\n      |  ^\n"));
}

// Every positioned line of a rejection reads as a GCC diagnostic, and an
// editor's error list reads its file, line and column: Vim's default
// errorformat, through :cgetfile.
TEST_F(strictBinary, EditorsReadEveryErrorAndNote) {
  std::filesystem::create_directories(directory / "trees");
  std::ofstream(directory / "trees" / "fig.txt")
      << "((3,12,8),\n(2,4,6),\n(14,5 2)\n";
  const binaryRun done =
      runProgram(directory, {{"trees/fig.txt"}, std::nullopt, {}});
  ASSERT_EQ(1, done.status);
  // ^([^:]+):([0-9]+):([0-9]+): (error|note): (.+)$, its first four
  // groups joined by ":"; empty if the line does not match.
  auto diagnostic = [](const std::string& line) {
    std::string fields;
    std::size_t at = 0;
    for (int field = 0; field < 3; ++field) {
      const std::size_t colon = line.find(':', at);
      if (colon == std::string::npos || colon == at) return std::string();
      const std::string part = line.substr(at, colon - at);
      if (field > 0 && part.find_first_not_of("0123456789") !=
                           std::string::npos) {
        return std::string();
      }
      fields += part + ":";
      at = colon + 1;
    }
    for (const char* kind : {"error", "note"}) {
      const std::string head = std::string(" ") + kind + ": ";
      if (line.compare(at, head.size(), head) == 0 &&
          line.size() > at + head.size()) {
        return fields + kind;
      }
    }
    return std::string();
  };
  std::vector<std::string> places;
  std::istringstream lines(done.err);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 1, " ") == 0) continue;  // the excerpts
    const std::string place = diagnostic(line);
    ASSERT_NE("", place) << line;
    places.push_back(place);
  }
  const std::vector<std::string> expected = {
      "trees/fig.txt:3:7:error", "trees/fig.txt:3:7:note"};
  EXPECT_EQ(expected, places);

  // An unfinished group adds the note of its "(": three entries.
  std::ofstream(directory / "open.txt") << "((1,2),\n(3\n";
  const binaryRun open = runProgram(directory, {{"open.txt"}, std::nullopt, {}});
  std::ofstream(directory / "errors.txt") << done.err << open.err;
  const std::filesystem::path script = directory / "list.vim";
  std::ofstream(script)
      << "set errorformat&\n"
         "cgetfile errors.txt\n"
         "let found = []\n"
         "for e in getqflist()\n"
         "  if e.valid\n"
         "    call add(found, bufname(e.bufnr) . ':' . e.lnum . ':' . e.col)\n"
         "  endif\n"
         "endfor\n"
         "call writefile(found, 'found.txt')\n"
         "qall!\n";
  const std::string command = "cd '" + directory.string() +
                              "' && vim -es -N -u NONE -i NONE -S list.vim "
                              "</dev/null >/dev/null 2>&1";
  ASSERT_EQ(0, std::system(command.c_str()))
      << "vim did not run: scripts/test installs vim-nox";
  EXPECT_EQ(
      "trees/fig.txt:3:7\n"
      "trees/fig.txt:3:7\n"
      "open.txt:2:3\n"
      "open.txt:2:1\n"
      "open.txt:2:3\n",
      fileText(directory / "found.txt"));
}

class strictExcerptBinary : public programTest {};

TEST_F(strictExcerptBinary, AsTheProgramWritesThem) {
  const binaryRun cr = start({{"-"}, "\r\n(-\r\n1)\r\n", {}});
  EXPECT_EQ(1, cr.status);
  EXPECT_EQ("", cr.out);
  EXPECT_EQ("<stdin>:2:3: error: expected a digit after '-', found '\\x0d'\n"
            "    2 | (-\\x0d\n"
            "      |   ^\n",
            cr.err.substr(0, cr.err.find("<stdin>:2:3: note:")));
  const std::string line = "(1 1," + std::string(65, '2') + ")";
  const binaryRun fits = start({{"--strict", "-f"}, "", line});
  EXPECT_EQ(1, fits.status);
  EXPECT_EQ(
      "tarvok_data.txt:1:4: error: expected ',' or ')' after the leaf 1, "
      "found '1'\n"
      "    1 | " + line + "\n"
      "      |    ^\n",
      fits.err);
}

}  // namespace
