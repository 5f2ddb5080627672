// planPieces, declared in split_planner.h: a depth index of the text, then
// a walk that cuts each list too long for one piece.
#include "reading/split_planner.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace readingDetail {
namespace {

// How the nesting goes within a stretch of text: opened less closed, and
// the least depth after any of its bytes, from 0 before the first.
template <class Depth>
struct depthChange {
  Depth change = 0;
  Depth lowest = 0;
};

// The depths of a text, found by chunks of 64 bytes, blocks of 64 chunks
// and spans of 64 blocks, and the searches the planner makes over them.
// Depth 0 is the list being read; the depth "after byte i" is the depth
// once byte i has been read.
class depthIndex {
 public:
  static constexpr std::size_t chunkBytes = 64;
  static constexpr std::size_t blockBytes = 64 * chunkBytes;
  static constexpr std::size_t spanBytes = 64 * blockBytes;

  depthIndex(std::string_view text, workerPool& pool) : text_(text) {
    const std::size_t blocks = (text.size() + blockBytes - 1) / blockBytes;
    blocks_.resize(blocks);
    chunks_.resize((text.size() + chunkBytes - 1) / chunkBytes);
    const std::size_t tasks = std::min<std::size_t>(
        blocks, 4 * (static_cast<std::size_t>(pool.workers()) + 1));
    {
      taskGroup group(pool);
      for (std::size_t t = 0; t < tasks; ++t) {
        group.run([this, t, tasks, blocks] {
          for (std::size_t b = blocks * t / tasks; b < blocks * (t + 1) / tasks;
               ++b) {
            scanBlock(b);
          }
        });
      }
      group.wait();
    }
    starts_.resize(blocks + 1);
    spans_.resize((blocks + 63) / 64);
    for (std::size_t b = 0; b < blocks; ++b) {
      starts_[b + 1] = starts_[b] + blocks_[b].change;
      depthChange<std::int64_t>& span = spans_[b / 64];
      span.lowest = std::min(span.lowest, span.change + blocks_[b].lowest);
      span.change += blocks_[b].change;
    }
  }

  std::size_t size() const { return text_.size(); }
  std::string_view text() const { return text_; }

  // The depth before byte `at` (after all bytes before it).
  std::int64_t before(std::size_t at) const {
    const std::size_t b = at / blockBytes;
    std::int64_t depth = starts_[b];
    std::size_t i = b * blockBytes;
    for (; i + chunkBytes <= at; i += chunkBytes) {
      depth += chunks_[i / chunkBytes].change;
    }
    for (; i < at; ++i) depth += change(i);
    return depth;
  }

  // The first byte at or after `from` after which the depth is at most
  // `depth`; size() if none.
  std::size_t firstDown(std::size_t from, std::int64_t depth) const {
    std::size_t i = from;
    if (i >= size()) return size();
    std::int64_t d = before(i);  // after byte i - 1
    while (i < size()) {
      if (i % spanBytes == 0) {
        const depthChange<std::int64_t>& span = spans_[i / spanBytes];
        if (d + span.lowest > depth) {
          d += span.change;
          i += spanBytes;
          continue;
        }
      }
      if (i % blockBytes == 0) {
        const depthChange<std::int64_t>& block = blocks_[i / blockBytes];
        if (d + block.lowest > depth) {
          d += block.change;
          i += blockBytes;
          continue;
        }
      }
      if (i % chunkBytes == 0) {
        const depthChange<std::int8_t>& chunk = chunks_[i / chunkBytes];
        if (d + chunk.lowest > depth) {
          d += chunk.change;
          i += chunkBytes;
          continue;
        }
      }
      d += change(i);
      if (d <= depth) return i;
      ++i;
    }
    return size();
  }

  // The last byte before `to` after which the depth is at most `depth`;
  // npos if none.
  std::size_t lastDown(std::size_t to, std::int64_t depth) const {
    std::size_t i = to;
    std::int64_t d = before(to);  // after byte i - 1
    while (i > 0) {
      if (i % spanBytes == 0 || i == size()) {
        const std::size_t first = (i - 1) / spanBytes * spanBytes;
        const std::int64_t start = starts_[first / blockBytes];
        if (start + spans_[first / spanBytes].lowest > depth) {
          d = start;
          i = first;
          continue;
        }
      }
      if (i % blockBytes == 0 || i == size()) {
        const std::size_t b = (i - 1) / blockBytes;
        const depthChange<std::int64_t>& block = blocks_[b];
        if (starts_[b] + block.lowest > depth) {
          d = starts_[b];
          i = b * blockBytes;
          continue;
        }
      }
      if (i % chunkBytes == 0 || i == size()) {
        const std::size_t c = (i - 1) / chunkBytes;
        const depthChange<std::int8_t>& chunk = chunks_[c];
        const std::int64_t start = d - chunk.change;
        if (start + chunk.lowest > depth) {
          d = start;
          i = c * chunkBytes;
          continue;
        }
      }
      if (d <= depth) return i - 1;
      d -= change(i - 1);
      --i;
    }
    return std::string_view::npos;
  }

