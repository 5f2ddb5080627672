// The seeded random numbers: SplitMix64's published outputs, and the
// draws in a range that random trees are made of.
#include "tree/seeded_random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

TEST(seededRandom, GivesSplitMix64sSequence) {
  struct Case {
    int line;
    std::uint64_t seed;
    std::vector<std::uint64_t> draws;
  };
  const Case cases[] = {
      {__LINE__, 0, {0xe220a8397b1dcdafu, 7960286522194355700u, 487617019471545679u}},
      {__LINE__, 1, {10451216379200822465u, 13757245211066428519u, 17911839290282890590u}},
      // The sequence SplitMix64's authors and xoshiro's pages give.
      {__LINE__, 1234567, {6457827717110365317u, 3203168211198807973u, 9817491932198370423u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    seededRandom random(c.seed);
    for (std::uint64_t want : c.draws) EXPECT_EQ(want, random.next());
  }
}

TEST(seededRandom, DrawsBelowACountByRejection) {
  seededRandom random(7);
  const std::vector<std::uint64_t> want = {3, 0, 0, 3, 4, 3, 4, 0, 5, 5};
  std::vector<std::uint64_t> got;
  for (std::size_t i = 0; i < want.size(); ++i) got.push_back(random.below(6));
  EXPECT_EQ(want, got);
  // A count of 1 is always 0 and still takes a draw.
  seededRandom one(7), plain(7);
  EXPECT_EQ(0u, one.below(1));
  plain.next();
  EXPECT_EQ(plain.next(), one.next());
}

TEST(seededRandom, RejectsTheDrawsBelowTwoToTheSixtyFourthModCount) {
  // For count 2^63 + 1, 2^64 mod count is 2^63 - 1: a draw below that is
  // thrown away, so every result comes from a draw at or above it.
  const std::uint64_t count = (std::uint64_t{1} << 63) + 1;
  const std::uint64_t threshold = (std::uint64_t{1} << 63) - 1;
  seededRandom drawn(1), raw(1);
  for (int i = 0; i < 8; ++i) {
    std::uint64_t x = raw.next();
    while (x < threshold) x = raw.next();
    EXPECT_EQ(x % count, drawn.below(count));
  }
}

TEST(seededRandom, DrawsBetweenBothEndsIncluded) {
  seededRandom random(3);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 200; ++i) {
    const std::int64_t v = random.between(-2, 2);
    ASSERT_GE(v, -2);
    ASSERT_LE(v, 2);
    sawLow = sawLow || v == -2;
    sawHigh = sawHigh || v == 2;
  }
  EXPECT_TRUE(sawLow);
  EXPECT_TRUE(sawHigh);
  EXPECT_EQ(5, random.between(5, 5));
  // The whole range is one raw draw, as a signed number.
  constexpr auto low = std::numeric_limits<std::int64_t>::min();
  constexpr auto high = std::numeric_limits<std::int64_t>::max();
  seededRandom whole(0);
  EXPECT_EQ(static_cast<std::int64_t>(0xe220a8397b1dcdafu - (std::uint64_t{1} << 63)),
            whole.between(low, high));
  // The leaf range of --values, as the independent model of the tests
  // draws it from the largest seed.
  seededRandom leaves(18446744073709551615u);
  EXPECT_EQ(-2143380071, leaves.between(-2147483647, 2147483647));
  EXPECT_EQ(1167489842, leaves.between(-2147483647, 2147483647));
}

}  // namespace
