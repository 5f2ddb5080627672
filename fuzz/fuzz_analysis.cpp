// libFuzzer target: the analysis and the search, on the tree the input
// reads into (see tests/support/analysis_check.h): the search finds the minimax
// value, its counts and pruned paths make up the tree, the line of play
// follows the value, both written forms, --json and --explain, have
// their shape, and every algorithm in every order finds the value.
// Nothing in the tree changes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_common.h"
#include "support/analysis_check.h"
#include "threads/threads.h"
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
  // The algorithms recurse a level a frame, as a run does on its large
  // stack: so do they here, where a tree may nest maxDepth deep.
  runOnLargeStack([&root] { analysisCheck::check(root, fuzzCommon::broken); });
  return 0;
}
