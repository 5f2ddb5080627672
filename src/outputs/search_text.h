// How the search's values are written in the pictures and the traces:
// bounds ("≤ 2", "≥ 6") and windows ("[3, +inf]"), each put in the room a
// blockWriter reserves. Internal to the outputs layer.
#ifndef TARVOK_OUTPUTS_SEARCH_TEXT_H_
#define TARVOK_OUTPUTS_SEARCH_TEXT_H_

#include <limits>
#include <string_view>

#include "outputs/block_writer.h"
#include "search/search.h"

// How "at most" and "at least" are written: "≤ " and "≥ ", or "<= " and
// ">= " in ASCII.
struct boundSigns {
  std::string_view atMost;
  std::string_view atLeast;
};
inline constexpr boundSigns unicodeSigns{"≤ ", "≥ "};
inline constexpr boundSigns asciiSigns{"<= ", ">= "};

// Writes `value` as what `bound` says it is, in reserved room: "5" when
// exact, "≤ 2" when the minimax value is at most it (upper), "≥ 6" when at
// least (lower).
inline char* putBounded(char* at, int value, searchBound bound,
                        const boundSigns& signs) {
  if (bound == searchBound::upper) at = putText(at, signs.atMost);
  if (bound == searchBound::lower) at = putText(at, signs.atLeast);
  return putDecimal(at, value);
}

// Writes a window end in reserved room: "-inf" for -2147483648, "+inf"
// for 2147483647, any other as its number.
inline char* putWindowEnd(char* at, int end) {
  if (end == std::numeric_limits<int>::min()) return putText(at, "-inf");
  if (end == std::numeric_limits<int>::max()) return putText(at, "+inf");
  return putDecimal(at, end);
}

// Writes "[alpha, beta]", its ends as putWindowEnd does, in reserved room.
inline char* putWindow(char* at, searchWindow window) {
  at = putText(at, "[");
  at = putWindowEnd(at, window.alpha);
  at = putText(at, ", ");
  at = putWindowEnd(at, window.beta);
  return putText(at, "]");
}

#endif  // TARVOK_OUTPUTS_SEARCH_TEXT_H_
