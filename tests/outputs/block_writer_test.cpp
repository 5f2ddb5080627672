// The block writer the written forms share: what reaches the stream, in
// order, across block boundaries, and the decimal digits the pictures
// write in registers, against std::to_chars.
#include "outputs/block_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// putDecimal(number) as the text it stands for, and checks that it keeps
// within the room the pictures reserve for it.
template <class Number>
std::string decimal(Number number) {
  char room[64];
  std::fill(std::begin(room), std::end(room), '#');
  char* end = putDecimal(room + 8, number);
  EXPECT_TRUE(std::all_of(room, room + 8, [](char c) { return c == '#'; }))
      << "wrote before its start";
  EXPECT_TRUE(std::all_of(room + 8 + 21, std::end(room), [](char c) {
    return c == '#';
  })) << "wrote past its room";
  return std::string(room + 8, end);
}

template <class Number>
std::string expected(Number number) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, number).ptr);
}

TEST(putDecimal, WritesWhatToCharsWrites) {
  std::vector<int> values = {0, 1, -1, 9, -9, INT_MAX, INT_MIN, INT_MIN + 1};
  for (int power = 10; power <= 1000000000; power *= 10) {
    for (const int near : {power - 1, power, power + 1}) {
      values.push_back(near);
      values.push_back(-near);
    }
    if (power == 1000000000) break;
  }
  std::mt19937 random(1);
  for (int i = 0; i < 100000; ++i) {
    const auto value = static_cast<int>(random());
    values.push_back(value);
    values.push_back(value % 100000);
  }
  for (const int value : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ(expected(value), decimal(value));
  }

  std::vector<std::uint64_t> counts = {
      0, 1, 9, 10, 99999999, 100000000, 100000001, UINT64_MAX};
  for (int i = 0; i < 100000; ++i) {
    counts.push_back(random() % 200000000);
    counts.push_back(std::uint64_t{random()} << 32 | random());
  }
  for (const std::uint64_t count : counts) {
    SCOPED_TRACE(count);
    EXPECT_EQ(expected(count), decimal(count));
  }
}

TEST(blockWriter, HandsTheStreamEverythingInOrder) {
  // Pieces of every kind, reserved room among them, well past one block,
  // and one piece larger than a block.
  std::ostringstream stream;
  std::string want;
  {
    blockWriter out(stream);
    for (int i = 0; i < 20000; ++i) {
      out << "ab" << i << ' ';
      want += "ab" + std::to_string(i) + ' ';
      char* at = out.reserve(64);
      at = putText(at, "<");
      at = putDecimal(at, -i);
      at = putDecimal(at, std::uint64_t{123456789012u} + i);
      out.commit(putText(at, ">"));
      want +=
          "<" + std::to_string(-i) + std::to_string(123456789012u + i) + ">";
    }
    const std::string large(blockWriter::blockSize + 3, 'x');
    out << large << std::uint64_t{7};
    want += large + "7";
  }
  EXPECT_EQ(want, stream.str());
}

}  // namespace
