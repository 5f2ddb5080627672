// The limits the real program holds: DEPTH far past any tree's height or
// given twice, a standard input that is closed or cannot be read, read
// whole with "-", and a batch's records naming files of every kind of
// name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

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
