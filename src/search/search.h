// The search layer: what an alpha-beta search over an evaluated tree does,
// for the outputs to show. One walk, searchTree, tells a visitor each step
// it takes, and with followsWindow the window and the values it backs up
// (search/alpha_beta.h); the figures of a tree and of its search, its size,
// its line of play and what the search visits and prunes, are counted by
// such walks (search/figures.h); and the labels of --search are the values
// the search backs up at each position (search/labels.h). The other
// algorithms, minimax, principal-variation search, MTD(f) and SSS*, with
// their counts, are in search/algorithms.h, and the order every search
// takes the children in is in search/ordering.h. The search takes
// a tree that minmax has evaluated and changes nothing in it; it knows
// nothing of how the tree was read, nor of how anything is written.
#ifndef TARVOK_SEARCH_SEARCH_H_
#define TARVOK_SEARCH_SEARCH_H_

#include "search/algorithms.h"
#include "search/alpha_beta.h"
#include "search/figures.h"
#include "search/labels.h"
#include "search/ordering.h"

#endif  // TARVOK_SEARCH_SEARCH_H_
