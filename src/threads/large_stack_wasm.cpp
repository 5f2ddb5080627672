// The large-stack runner of the WebAssembly build (the playground):
// largeStackBytes and runOnLargeStack, declared in threads.h, without
// threads. There the program runs on one thread, whose stack is the one
// the build links it with (-sTOTAL_STACK=TARVOK_WASM_STACK_BYTES, see
// cmake/wasm.cmake), sized for maxDepth as the native runner sizes its
// threads; the work runs on it directly.
#include <exception>

#include "threads/threads.h"

#ifndef TARVOK_WASM_STACK_BYTES
#error "the WebAssembly build names its stack size: TARVOK_WASM_STACK_BYTES"
#endif

std::size_t largeStackBytes() { return TARVOK_WASM_STACK_BYTES; }

void runOnLargeStack(const std::function<void()>& work) { work(); }
