// availableCores, declared in environment.h: the cores of the affinity
// mask (the WebAssembly build has its own, cores_wasm.cpp).
#include <sched.h>

#include "run/environment.h"

unsigned availableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  const int count = CPU_COUNT(&cores);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}
