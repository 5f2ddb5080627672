#include <iostream>
#include <string>
#include <vector>

#include "tarvok.h"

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
  // Nothing else in the process uses C stdio, and unsynchronized streams
  // read a long word from a pipe in blocks rather than byte by byte.
  std::ios::sync_with_stdio(false);
  // The process ends as soon as run returns: leave the tree to the system.
  skipTreeTeardown();
  return run(std::vector<std::string>(argv, argv + argc), std::cin, std::cout,
             std::cerr);
}
