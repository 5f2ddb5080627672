#include <iostream>
#include <string>
#include <vector>

#include "tarvok.h"

int main(int argc, char** argv) {
  // Nothing else in the process uses C stdio, and unsynchronized streams
  // read a long word from a pipe in blocks rather than byte by byte.
  std::ios::sync_with_stdio(false);
  return run(std::vector<std::string>(argv, argv + argc), std::cin, std::cout,
             std::cerr);
}
