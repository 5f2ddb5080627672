// The split reader's plan: every piece a run of one list, at the depth the
// plan says, whatever the nesting does inside the 16-byte vectors and the
// 64-byte chunks that the index of depths sums.
#include "reading/split_planner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "threads/threads.h"

namespace {

// A random tree text: groups of 1 to `wide` children, leaves of one to ten
// characters, nesting up to `deepest`, runs of ")" and "(" that cross
// vector and chunk bounds at every offset.
std::string randomTree(std::mt19937& random, std::size_t bytes, int wide,
                       int deepest) {
  std::string text = "(";
  int depth = 1;
  std::vector<int> left{1 + static_cast<int>(random() % wide)};
  while (!left.empty()) {
    if (left.back() == 0) {
      text += ')';
      left.pop_back();
      --depth;
      if (!left.empty() && left.back() != 0) text += ',';
      continue;
    }
    --left.back();
    const bool group = depth < deepest && text.size() < bytes &&
                       random() % 3 != 0;
    if (group) {
      text += '(';
      ++depth;
      left.push_back(1 + static_cast<int>(random() % wide));
      continue;
    }
    text += std::to_string(static_cast<int>(random() % 2000000) - 1000000)
                .substr(0, 1 + random() % 10);
    if (text.back() == '-') text += '1';
    if (left.back() != 0) text += ',';
  }
  return text;
}

TEST(parallelPlan, EveryPieceIsARunOfOneListAtItsDepth) {
  std::mt19937 random(28);
  workerPool pool(3);
  std::vector<std::string> texts;
  for (int i = 0; i < 12; ++i) {
    texts.push_back(randomTree(random, 60000, 2 + i % 7, 3 + 40 * (i % 4)));
  }
  texts.push_back(std::string(5000, '(') + "1" + std::string(5000, ')'));
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    // The depth before each byte, counted byte by byte.
    std::vector<std::int64_t> before(text.size() + 1, 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
      before[i + 1] = before[i] + (text[i] == '(') - (text[i] == ')');
    }
    for (const std::size_t target : {std::size_t{200}, std::size_t{3000}}) {
      const std::vector<readingDetail::plannedPiece> pieces =
          readingDetail::planPieces(text, pool, target, 1);
      ASSERT_FALSE(pieces.empty());
      std::size_t last = 0;
      for (const readingDetail::plannedPiece& piece : pieces) {
        ASSERT_LE(last, piece.from);
        ASSERT_LT(piece.from, piece.to);
        ASSERT_LE(piece.to, text.size());
        last = piece.to;
        EXPECT_EQ(before[piece.from], piece.depth) << piece.from;
        EXPECT_EQ(before[piece.to], piece.depth) << piece.to;
        EXPECT_GE(*std::min_element(before.begin() + piece.from,
                                    before.begin() + piece.to + 1),
                  piece.depth)
            << piece.from << " to " << piece.to;
      }
    }
  }
}

}  // namespace