 private:
  int change(std::size_t i) const {
    return (text_[i] == '(') - (text_[i] == ')');
  }

#if defined(__SSE2__)
  // Goes on with `depth` and `lowest` over the 16 bytes at `at`: each
  // byte's change, +1 for "(" and -1 for ")", summed in place by shifts,
  // so that each byte holds the change up to it, the least of them found
  // as unsigned bytes offset by 128.
  void scanVector(std::size_t at, int& depth, int& lowest) const {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_.data() + at));
    __m128i sum = _mm_sub_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(')')),
                               _mm_cmpeq_epi8(bytes, _mm_set1_epi8('(')));
    sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 1));
    sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 2));
    sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 4));
    sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 8));
    __m128i least = _mm_xor_si128(sum, _mm_set1_epi8(-128));
    least = _mm_min_epu8(least, _mm_srli_si128(least, 8));
    least = _mm_min_epu8(least, _mm_srli_si128(least, 4));
    least = _mm_min_epu8(least, _mm_srli_si128(least, 2));
    least = _mm_min_epu8(least, _mm_srli_si128(least, 1));
    const int smallest = (_mm_cvtsi128_si32(least) & 0xff) - 128;
    const int total = static_cast<std::int8_t>(_mm_extract_epi16(sum, 7) >> 8);
    lowest = std::min(lowest, depth + smallest);
    depth += total;
  }
#endif

  void scanBlock(std::size_t b) {
    const std::size_t from = b * blockBytes;
    const std::size_t to = std::min(from + blockBytes, text_.size());
    depthChange<std::int64_t> block;
    for (std::size_t c = from; c < to; c += chunkBytes) {
      int depth = 0;
      int lowest = 0;
      const std::size_t last = std::min(c + chunkBytes, to);
      std::size_t i = c;
#if defined(__SSE2__)
      for (; i + 16 <= last; i += 16) scanVector(i, depth, lowest);
#endif
      for (; i < last; ++i) {
        depth += change(i);
        lowest = std::min(lowest, depth);
      }
      chunks_[c / chunkBytes] = {static_cast<std::int8_t>(depth),
                                 static_cast<std::int8_t>(lowest)};
      block.lowest = std::min(block.lowest, block.change + lowest);
      block.change += depth;
    }
    blocks_[b] = block;
  }

  std::string_view text_;
  std::vector<depthChange<std::int64_t>> spans_;
  std::vector<depthChange<std::int64_t>> blocks_;
  std::vector<depthChange<std::int8_t>> chunks_;
  std::vector<std::int64_t> starts_;
};

std::vector<plannedPiece> planWith(const depthIndex& index,
                                   std::size_t target, std::size_t least) {
  std::vector<plannedPiece> planned;
  // The list being cut: where its group's ")" stands (or the text ends),
  // its depth, and where the piece being made starts; the lists holding
  // it wait on `outer`, each with where it goes on after the group.
  struct list {
    std::size_t end;
    std::int64_t depth;
    std::size_t start;
  };
  std::vector<list> outer;
  list at{index.firstDown(0, -1), 0, 0};
  auto emit = [&](std::size_t from, std::size_t to) {
    if (to > from && to - from >= least) {
      planned.push_back({from, to, at.depth});
    }
  };
  for (;;) {
    if (at.end - at.start <= target + target / 2) {
      emit(at.start, at.end);
      if (outer.empty()) return planned;
      at = outer.back();
      outer.pop_back();
      continue;
    }
    // The position about `target` bytes on, in this list or in one of its
    // groups.
    std::size_t t = at.start + target;
    std::size_t open;
    if (index.before(t) == at.depth) {
      // In the list's own text: cut after the next ",", or at the next
      // group.
      const std::size_t down = index.firstDown(t, at.depth - 1);
      std::size_t i = t;
      // No "(" or "," before the list ends: the rest is one piece.
      for (; i < down; ++i) {
        const char c = index.text()[i];
        if (c == ',' || c == '(') break;
      }
      if (i >= at.end) {
        emit(at.start, at.end);
        at.start = at.end;
        continue;
      }
      if (index.text()[i] == ',') {
        emit(at.start, i + 1);
        at.start = i + 1;
        continue;
      }
      open = i;
    } else {
      const std::size_t last = index.lastDown(t, at.depth);
      open = last == std::string_view::npos ? 0 : last + 1;
    }
    // The group starting at `open` holds `t`, or starts at it.
    const std::size_t close = index.firstDown(open, at.depth);
    if (close - open + 1 > target) {
      emit(at.start, open);
      list inner{std::min(close, at.end), at.depth + 1, open + 1};
      at.start = std::min(close + 1, at.end);
      outer.push_back(at);
      at = inner;
    } else if (open - at.start >= target / 2 && open > at.start) {
      emit(at.start, open);
      at.start = open;
    } else {
      const std::size_t after = std::min(close + 1, at.end);
      emit(at.start, after);
      at.start = after;
    }
  }
}

}  // namespace

std::vector<plannedPiece> planPieces(std::string_view text, workerPool& pool,
                                     std::size_t target, std::size_t least) {
  const depthIndex index(text, pool);
  return planWith(index, target, least);
}

}  // namespace readingDetail
