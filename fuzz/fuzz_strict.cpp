// libFuzzer target: strict reading alone, on any bytes, both as a whole input
// (empty lines allowed before the tree) and as a typed word: the check agrees
// with the recursive-descent reader of tests/support/strict_check.h on whether
// the text is plain and where its first problem stands, an accepted text reads
// into exactly the tree it writes, and every message has its promised shape.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_common.h"
#include "support/strict_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzCommon::silenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  strictCheck::checkStrictReading(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
