// What the alpha-beta search knows of each position it visits, for the
// pictures to label it with (--search): the value backed up, what it
// proves, and the window left with; and how each is written.
#ifndef TARVOK_SEARCH_LABELS_H_
#define TARVOK_SEARCH_LABELS_H_

#include <cstddef>
#include <deque>
#include <limits>
#include <string_view>
#include <vector>

#include "analysis.h"
#include "block_writer.h"
#include "levels.h"
#include "node.h"

// What a picture labels its positions with beyond what they do: with
// `search`, what the search knows in place of the minimax values; with
// `names`, each position's name (see names.h).
struct pictureLabels {
  bool search = false;
  bool names = false;
};

// What searchTree backs up from one visited position with children.
struct searchLabel {
  int value = 0;
  searchWindow window;  // the window left with
  searchBound bound = searchBound::exact;
};

// Labels in the order a picture takes them, from the front. A deque, so
// that it grows without moving what it holds and gives back its memory
// as the picture takes them.
using searchLabels = std::deque<searchLabel>;

// searchLabelsOf()
//
// The label of every position with children that searchTree visits in the
// tree at `root`, at most `depth` levels below it (a negative `depth`, all
// levels), `rootPlayer` moving at the root, in the order it enters them, which is text order. A picture
// drawn by searchTree to `depth` levels meets the positions it draws in
// the same order, and takes the labels one by one. Linear in the positions
// visited; memory is 16 bytes for each position labelled.
searchLabels searchLabelsOf(node& root, int depth,
                            player rootPlayer = player::max);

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

#endif  // TARVOK_SEARCH_LABELS_H_
