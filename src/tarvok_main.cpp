#include <iostream>
#include <istream>
#include <string>
#include <vector>

#include "input.h"
#include "tarvok.h"

#ifdef TARVOK_JEMALLOC
// jemalloc reads its options from this symbol when it starts: back the
// heap, where the tree lives, with transparent huge pages.
extern "C" {
const char* malloc_conf = "thp:always,metadata_thp:auto";
}
#endif

int main(int argc, char** argv) {
  // Nothing in the process uses C stdio: unsynchronized, std::cout writes
  // through a buffer of its own rather than a call into stdio a piece.
  std::ios::sync_with_stdio(false);
  // Standard input through a buffer that readWord and readWholeInput can
  // see past, to the descriptor: they read it in large blocks and leave
  // its offset just after what they take.
  descriptorInput standardInput(0);
  std::istream in(&standardInput);
  return run(std::vector<std::string>(argv, argv + argc), in, std::cout,
             std::cerr);
}
