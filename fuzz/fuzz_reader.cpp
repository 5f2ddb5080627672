// libFuzzer target: the reader alone. Any bytes, their first dropped as the
// driver drops it, are read by makeTree and by the plain byte-at-a-time
// reader of tests/reference_model.h; both must accept or reject alike, and
// an accepted text must give the same tree, with every link, level and
// minimax value right, the root maximizing or minimizing. A second
// evaluation and a dump change nothing.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_common.h"
#include "levels.h"
#include "node.h"
#include "reference_model.h"
#include "tarvok.h"

using fuzzCommon::broken;
using fuzzCommon::require;

namespace {

// Whether `actual` matches `expected` in levels, values and children, and
// each child links back to its parent.
bool sameTree(node* actual, const reference::position& expected) {
  if (actual->getLevel() != expected.level ||
      actual->getValue() != expected.value ||
      actual->getChildCount() != expected.children.size()) {
    return false;
  }
  if (expected.children.empty()) return true;
  node* child = actual->getChildAt(0);
  for (const reference::position& want : expected.children) {
    if (child->getParent() != actual || !sameTree(child, want)) return false;
    ++child;  // the children stand one after another
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzCommon::silenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The root maximizes or, for every other size in fours, minimizes.
  const player rootPlayer = size / 4 % 2 == 0 ? player::max : player::min;
  const bool minimizing = rootPlayer == player::min;
  reference::position expected;
  const reference::outcome want =
      reference::parse(text, expected, true, minimizing);
  node root;
  root.setValue(minimizing ? INT_MAX : INT_MIN);
  try {
    root = makeTree(text.substr(1), root, 1, rootPlayer).first;
  } catch (const nestingTooDeep&) {
    // Found before any leaf out of range, which the plain reader may meet
    // first.
    require(want != reference::outcome::ok,
            "too deep, but the plain reader read it");
    return 0;
  } catch (const std::out_of_range&) {
    require(want == reference::outcome::outOfRange,
            "out of range only for the reader");
    return 0;
  }
  require(want == reference::outcome::ok, "read, but the plain reader failed");

  // As the driver does: the reader links all but the root's own children.
  // The plain reader's tree is evaluated too, so that one walk checks the
  // shape, the levels, the values and the links.
  linkChildren(&root);
  minmax(&root, rootPlayer);
  if (!sameTree(&root, expected)) {
    broken("differs from the plain reader at " +
           reference::difference(&root, expected) + ", or a parent link");
  }

  // A second pass changes nothing, and nor does a dump. The dump copies the
  // whole tree, and the two cost as much as all the rest: a quarter of the
  // inputs take them, picked by their size, so that a mutation that changes
  // the size may try them.
  if (size % 4 == 0) {
    minmax(&root, rootPlayer);
    if (!reference::difference(&root, expected).empty()) broken("second pass");
    printTree(root);
    if (!reference::difference(&root, expected).empty()) broken("dump");
  }
  return 0;
}
