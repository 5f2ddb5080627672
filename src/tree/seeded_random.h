// A seeded source of random numbers whose every output is fixed by its
// algorithm, the same on every machine, library and build: the trees of
// --generate, and anything else the program draws at random, come from it.
#ifndef TARVOK_TREE_SEEDED_RANDOM_H_
#define TARVOK_TREE_SEEDED_RANDOM_H_

#include <cstdint>
#include <limits>

// seededRandom
//
// SplitMix64 (Steele, Lea and Flood, 2014): a 64-bit state that each draw
// advances by 0x9e3779b97f4a7c15, then mixes as
//   z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9
//   z = (z ^ (z >> 27)) * 0x94d049bb133111eb
//   z ^ (z >> 31)
// all modulo 2^64. Seed 0's first draw is 0xe220a8397b1dcdaf. Copying one
// copies its place in the sequence.
class seededRandom {
 public:
  explicit seededRandom(std::uint64_t seed) : state_(seed) {}

  // The next 64-bit draw.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }

  // A number in [0, count), every one as likely: draws until a draw x is at
  // least 2^64 mod count (fewer than count draws of 2^64 are thrown away),
  // and returns x mod count. REQUIRES: count >= 1.
  std::uint64_t below(std::uint64_t count) {
    const std::uint64_t threshold = (0 - count) % count;
    for (;;) {
      const std::uint64_t x = next();
      if (x >= threshold) return x % count;
    }
  }

  // A number in [low, high], as low + below(high - low + 1); the whole
  // 64-bit range when that count does not fit. REQUIRES: low <= high.
  std::int64_t between(std::int64_t low, std::int64_t high) {
    const std::uint64_t span = static_cast<std::uint64_t>(high) -
                               static_cast<std::uint64_t>(low);
    const std::uint64_t offset =
        span == std::numeric_limits<std::uint64_t>::max() ? next()
                                                          : below(span + 1);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + offset);
  }

 private:
  std::uint64_t state_;
};

#endif  // TARVOK_TREE_SEEDED_RANDOM_H_
