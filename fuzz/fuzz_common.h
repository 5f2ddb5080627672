// What every fuzz target shares: a failed property aborts with its name,
// which libFuzzer reports as a crash and keeps the input of; standard
// output goes nowhere; and a tree is built from the input as the driver
// builds one.
#ifndef TARVOK_FUZZ_FUZZ_COMMON_H_
#define TARVOK_FUZZ_FUZZ_COMMON_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>

#include "reading/reading.h"
#include "tree/tree.h"

namespace fuzzCommon {

[[noreturn]] inline void broken(const std::string& what) {
  std::fprintf(stderr, "property broken: %s\n", what.c_str());
  std::abort();
}

inline void require(bool holds, const char* what) {
  if (!holds) broken(what);
}

// Accepts and drops everything, so that what writes to it does all its
// formatting. Bytes land in a buffer that is reused once full, not in a
// virtual call each.
class nullBuffer : public std::streambuf {
 public:
  nullBuffer() { setp(room, room + sizeof room); }

 protected:
  int_type overflow(int_type c) override {
    setp(room, room + sizeof room);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }

 private:
  char room[4096];
};

// Sends std::cout nowhere, for the whole process: call once from
// LLVMFuzzerInitialize.
inline void silenceStandardOutput() {
  // Never destroyed: std::cout still flushes into it as the process ends.
  static nullBuffer* const sink = new nullBuffer;
  std::cout.rdbuf(sink);
}

// Every inner position holds the largest (even level) or smallest (odd
// level) of its start value and its children's values; every child is one
// level below its parent and links back to it. Recursive: call it on the
// large stack a run's thread has, or on trees of modest depth.
inline void checkEvaluated(node* position) {
  const int count = static_cast<int>(position->getChildCount());
  if (count == 0) return;
  const bool maximizing = position->getLevel() % 2 == 0;
  int best = maximizing ? INT_MIN : INT_MAX;
  for (int i = 0; i < count; ++i) {
    node* child = position->getChildAt(i);
    require(child->getParent() == position, "parent link");
    require(child->getLevel() == position->getLevel() + 1, "level");
    checkEvaluated(child);
    const int v = child->getValue();
    if (maximizing ? v > best : v < best) best = v;
  }
  require(position->getValue() == best, "minimax value");
}

// Fills `root` with the evaluated tree of `text` as the driver makes it for
// a whole input: the empty lines before it skipped, its first byte dropped,
// the rest read as the root's group, links made and values given. False
// for a text with no tree or one the reader rejects. The links point into
// `root`: moving it elsewhere leaves its own children's links behind.
inline bool evaluatedTree(std::string_view text, node& root) {
  const std::size_t first = text.find_first_not_of('\n');
  if (first == std::string_view::npos) return false;
  root = node();
  root.setLevel(0);
  root.setValue(INT_MIN);
  try {
    root = makeTree(text.substr(first + 1), root, 1).first;
  } catch (const std::exception&) {
    return false;
  }
  linkChildren(&root);
  minmax(&root);
  return true;
}

}  // namespace fuzzCommon

#endif  // TARVOK_FUZZ_FUZZ_COMMON_H_
