// The limits of the program's buffers and caps, the saturation of the
// numbers the command line reads, and options given twice: the graph's
// identifiers of every length, the pruned paths that --json keeps from its
// first search (2^20 move numbers) and those past them, DEPTH far past
// any tree's height, a later option overriding an earlier one, and a
// standard input that is closed or cannot be read, read whole with "-".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"
#include "graph_identifier.h"
#include "node.h"
#include "report.h"
#include "run_binary.h"
#include "tarvok.h"

namespace {

// What identifier::put writes, as a string.
std::string digitsOf(const graphDetail::identifier& id) {
  char room[64] = {};
  const char* end = id.put(room);
  return std::string(room, static_cast<std::size_t>(end - room));
}

TEST(graphIdentifier, CountsOnAcrossEveryNumberOfDigits) {
  // Across each power of ten, from one digit to twenty, and in each of the
  // three words the digits fill.
  std::uint64_t power = 1;
  for (int digits = 1; digits <= 20; ++digits) {
    const std::uint64_t start = power > 3 ? power - 3 : 0;
    graphDetail::identifier id(start);
    for (std::uint64_t n = start; n < start + 25; ++n) {
      SCOPED_TRACE(n);
      ASSERT_EQ(n, id.value);
      ASSERT_EQ(std::to_string(n), digitsOf(id));
      ASSERT_EQ(std::to_string(n).size(), id.size);
      id.advance();
    }
    if (digits < 20) power *= 10;
  }
  // Up to the largest 64-bit number.
  const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
  graphDetail::identifier id(top - 12);
  for (std::uint64_t n = top - 12; n != top; id.advance(), ++n) {
    ASSERT_EQ(std::to_string(n), digitsOf(id));
  }
  EXPECT_EQ(std::to_string(top), digitsOf(id));
}

TEST(graphIdentifier, CountsOnFromZeroAsItWritesAGraph) {
  graphDetail::identifier id;
  for (std::uint64_t n = 0; n < 100'500; ++n) {
    ASSERT_EQ(std::to_string(n), digitsOf(id));
    id.advance();
  }
  // The nine digits from 100,000,000 on fill a second word.
  id = graphDetail::identifier(99'999'990);
  for (std::uint64_t n = 99'999'990; n < 100'000'200; ++n) {
    ASSERT_EQ(std::to_string(n), digitsOf(id));
    id.advance();
  }
}

// "((9),(1,2,2,...))": the second move is cut after its first leaf, and
// each of its other `pruned` leaves is a pruned path "[2, k]".
node flatCut(int pruned) {
  std::string text = "((9),(1";
  for (int i = 0; i < pruned; ++i) text += ",2";
  text += "))";
  node root;
  root.setLevel(0);
  root.setValue(INT_MIN);
  root = makeTree(std::string_view(text).substr(1), root, 1).first;
  linkChildren(&root);
  minmax(&root);
  return root;
}

TEST(jsonPrunedPaths, WritesEveryPathPastTheMovesItKeeps) {
  // Each path "[2, k]" keeps three numbers: 349,525 paths fit in the 2^20
  // kept, 400,000 do not, and are found again by a second search.
  for (const int pruned : {349'525, 400'000}) {
    SCOPED_TRACE(pruned);
    node root = flatCut(pruned);
    std::ostringstream out;
    writeJson(root, out);
    const std::string json = out.str();
    const std::string head = "\"pruned\": [[2, 2], [2, 3], ";
    ASSERT_NE(std::string::npos, json.find(head));
    const std::string tail =
        "[2, " + std::to_string(pruned) + "], [2, " +
        std::to_string(pruned + 1) + "]]}}\n";
    ASSERT_GE(json.size(), tail.size());
    EXPECT_EQ(tail, json.substr(json.size() - tail.size()));
    std::size_t paths = 0;
    for (std::size_t at = json.find("[2, "); at != std::string::npos;
         at = json.find("[2, ", at + 1)) {
      ++paths;
    }
    EXPECT_EQ(static_cast<std::size_t>(pruned), paths);
  }
}

// --explain's report of `text`.
std::string explainOf(const std::string& text) {
  node root;
  root.setLevel(0);
  root.setValue(INT_MIN);
  root = makeTree(std::string_view(text).substr(1), root, 1).first;
  linkChildren(&root);
  minmax(&root);
  std::ostringstream out;
  writeExplain(root, out);
  return out.str();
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const std::string report = explainOf(c.text);
    EXPECT_NE(std::string::npos, report.find(c.shown)) << report;
  }
}

