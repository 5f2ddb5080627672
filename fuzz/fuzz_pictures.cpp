// libFuzzer target: the pictures of the tree the input reads into, each checked
// against the tree and its search: the drawing and the graph, whole or under a
// depth limit (tests/support/render_check.h), and the page of --html
// (tests/support/page_check.h). One picture of each an input, and the page for
// a quarter of them, so that the target stays fast: the input's size picks the
// depth limit (none, 0, 1, 2 or 3), the drawing's strokes and the page, and a
// mutation that changes the size tries another. The search's own outputs have a
// target of their own, fuzz_trace.cpp.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_common.h"
#include "support/page_check.h"
#include "support/render_check.h"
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
  const int limit = static_cast<int>(size % 5) - 1;
  const bool ascii = size / 5 % 2 == 1;
  renderCheck::checkLimit(root, fuzzCommon::broken, limit, ascii);
  // The page of --html (tests/support/page_check.h), on a quarter of the
  // inputs.
  if (size / 10 % 4 == 0) pageCheck::check(root, fuzzCommon::broken);
  return 0;
}
