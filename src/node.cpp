#include "node.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

node::node()
    : parent(nullptr),
      level(0),
      value(0),
      alpha(std::numeric_limits<int>::min()),
      beta(std::numeric_limits<int>::max()) {}

node::node(node* source)
    : parent(source->getParent()),
      level(source->getLevel()),
      value(source->getValue()),
      children(source->children),
      alpha(source->getAlpha()),
      beta(source->getBeta()) {}

namespace {

// One arena's block, as the list of live blocks keeps it. The address is
// kept inverted, not as a pointer, so that a leak checker, which follows
// pointers, still reports a tree that nobody frees.
struct arenaBlock {
  std::uintptr_t hiddenStart;
  std::size_t size;
  std::size_t cut;    // bytes handed out, once the arena has closed
  std::size_t freed;  // bytes of lists freed since
  bool open;

  char* start() const { return reinterpret_cast<char*>(~hiddenStart); }
  bool holds(const void* list) const {
    return reinterpret_cast<std::uintptr_t>(list) - ~hiddenStart < size;
  }
};

// Every block still holding a live list, the open one included; never
// destroyed, since trees may outlive static destruction.
std::vector<arenaBlock>& blocks = *new std::vector<arenaBlock>;

// The open arena: where its next list starts and where its block ends.
char* openStart = nullptr;
char* next = nullptr;
char* end = nullptr;

// Lists are cut on this boundary, the heap's own.
constexpr std::size_t listAlignment = alignof(std::max_align_t);

constexpr std::size_t rounded(std::size_t bytes) {
  return (bytes + listAlignment - 1) & ~(listAlignment - 1);
}

// Large blocks are backed by huge pages where the system offers them: one
// page fault per two megabytes of lists instead of one per four kilobytes.
constexpr std::size_t hugePage = std::size_t{2} << 20;

void adviseHugePages(char* start, std::size_t size) {
  if (size < 4 * hugePage) return;
  const auto from = (reinterpret_cast<std::uintptr_t>(start) + hugePage - 1) &
                    ~(hugePage - 1);
  const auto to =
      (reinterpret_cast<std::uintptr_t>(start) + size) & ~(hugePage - 1);
  // Only advice: a system without huge pages runs the same, slower.
  ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// Under AddressSanitizer the parts of a block that hold no live list are
// poisoned, so that a list used after it is freed, or read past the last
// list cut, is reported as it would be for a heap block.
void release(std::vector<arenaBlock>::iterator block) {
  ASAN_UNPOISON_MEMORY_REGION(block->start(), block->size);
  ::operator delete(block->start());
  *block = blocks.back();
  blocks.pop_back();
}

}  // namespace

listArena::listArena(std::size_t bytes) {
  if (openStart != nullptr) throw std::logic_error("a list arena is open");
  bytes = rounded(bytes);
  char* const start = static_cast<char*>(::operator new(bytes));
  try {
    blocks.push_back(
        {~reinterpret_cast<std::uintptr_t>(start), bytes, 0, 0, true});
  } catch (...) {
    ::operator delete(start);
    throw;
  }
  adviseHugePages(start, bytes);
  ASAN_POISON_MEMORY_REGION(start, bytes);
  openStart = next = start;
  end = start + bytes;
}

listArena::~listArena() {
  const auto block =
      std::find_if(blocks.begin(), blocks.end(),
                   [](const arenaBlock& b) { return b.start() == openStart; });
  block->cut = static_cast<std::size_t>(next - openStart);
  block->open = false;
  openStart = next = end = nullptr;
  if (block->freed == block->cut) release(block);
}

namespace childLists {

void* allocate(std::size_t bytes) {
  if (static_cast<std::size_t>(end - next) >= rounded(bytes)) {
    void* const list = next;
    next += rounded(bytes);
    ASAN_UNPOISON_MEMORY_REGION(list, bytes);
    return list;
  }
  return ::operator new(bytes);
}

void deallocate(void* list, std::size_t bytes) noexcept {
  for (auto block = blocks.begin(); block != blocks.end(); ++block) {
    if (block->holds(list)) {
      block->freed += rounded(bytes);
      ASAN_POISON_MEMORY_REGION(list, bytes);
      if (!block->open && block->freed == block->cut) release(block);
      return;
    }
  }
  ::operator delete(list);
}

}  // namespace childLists