// The depth a command line with `args` (after the program name) asks for.
int depthOf(std::vector<std::string> args) {
  args.insert(args.begin(), "tarvok");
  const commandLine line = parseCommandLine(args);
  EXPECT_EQ(commandLine::action::evaluate, line.what) << line.message;
  return line.depth;
}

TEST(commandLineDepth, SaturatesFarPastAnyTreesHeight) {
  struct Case {
    int line;
    std::string depth;
    int want;
  };
  const Case cases[] = {
      {__LINE__, "0", 0},
      {__LINE__, "007", 7},
      {__LINE__, "2147483646", 2147483646},
      {__LINE__, "2147483647", INT_MAX},
      {__LINE__, "2147483648", INT_MAX},
      {__LINE__, "4294967296", INT_MAX},  // 0 if cut to 32 bits
      {__LINE__, "4294967297", INT_MAX},  // 1 if cut to 32 bits
      {__LINE__, "9223372036854775807", INT_MAX},
      {__LINE__, "9223372036854775808", INT_MAX},
      {__LINE__, "18446744073709551617", INT_MAX},
      {__LINE__, std::string(400, '9'), INT_MAX},
      {__LINE__, "0000000000000000000000000000002", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(c.want, depthOf({"--tree=" + c.depth, "-"}));
    EXPECT_EQ(c.want, depthOf({"-", "--dot=" + c.depth}));
  }
}

TEST(commandLineJobs, SaturatesAtTheMostThreads) {
  struct Case {
    int line;
    std::string jobs;
    unsigned want;
  };
  const Case cases[] = {
      {__LINE__, "1", 1},
      {__LINE__, "0003", 3},
      {__LINE__, "1024", 1024},
      {__LINE__, "1025", 1024},
      {__LINE__, "2147483648", 1024},
      {__LINE__, "4294967297", 1024},  // 1 if cut to 32 bits
      {__LINE__, std::string(40, '9'), 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const commandLine line =
        parseCommandLine({"tarvok", "--jobs=" + c.jobs, "-", "-"});
    ASSERT_EQ(commandLine::action::evaluate, line.what) << line.message;
    EXPECT_EQ(c.want, line.jobs);
  }
  // Given twice, the last holds.
  EXPECT_EQ(2u, parseCommandLine({"tarvok", "--jobs=7", "--jobs=2", "-"}).jobs);
}

TEST(commandLineTwice, TheLaterOptionHolds) {
  struct Case {
    int line;
    std::vector<std::string> args;
    outputFormat output;
    int depth;
  };
  const Case cases[] = {
      {__LINE__, {"--tree=1", "--tree", "-"}, outputFormat::drawing,
       noDepthLimit},
      {__LINE__, {"--tree", "--tree=1", "-"}, outputFormat::drawing, 1},
      {__LINE__, {"--tree=1", "-", "--tree=4"}, outputFormat::drawing, 4},
      {__LINE__, {"--dot=3", "--dot"}, outputFormat::graph, noDepthLimit},
      {__LINE__, {"--dot=3", "--dot=0"}, outputFormat::graph, 0},
      {__LINE__, {"--json", "--json"}, outputFormat::json, noDepthLimit},
      {__LINE__, {"--explain", "-f", "--explain"}, outputFormat::explain,
       noDepthLimit},
      {__LINE__, {"--strict", "--strict", "--ascii", "--tree", "--ascii"},
       outputFormat::drawing, noDepthLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "tarvok");
    const commandLine line = parseCommandLine(args);
    ASSERT_EQ(commandLine::action::evaluate, line.what) << line.message;
    EXPECT_EQ(c.output, line.output);
    EXPECT_EQ(c.depth, line.depth);
  }
}

TEST(commandLineTwice, TheLastPlayerAndReadingHold) {
  auto parsed = [](std::vector<std::string> args) {
    args.insert(args.begin(), "tarvok");
    const commandLine line = parseCommandLine(args);
    EXPECT_EQ(commandLine::action::evaluate, line.what) << line.message;
    return line;
  };
  EXPECT_EQ(player::max, parsed({"--root=min", "--root=max", "-"}).root);
  EXPECT_EQ(player::min, parsed({"--root=max", "-", "--root=min"}).root);
  EXPECT_TRUE(parsed({"--lenient", "--lenient", "-"}).lenient);
  EXPECT_TRUE(parsed({"--strict", "-f", "--strict"}).strict);
  // After "--", a second "--" is a FILE, as is "-f".
  const commandLine twice = parsed({"--", "--"});
  EXPECT_EQ(inputSource::namedFile, twice.input);
  EXPECT_EQ("--", twice.path);
  EXPECT_EQ("-f", parsed({"--json", "--", "-f"}).path);
}

TEST(commandLineTwice, TwoModesOrTwoOutputsAreAUsageError) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {__LINE__, {"-", "-x"}, "unexpected argument '-x' after the input '-'"},
      {__LINE__, {"a.txt", "b.txt", "-h"},
       "unexpected argument '-h' after the input 'b.txt'"},
      {__LINE__, {"--tree=2", "--dot=2"},
       "--tree and --dot exclude each other: give one of them"},
      {__LINE__, {"--json", "--tree", "--json"},
       "--json and --tree exclude each other: give one of them"},
      {__LINE__, {"--tree=2", "--tree=x"},
       "--tree=DEPTH takes a number of levels, 0 or more, not 'x'"},
      {__LINE__, {"--tree=", "-"},
       "--tree=DEPTH takes a number of levels, 0 or more, not ''"},
      {__LINE__, {"--tree=-1", "-"},
       "--tree=DEPTH takes a number of levels, 0 or more, not '-1'"},
      {__LINE__, {"--strict", "-", "--lenient"},
       "--strict and --lenient exclude each other: give one of them"},
      {__LINE__, {"--root=min", "--root=mid"},
       "--root=PLAYER takes 'max' or 'min', not 'mid'"},
      {__LINE__, {"--jobs=2", "--jobs=0", "-"},
       "--jobs=N takes a number of threads, 1 or more, not '0'"},
      {__LINE__, {"--jobs", "-"},
       "option '--jobs' needs a value: --jobs=N, N threads at most"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "tarvok");
    const commandLine line = parseCommandLine(args);
    EXPECT_EQ(commandLine::action::usageError, line.what);
    EXPECT_EQ(c.message, line.message);
  }
}

