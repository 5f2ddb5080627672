// The split reader (evaluateTree on a pool with workers) against the
// reading on one thread: the same tree, position by position, the same
// rest of the text and the same errors, on tables of small trees with the
// split threshold at a byte or a few, on random texts, and on the
// benchmark's shapes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "reading/reading.h"
#include "support/tree_compare.h"
#include "support/tree_helpers.h"
#include "threads/threads.h"
#include "tree/tree.h"

namespace {

// What a reading gives: the tree, the rest of the text, or the error.
struct reading {
  node root = emptyRoot();
  std::string rest;
  std::string error;
  std::size_t pieces = 0;
};

reading readWith(std::string_view text, workerPool& pool,
                 std::size_t splitBytes, player mover) {
  reading r;
  r.root.setValue(startValue(0, mover));
  try {
    r.rest = std::string(
        evaluateTree(r.root, text, 1, mover, &pool, splitBytes, &r.pieces));
  } catch (const std::exception& e) {
    r.error = std::string(typeid(e).name()) + ": " + e.what();
  }
  return r;
}

// The reading of one thread, as the driver has always made it.
reading sequential(std::string_view text, player mover = player::max) {
  reading r;
  try {
    node root = emptyRoot();
    root.setValue(startValue(0, mover));
    auto made = makeTree(text, root, 1, mover);
    r.root = std::move(made.first);
    linkChildren(&r.root);
    minmax(&r.root, mover);
    r.rest = std::string(made.second);
  } catch (const std::exception& e) {
    r.error = std::string(typeid(e).name()) + ": " + e.what();
  }
  return r;
}

// Checks the split reading of `text` against the sequential one; returns
// the number of pieces it was split into.
std::size_t expectSame(std::string_view text, workerPool& pool,
                       std::size_t splitBytes, player mover = player::max) {
  reading expected = sequential(text, mover);
  reading got = readWith(text, pool, splitBytes, mover);
  EXPECT_EQ(expected.error, got.error);
  EXPECT_EQ(expected.rest, got.rest);
  if (expected.error.empty() && got.error.empty()) {
    EXPECT_EQ("", treeDifference(&expected.root, &got.root));
  }
  return got.pieces;
}

TEST(parallelReading, SmallTreesReadTheSameWhateverTheSplit) {
  const std::vector<std::string> table = {
      "",
      ")",
      "5)",
      "5",
      "1,2,3)",
      "()",
      "(),(),())",
      "((()),())",
      "(",
      "((1,2),(3",
      "((3,5),(2,9)))",
      "1,2),(3,4)",
      "12(3)4,5)",
      "1(2)3)",
      "-(5),3)",
      "-,5)",
      "(1,-),2)",
      "- 1 2 , 3 - (4) 5)",
      "a1 b,2x\n,\r9)",
      "(1,(2,(3,(4,(5,(6))))),7),8)",
      "((((((((((9))))))))))",
      "(1),(2),(3),(4),(5),(6),(7),(8),(9))",
      "0,00,-0,007,2147483647,-2147483647)",
      nested(200, "7") + ")",
      nested(40, "1,2") + "," + nested(40, "3") + ")",
      "((1,2,3,4,5,6,7,8,9,10),(11,(12,13),14),15,(16)),17)",
  };
  std::string wide;
  for (int i = 0; i < 1000; ++i)
    wide += std::to_string(i * 7919 % 2001 - 1000) + ",";
  wide += "5)";
  std::vector<std::string> all = table;
  all.push_back(wide);
  all.push_back("(" + wide + ",(" + wide + "),3)");
  for (unsigned workers : {1u, 2u, 7u}) {
    workerPool pool(workers);
    std::size_t split = 0;
    for (const std::string& text : all) {
      for (std::size_t splitBytes : {1u, 2u, 3u, 5u, 16u}) {
        SCOPED_TRACE("workers " + std::to_string(workers) + ", split at " +
                     std::to_string(splitBytes) + ": " + text.substr(0, 60));
        split += expectSame(text, pool, splitBytes) != 0;
        expectSame(text, pool, splitBytes, player::min);
      }
    }
    // Most of them were split indeed.
    EXPECT_LT(all.size() * 2, split);
  }
}

TEST(parallelReading, ShortTextsAndPoolsWithoutWorkersAreNotSplit) {
  workerPool none(0);
  workerPool two(2);
  const std::string text = "(1,2),(3,4),(5,6))";
  EXPECT_EQ(0u, expectSame(text, none, 1));
  EXPECT_EQ(0u, expectSame(text, two, text.size() + 1));
  EXPECT_LT(0u, expectSame(text, two, text.size()));
}

// The errors are the first the sequential reading meets, wherever the
// pieces fall: the shape of the text before any leaf out of range.
TEST(parallelReading, ErrorsAreTheSequentialReadingsFirst) {
  const std::string deep = nested(maxDepth, "1");
  const std::vector<std::string> table = {
      "1,99999999999,2)",
      "(1,2),(3,(4,2147483648)),(5,-2147483648))",
      "(1,2),(3,4),(9999999999999999999999999999,5))",
      "(1,2),(3,4)," + deep + ",(5,6))",
      "(1,99999999999)," + deep + ")",
      "(1,2)," + deep + ",(2147483648))",
      "(1,2)," + nested(maxDepth - 1, "1") + ",(3))",
      nested(maxDepth - 1, "1") + ",(3))",
      "(1,2),12(3)34567890123,5)",
  };
  for (unsigned workers : {1u, 3u}) {
    workerPool pool(workers);
    for (const std::string& text : table) {
      for (std::size_t splitBytes : {1u, 4u, 64u}) {
        SCOPED_TRACE(text.substr(0, 60));
        expectSame(text, pool, splitBytes);
      }
      EXPECT_FALSE(sequential(text).error.empty() &&
                   text.find("2147483648") != std::string::npos);
    }
  }
}

// Random texts: groups, leaves, signs, stray bytes, now and then a group
// left open or one closed too many.
std::string randomText(std::mt19937& random, std::size_t length) {
  static const char bytes[] = "((((())))),,,,,,0123456789-- x";
  std::string text;
  int depth = 0;
  while (text.size() < length) {
    const char c = bytes[random() % (sizeof bytes - 1)];
    if (c == ')' && depth == 0 && random() % 4 != 0) continue;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    text += c;
  }
  if (random() % 3 != 0) {
    while (depth-- > 0) text += ')';
  }
  return text;
}

TEST(parallelReading, RandomTextsReadTheSame) {
  std::mt19937 random(20);
  workerPool pool(3);
  for (int i = 0; i < 3000; ++i) {
    const std::string text = randomText(random, 1 + random() % 400);
    SCOPED_TRACE(text);
    expectSame(text, pool, 1 + random() % 8);
    if (HasFailure()) return;
  }
}

// Random trees of well-formed text, large enough for several levels of
// pieces, at the default threshold and below it.
std::string randomTree(std::mt19937& random, int depth, std::size_t bytes) {
  if (bytes < 16 || depth > 30 || random() % 9 == 0) {
    return std::to_string(static_cast<int>(random() % 2000001) - 1000000);
  }
  const std::size_t children = 1 + random() % 10;
  std::string out = "(";
  for (std::size_t i = 0; i < children; ++i) {
    if (i != 0) out += ',';
    out += randomTree(random, depth + 1,
                      bytes * (1 + random() % 3) / (2 * children));
  }
  return out + ")";
}

TEST(parallelReading, RandomTreesReadTheSame) {
  std::mt19937 random(2020);
  for (unsigned workers : {1u, 2u, 8u}) {
    workerPool pool(workers);
    for (int i = 0; i < 20; ++i) {
      const std::string text = randomTree(random, 0, 1 << 16) + ")";
      SCOPED_TRACE(i);
      const std::size_t pieces = expectSame(text, pool, 64);
      if (text.size() > 1000) {
        EXPECT_LT(0u, pieces);
      }
      expectSame(text, pool, 1);
    }
  }
}

// The benchmark's shapes at 1 MB, as tarvok_gen writes them.
TEST(parallelReading, BenchmarkShapesReadTheSame) {
  for (const char* shape : {"flat", "balanced", "fanout2", "fanout8", "random",
                            "widedeep", "chains"}) {
    SCOPED_TRACE(shape);
    const std::string command =
        std::string(TARVOK_GEN) + " " + shape + " 1000000 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string text;
    char buffer[65536];
    for (std::size_t got;
         (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      text.append(buffer, got);
    }
    ASSERT_EQ(0, ::pclose(pipe));
    ASSERT_LT(900000u, text.size());
    const std::string_view inside = std::string_view(text).substr(1);
    for (unsigned workers : {1u, 2u, 7u}) {
      workerPool pool(workers);
      EXPECT_LT(0u, expectSame(inside, pool, defaultSplitBytes));
      EXPECT_LT(0u, expectSame(inside, pool, 1, player::min));
    }
  }
}

}  // namespace
