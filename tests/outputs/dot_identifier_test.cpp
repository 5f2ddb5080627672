// The identifiers of the graph's nodes: counted on one at a time across
// every number of digits, and from zero as a graph is written.
#include "outputs/dot_identifier.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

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

}  // namespace