class limitsBinary : public programTest {};

TEST_F(limitsBinary, AHugeDepthOrALaterTreeDrawsEveryLevel) {
  const std::string tree = "((1,(2,(3))),4)";
  const binaryRun whole = start({{"--tree", "-"}, tree, {}});
  ASSERT_EQ(0, whole.status) << whole.err;
  const binaryRun one = start({{"--tree=1", "-"}, tree, {}});
  ASSERT_EQ(0, one.status) << one.err;
  ASSERT_NE(whole.out, one.out);  // the drawing to one level is shorter
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--tree=4294967297", "-"},
        {"--tree=4294967296", "-"},
        {"--tree=99999999999999999999999", "-"},
        {"--tree=1", "--tree", "-"},
        {"--tree=1", "-", "--tree"}}) {
    SCOPED_TRACE(args.front());
    const binaryRun run = start({args, tree, {}});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(whole.out, run.out);
    EXPECT_EQ("", run.err);
  }
}

TEST_F(limitsBinary, AClosedStandardInputHoldsNoTree) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-"}, {"--json", "-"}, {"-", "--strict"},
        {}}) {
    SCOPED_TRACE(args.empty() ? "prompt" : args.front());
    const binaryRun run = start({args, std::nullopt, {}});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(args.empty() ? "Please input a tree: " : "", run.out);
    EXPECT_EQ("tarvok: no tree given on standard input\n", run.err);
  }
}

