// A small plain tree's value in one pass: plainValue, declared in
// reading.h. It checks the text against the plain form of strict.h as it
// reads it and keeps, for every group still open, the best value found in
// it so far; a group's value is combined into its parent's as its ")"
// closes it. Anything outside the few cases it takes is left to the full
// reading, which says why, so that this pass never has to word a message.
#include <cstdint>
#include <optional>
#include <string_view>

#include "reading/notation.h"
#include "reading/reading.h"

namespace {

// The four bytes of white space the plain form allows.
bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::optional<int> plainValue(std::string_view text, player root) {
  const char* p = text.data();
  const char* const end = p + text.size();
  // Empty lines before the tree have their own rules: not taken here.
  if (p == end || *p != '(') return std::nullopt;
  ++p;
  // The open group's running value and player, at `level` (the root's
  // group is level 0); outer[d] holds the running value of the group at
  // level d while a group inside it is open.
  int outer[plainValueDepth];
  int level = 0;
  int best = startValue(0, root);
  bool maximizing = maximizes(0, root);
  const auto combine = [&](int value) {
    if (maximizing ? value > best : value < best) best = value;
  };
  // Just past a "(": an item or ")" may come, after white space.
  bool afterOpen = true;
  for (;;) {
    // An item is expected here: after "(" (where ")" may come instead) or
    // after ",".
    while (p != end && isWhite(*p)) ++p;
    if (p == end) return std::nullopt;
    if (*p == '(') {
      if (level + 1 >= plainValueDepth) return std::nullopt;
      outer[level] = best;
      ++level;
      maximizing = !maximizing;
      best = maximizing ? maximizingStart : minimizingStart;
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
      if (p == digits || magnitude > notation::largestLeaf) {
        return std::nullopt;
      }
      const int value = static_cast<int>(magnitude);
      combine(negative ? -value : value);
    } else {
      // The ")" of "()" or of "( )": an empty group, kept for below.
    }
    // After an item, or at an empty group's ")": "," or ")" must follow.
    for (;;) {
      while (p != end && isWhite(*p)) ++p;
      if (p == end) return std::nullopt;
      if (*p == ',') {
        ++p;
        afterOpen = false;
        break;
      }
      if (*p != ')') return std::nullopt;
      ++p;
      if (level == 0) {
        // The root's group is closed: only white space may follow.
        while (p != end && isWhite(*p)) ++p;
        if (p != end) return std::nullopt;
        return best;
      }
      const int value = best;
      --level;
      best = outer[level];
      maximizing = !maximizing;
      combine(value);
    }
  }
}
