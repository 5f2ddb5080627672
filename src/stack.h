// Running a piece of work on a thread of its own, with a stack sized for
// the deepest tree the program accepts, so that how deeply a text may nest
// does not hang on the stack limit the process was started with.
#ifndef TARVOK_STACK_H_
#define TARVOK_STACK_H_

#include <cstddef>
#include <functional>

// The stack, in bytes, that runOnLargeStack gives its work: room for
// reading, evaluating, copying and destroying a tree nested maxDepth deep
// (tarvok.h), with a margin; larger in builds whose frames are larger
// (without optimisation, under a sanitizer).
std::size_t largeStackBytes();

// runOnLargeStack()
//
// Runs `work` on a new thread whose stack of largeStackBytes() is allocated
// for it, and so is not bound by the main thread's stack limit
// (`ulimit -s`), and waits for it to end. An exception that leaves `work`
// is rethrown here, in the caller's thread. Throws std::bad_alloc when the
// thread cannot be had, as when an address-space limit refuses its stack.
void runOnLargeStack(const std::function<void()>& work);

#endif  // TARVOK_STACK_H_
