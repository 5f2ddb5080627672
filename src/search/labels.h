// What the alpha-beta search knows of each position it visits, for the
// pictures to label it with (--search): the value backed up, what it
// proves, and the window left with.
#ifndef TARVOK_SEARCH_LABELS_H_
#define TARVOK_SEARCH_LABELS_H_

#include <deque>

#include "search/alpha_beta.h"
#include "tree/tree.h"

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
// levels), `rules.root` moving at the root under the tie rule `rules.cut`, in the order it enters them,
// which is text order. A picture drawn by searchTree to `depth` levels
// meets the positions it draws in the same order, and takes the labels one
// by one. Linear in the positions visited; memory is 16 bytes for each
// position labelled.
searchLabels searchLabelsOf(node& root, int depth,
                            searchRules rules = {});

#endif  // TARVOK_SEARCH_LABELS_H_