TEST_F(limitsBinary, AnOpenStandardInputThatFailsIsAReadError) {
  // A directory on standard input: open, but every read fails (EISDIR).
  const pid_t child = fork();
  if (child == 0) {
    const int dir = open("/", O_RDONLY | O_DIRECTORY);
    dup2(dir, 0);
    const int sink = open("/dev/null", O_WRONLY);
    dup2(sink, 1);
    const int fd = open((directory / "stderr").c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    execl(TARVOK_BINARY, TARVOK_BINARY, "-", static_cast<char*>(nullptr));
    _exit(126);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(1, WEXITSTATUS(status));
  EXPECT_EQ("tarvok: cannot read standard input\n",
            fileText(directory / "stderr"));
}

TEST_F(limitsBinary, AFileOnStandardInputReadToItsEndHoldsNoTree) {
  // Standard input a regular file whose offset already stands at its end,
  // as after another program read it: nothing is left to map or read.
  const std::filesystem::path tree = directory / "tree.txt";
  std::ofstream(tree) << "((3,5),(2,9))\n";
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(tree.c_str(), O_RDONLY);
    lseek(fd, 0, SEEK_END);
    dup2(fd, 0);
    const int sink = open("/dev/null", O_WRONLY);
    dup2(sink, 1);
    const int err = open((directory / "stderr").c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    execl(TARVOK_BINARY, TARVOK_BINARY, "-", static_cast<char*>(nullptr));
    _exit(126);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(1, WEXITSTATUS(status));
  EXPECT_EQ("tarvok: no tree given on standard input\n",
            fileText(directory / "stderr"));
}

// A batch's JSON records name each file in a JSON string: well-formed
// UTF-8 kept, of every length, and each byte of an ill-formed sequence
// (overlong, a surrogate, past U+10FFFF, cut short) as U+FFFD; a DOT
// comment shows a control byte as \xHH.
TEST_F(limitsBinary, NamesEveryFileInItsRecord) {
  struct Case {
    int line;
    std::string name;  // of the file
    std::string json;  // the "file" value, as the JSON text holds it
  };
  const std::string bad = "\xef\xbf\xbd";  // U+FFFD
  const Case cases[] = {
      {__LINE__, "plain.txt", "plain.txt"},
      {__LINE__, "\xc3\xa9.txt", "\xc3\xa9.txt"},              // U+00E9
      {__LINE__, "\xe2\x82\xac.txt", "\xe2\x82\xac.txt"},      // U+20AC
      {__LINE__, "\xe0\xa0\x80.txt", "\xe0\xa0\x80.txt"},      // U+0800
      {__LINE__, "\xed\x9f\xbf.txt", "\xed\x9f\xbf.txt"},      // U+D7FF
      {__LINE__, "\xf0\x9d\x84\x9e.txt", "\xf0\x9d\x84\x9e.txt"},  // U+1D11E
      {__LINE__, "\xf4\x8f\xbf\xbf.txt", "\xf4\x8f\xbf\xbf.txt"},  // U+10FFFF
      {__LINE__, "\xc0\xaf.txt", bad + bad + ".txt"},          // overlong
      {__LINE__, "\xe0\x9f\xbf.txt", bad + bad + bad + ".txt"},  // overlong
      {__LINE__, "\xed\xa0\x80.txt", bad + bad + bad + ".txt"},  // surrogate
      {__LINE__, "\xf0\x8f\xbf\xbf.txt", bad + bad + bad + bad + ".txt"},
      {__LINE__, "\xf4\x90\x80\x80.txt", bad + bad + bad + bad + ".txt"},
      {__LINE__, "\xf5\x80.txt", bad + bad + ".txt"},
      {__LINE__, "\xe2\x82.txt", bad + bad + ".txt"},          // cut short
      {__LINE__, "end\xf0\x9d\x84", "end" + bad + bad + bad},  // at the end
      {__LINE__, "q\"b\\s\x01.txt", "q\\\"b\\\\s\\u0001.txt"},
  };
  std::vector<std::string> args{"--json"};
  for (const Case& c : cases) {
    std::ofstream(directory / c.name) << "(1)";
    args.push_back(c.name);
  }
  const binaryRun run = start({args, "", {}});
  ASSERT_EQ(0, run.status) << run.err;
  std::size_t from = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const std::string head = "{\"file\": \"" + c.json + "\", \"value\": 1, ";
    ASSERT_EQ(head, run.out.substr(from, head.size()));
    from = run.out.find('\n', from) + 1;
  }
  EXPECT_EQ(run.out.size(), from);

  std::ofstream(directory / "a\x01" "b\x7f.txt") << "(1)";
  const binaryRun dot = start({{"--dot", "a\x01" "b\x7f.txt", "plain.txt"}, "", {}});
  ASSERT_EQ(0, dot.status) << dot.err;
  EXPECT_EQ("// a\\x01b\\x7f.txt\n", dot.out.substr(0, dot.out.find('\n') + 1));
}

}  // namespace
