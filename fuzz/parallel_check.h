// The split reader against the reading on one thread, for the fuzz target:
// on a pool of three workers, with the split threshold at a few bytes, the
// same tree position by position, the same rest of the text and the same
// error.
#ifndef TARVOK_FUZZ_PARALLEL_CHECK_H_
#define TARVOK_FUZZ_PARALLEL_CHECK_H_

#include <climits>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

#include "node.h"
#include "pool.h"
#include "tarvok.h"
#include "tree_compare.h"

namespace parallelCheck {

struct reading {
  node root;
  std::string rest;
  std::string error;
};

inline reading readOnce(std::string_view text, workerPool* pool,
                        std::size_t splitBytes) {
  reading r;
  r.root.setValue(INT_MIN);
  try {
    if (pool == nullptr) {
      auto made = makeTree(text, r.root, 1);
      r.root = std::move(made.first);
      linkChildren(&r.root);
      minmax(&r.root);
      r.rest = std::string(made.second);
    } else {
      r.rest = std::string(
          evaluateTree(r.root, text, 1, player::max, pool, splitBytes));
    }
  } catch (const std::exception& e) {
    r.error = std::string(typeid(e).name()) + ": " + e.what();
  }
  return r;
}

template <class Broken>
void check(std::string_view text, Broken broken) {
  // Never destroyed: its workers outlive every input.
  static workerPool* const pool = new workerPool(3);
  reading expected = readOnce(text, nullptr, 0);
  // One threshold an input, from 1 to 4 bytes, picked by its last byte.
  const std::size_t splitBytes =
      1 + (text.empty() ? 0 : static_cast<unsigned char>(text.back()) % 4);
  reading got = readOnce(text, pool, splitBytes);
  if (got.error != expected.error) broken("split reading: another error");
  if (got.rest != expected.rest) broken("split reading: another rest");
  if (expected.error.empty()) {
    const std::string where = treeDifference(&expected.root, &got.root);
    if (!where.empty()) broken("split reading differs at " + where);
  }
}

}  // namespace parallelCheck

#endif  // TARVOK_FUZZ_PARALLEL_CHECK_H_
