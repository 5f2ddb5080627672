// The lines of --lines in blocks: counting line ends, splitting a block's
// text into its trees, and readLines cutting an input into blocks, read in
// pieces, whatever the threads. The suites start with "batch", so that the
// ThreadSanitizer preset runs them.
#include "run/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/batch_records.h"
#include "run/block_pipeline.h"
#include "run/command_line.h"
#include "threads/threads.h"

namespace {

TEST(batchLineEnds, CountsEveryLineEndWhereverItFalls) {
  // Every length around the 16-byte vectors, with a line end at each place
  // in turn, and texts of nothing but line ends past the 255 vectors that
  // the byte counters hold before they are summed.
  std::vector<std::string> texts;
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string text(length, '(');
      text[at] = '\n';
      texts.push_back(text);
      text[length - 1 - at] = '\n';
      texts.push_back(text);
    }
  }
  for (const std::size_t length :
       {std::size_t{255 * 16}, std::size_t{255 * 16 + 1},
        std::size_t{256 * 16}, std::size_t{3 * 255 * 16 + 15}}) {
    texts.emplace_back(length, '\n');
  }
  std::string mixed;
  for (std::size_t i = 0; i < 20000; ++i) mixed += (i * 7919) % 13 < 4 ? '\n' : '7';
  texts.push_back(mixed);
  for (const std::string& text : texts) {
    EXPECT_EQ(countLineEnds(text),
              static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')))
        << text.size() << " bytes";
  }
}

TEST(batchLineEnds, SplitsABlocksLinesIntoTreesNumberedAmongAllLines) {
  struct splitCase {
    std::string_view lines;
    std::vector<std::pair<std::string, std::size_t>> trees;
  };
  const std::vector<splitCase> cases = {
      // Blank lines and lines of white space counted and left out; CR
      // left out only before the line end.
      {"(1)\r\n \t\v\f\r\n\n(2,3)\n\r\n(4)",
       {{"(1)", 7}, {"(2,3)", 10}, {"(4)", 12}}},
      {"(5)\n", {{"(5)", 7}}},
      {"(1)\r(2)\n(3)\r\r\n", {{"(1)\r(2)", 7}, {"(3)\r", 8}}},
      {"\n\n\n(6)", {{"(6)", 10}}},
      {" (7) \n", {{" (7) ", 7}}},
      {"\r", {}},
      {"x", {{"x", 7}}},
  };
  for (const splitCase& c : cases) {
    SCOPED_TRACE(std::string(c.lines));
    block b;
    b.lines = c.lines;
    b.firstLine = 7;
    // A block split again, after memory was refused, holds its trees once.
    for (int pass = 0; pass < 2; ++pass) {
      splitLines(b);
      std::vector<std::pair<std::string, std::size_t>> got;
      std::size_t bytes = 0;
      for (const treeText& tree : b.trees) {
        got.emplace_back(std::string(tree.text), tree.lineNumber);
        bytes += tree.text.size();
      }
      EXPECT_EQ(got, c.trees);
      EXPECT_EQ(b.textBytes, bytes);
    }
  }
}

// A stream buffer that shows `text` at most `piece` bytes at a time, so
// that readLines gets it in many reads, as from a pipe.
class piecesOf : public std::streambuf {
 public:
  piecesOf(std::string text, std::size_t piece)
      : text_(std::move(text)), piece_(piece) {}

 protected:
  int_type underflow() override {
    if (next_ == text_.size()) return traits_type::eof();
    char* from = text_.data() + next_;
    const std::size_t size = std::min(piece_, text_.size() - next_);
    next_ += size;
    setg(from, from, from + size);
    return traits_type::to_int_type(*from);
  }
  std::streamsize showmanyc() override {
    return next_ == text_.size() ? -1 : 0;
  }

 private:
  std::string text_;
  std::size_t piece_;
  std::size_t next_ = 0;
};

TEST(batchLineEnds, ReadsLinesInBlocksAndNumbersThemAcrossEveryCut) {
  // Many blocks' worth of short lines, blank lines and CRLF among them, a
  // tree that fails every so often to show its line's number, and one line
  // longer than the first buffer, which is carried over and doubled.
  std::string input;
  std::string expected;
  std::size_t line = 0;
  auto add = [&](const std::string& text, const std::string& record) {
    input += text;
    ++line;
    if (!record.empty()) expected += record;
  };
  for (std::size_t i = 0; i < 120000; ++i) {
    const std::size_t value = i % 1000;
    if (i == 70000) {
      std::string wide = "(";
      for (std::size_t k = 0; k < 400000; ++k) wide += "12,";
      wide += "4)\n";
      add(wide, "12\n");
    } else if (i % 997 == 0) {
      add("(1,(2\n", "in.txt:" + std::to_string(line + 1) + ": error\n");
    } else if (i % 11 == 0) {
      add(i % 2 == 0 ? " \t\n" : "\r\n", "");
    } else {
      add("(" + std::to_string(value) + ",-1)" + (i % 5 == 0 ? "\r\n" : "\n"),
          std::to_string(value) + "\n");
    }
  }
  input += "(8,9)";  // the last line without its line end
  expected += "9\n";

  commandLine command = parseCommandLine({"tarvok", "--lines", "-"});
  recordSettings settings;
  settings.line = &command;
  settings.rules.strict = readsStrictly(command);
  settings.rules.root = command.root;
  const inputName name{"in.txt", "in.txt"};
  for (const std::size_t piece : {std::size_t{4093}, std::size_t{1} << 22}) {
    for (const unsigned workers : {0u, 3u}) {
      SCOPED_TRACE(testing::Message() << piece << "-byte reads, " << workers
                                      << " workers");
      std::optional<workerPool> pool;
      if (workers != 0) pool.emplace(workers);
      piecesOf source(input, piece);
      std::istream in(&source);
      std::ostringstream out;
      std::ostringstream err;
      blockPipeline pipeline(settings, pool ? &*pool : nullptr, out, err);
      byteSource bytes = byteSource::ofStream(in);
      EXPECT_EQ(readLines(bytes, name, pipeline), 0);
      pipeline.drain();
      EXPECT_TRUE(out.str() == expected)
          << out.str().size() << " bytes against " << expected.size();
      EXPECT_TRUE(pipeline.anyFailed());
    }
  }
}

}  // namespace
