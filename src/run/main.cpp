#include <iostream>
#include <istream>
#include <string>
#include <vector>

#include "run/input_sources.h"
#include "run/run.h"

#ifdef TARVOK_JEMALLOC
// jemalloc reads its options from this symbol when it starts. Huge pages
// are left to the system's setting: the reader asks for them on its own
// large blocks, where the tree lives, and the heap's many small ones would
// only take more memory in them.
extern "C" {
const char* malloc_conf = "thp:default";
}
#endif

int main(int argc, char** argv) {
  // Nothing in the process uses C stdio: unsynchronized, std::cout writes
  // through a buffer of its own rather than a call into stdio a piece.
  std::ios::sync_with_stdio(false);
  // The process ends as soon as run returns: leave the tree to the system.
  skipTreeTeardown();
  // Standard input through a buffer that readWord and readWholeInput can
  // see past, to the descriptor: they read it in large blocks and leave
  // its offset just after what they take.
  descriptorInput standardInput(0);
  std::istream in(&standardInput);
  return run(std::vector<std::string>(argv, argv + argc), in, std::cout,
             std::cerr);
}
