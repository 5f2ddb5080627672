// Helpers for the tests of reading: the driver's way of reading a whole
// tree text with the real reader.
#ifndef TARVOK_SUPPORT_READING_HELPERS_H_
#define TARVOK_SUPPORT_READING_HELPERS_H_

#include <string_view>

#include "reading/reading.h"
#include "support/tree_helpers.h"
#include "tree/tree.h"

// The driver's parse: the first byte dropped, the rest read at level 1 by
// makeTree. The root's own children link to a node that is gone once it
// returns (see makeTree); the links further down are final.
inline node parseWhole(std::string_view text) {
  return makeTree(text.substr(1), emptyRoot(), 1).first;
}

#endif  // TARVOK_SUPPORT_READING_HELPERS_H_
