// Small plain trees in one pass: plainValue and plainTree, declared in
// reading.h. One loop checks the text against the plain form of strict.h
// as it reads it, and tells what it meets to what the caller keeps: for
// plainValue, the best value found so far in every group still open, a
// group's value combined into its parent's as its ")" closes it; for
// plainTree, the tape of the full reading (tape.h), which the full
// reading's second pass then builds. Anything outside the few cases the
// loop takes is left to the full reading, which says why, so that this
// pass never has to word a message.
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "reading/notation.h"
#include "reading/reading.h"
#include "reading/tape.h"

namespace {

// The four bytes of white space the plain form allows.
bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Reads `text` as a plain tree whose first byte is its root's "(", telling
// `visit` what it meets: open(level) for a group opened on `level` (the
// root's group is level 0, and is not told), leaf(value) for a leaf,
// close(level) for the ")" that closes the group on `level` > 0. True when
// the text is plain, begins with "(" and nests at most plainValueDepth
// deep; false, at once, otherwise.
template <class Visitor>
[[gnu::always_inline]] inline bool readPlain(std::string_view text,
                                             Visitor& visit) {
  const char* p = text.data();
  const char* const end = p + text.size();
  // Empty lines before the tree have their own rules: not taken here.
  if (p == end || *p != '(') return false;
  ++p;
  int level = 0;
  // Just past a "(": an item or ")" may come, after white space.
  bool afterOpen = true;
  for (;;) {
    // An item is expected here: after "(" (where ")" may come instead) or
    // after ",".
    while (p != end && isWhite(*p)) ++p;
    if (p == end) return false;
    if (*p == '(') {
      if (level + 1 >= plainValueDepth) return false;
      ++level;
      visit.open(level);
      ++p;
      afterOpen = true;
      continue;
    }
    if (*p != ')' || !afterOpen) {
      // A leaf: an optional "-" directly followed by digits.
      const bool negative = *p == '-';
      if (negative) ++p;
      const char* const digits = p;
      // The reader's own digits, so that the two cannot read a leaf apart;
      // a run past the largest leaf saturates just above it.
      std::uint64_t magnitude = 0;
      p = notation::readDigits(p, end, magnitude);
      if (p == digits || magnitude > notation::largestLeaf) return false;
      const int value = static_cast<int>(magnitude);
      visit.leaf(negative ? -value : value);
    } else {
      // The ")" of "()" or of "( )": an empty group, kept for below.
    }
    // After an item, or at an empty group's ")": "," or ")" must follow.
    for (;;) {
      while (p != end && isWhite(*p)) ++p;
      if (p == end) return false;
      if (*p == ',') {
        ++p;
        afterOpen = false;
        break;
      }
      if (*p != ')') return false;
      ++p;
      if (level == 0) {
        // The root's group is closed: only white space may follow.
        while (p != end && isWhite(*p)) ++p;
        return p == end;
      }
      visit.close(level);
      --level;
    }
  }
}

// For plainValue: the open groups' running values.
struct runningValues {
  explicit runningValues(player root)
      : best(startValue(0, root)), maximizing(maximizes(0, root)) {}
  void combine(int value) {
    if (maximizing ? value > best : value < best) best = value;
  }
  void open(int level) {
    outer[level - 1] = best;
    maximizing = !maximizing;
    best = maximizing ? maximizingStart : minimizingStart;
  }
  void leaf(int value) { combine(value); }
  void close(int level) {
    const int value = best;
    best = outer[level - 1];
    maximizing = !maximizing;
    combine(value);
  }
  // outer[d] holds the running value of the group at level d while a
  // group inside it is open.
  int outer[plainValueDepth];
  int best;
  bool maximizing;
};

using readingDetail::groupMark;
using readingDetail::tapeWord;

// For plainTree: the tape as readWholeText writes it for the root's group,
// into room for two words a byte of text and one more: a leaf writes one
// word for at least a byte, a "(" two words for its one byte, and a text
// of "(" bytes alone, left unclosed, writes all of them before it fails.
struct tapeWriter {
  explicit tapeWriter(tapeWord* room) : start(room), next(room + 1) {
    *start = 0;
    counts[0] = start;
  }
  void open(int level) {
    ++*counts[level - 1];
    next[0] = groupMark;
    next[1] = 0;
    counts[level] = next + 1;
    next += 2;
    ++positions;
    if (static_cast<std::size_t>(level) > deepest) {
      deepest = static_cast<std::size_t>(level);
    }
    at = level;
  }
  void leaf(int value) {
    ++*counts[at];
    *next++ = value;
    ++positions;
  }
  void close(int level) { at = level - 1; }

  tapeWord* const start;
  tapeWord* next;
  tapeWord* counts[plainValueDepth];  // the open groups' child counts
  int at = 0;                         // the innermost open group's level
  std::size_t positions = 0;
  std::size_t deepest = 0;
};

}  // namespace

std::optional<int> plainValue(std::string_view text, player root) {
  runningValues values(root);
  if (!readPlain(text, values)) return std::nullopt;
  return values.best;
}

bool plainTree(std::string_view text, player root, node& into) {
  // The tape's room, kept from tree to tree on each thread; at most two
  // words a byte of the largest text taken.
  thread_local std::vector<tapeWord> room;
  if (text.size() >= defaultSplitBytes) return false;
  try {
    const std::size_t words = 2 * text.size() + 1;
    if (room.size() < words) room.resize(words);
  } catch (const std::bad_alloc&) {
    return false;  // the full reading meets the same shortage
  }
  tapeWriter writer(room.data());
  if (!readPlain(text, writer)) return false;
  readingDetail::tape read;
  read.start = writer.start;
  read.size = static_cast<std::size_t>(writer.next - writer.start);
  read.positions = writer.positions;
  read.depth = writer.deepest;
  // What evaluateText makes of the same text.
  node tree;
  tree.setLevel(0);
  tree.setValue(startValue(0, root));
  readingDetail::buildTree(read, tree, 1, root);
  minmax(&tree, root);
  into = std::move(tree);
  linkChildren(&into);
  return true;
}
