// libFuzzer target: the search's own outputs for the tree the input reads
// into (see tests/support/trace_check.h): the events the search tells a visitor
// replay a plain recursive alpha-beta window by window, every value backed
// up is an end of the range its reading proves and its label holds against
// minimax, the cuts skip exactly the pruned paths, and the trace, the JSON
// trace, the names and the --search pictures are, byte for byte, what a
// plain writer makes of the events, whole and to one level.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_common.h"
#include "support/trace_check.h"
#include "tree/tree.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzCommon::silenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  node root;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!fuzzCommon::evaluatedTree(text, root)) return 0;
  // The whole trace of a tall tree is large (every line holds a path), so
  // above 16 levels only its first level is checked: the target stays near
  // 500 runs a second.
  traceCheck::check(root, fuzzCommon::broken, 16);
  return 0;
}
