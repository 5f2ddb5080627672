// availableCores, declared in environment.h, in the WebAssembly build: it
// has no threads, so one core, whatever --jobs asks.
#include "run/environment.h"

unsigned availableCores() { return 1; }
