#include "tree/node.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>

#include "tree/tree.h"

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

// Every block that still holds a live list is registered in a slot of this
// table, so that a list freed on any thread can tell whether it was cut
// from a block, and from which. A slot is one word, written whole, so that
// a thread scanning the table never sees half a registration:
//   (address of the block's first page) << slotSizeBits | its pages.
// An empty slot is 0. The address is kept as a page number, not a pointer,
// so that a leak checker, which follows pointers, still reports a tree
// that nobody frees.
//
// Registration happens before any list is cut from the block, and a list's
// address only reaches another thread through that thread's own
// synchronisation, so a thread freeing a list always sees its block.
constexpr std::size_t pageBytes = 4096;
constexpr unsigned slotSizeBits = 24;  // blocks of up to 64 GiB
constexpr std::size_t slotCount = 1024;

struct slot {
  std::atomic<std::uint64_t> block{0};
  // Bytes still held by lists, plus openBias while the arena is open: the
  // block goes back to the heap when this reaches 0, exactly once.
  std::atomic<std::int64_t> held{0};
};

constexpr std::int64_t openBias = std::int64_t{1} << 62;

// Never destroyed, since trees may outlive static destruction.
slot* const slots = new slot[slotCount];
// Slots at or past this index have never been used.
std::atomic<std::size_t> slotsUsed{0};
// Taking a slot is rare, once a tree, and serialised by this.
std::mutex slotMutex;

char* blockStart(std::uint64_t word) {
  return reinterpret_cast<char*>((word >> slotSizeBits) * pageBytes);
}
std::size_t blockBytes(std::uint64_t word) {
  return (word & ((std::uint64_t{1} << slotSizeBits) - 1)) * pageBytes;
}

// The arena open on this thread: its slot, where its next list starts and
// where its block ends.
thread_local slot* openSlot = nullptr;
thread_local char* next = nullptr;
thread_local char* end = nullptr;

// Lists are cut on this boundary, the heap's own.
constexpr std::size_t listAlignment = alignof(std::max_align_t);

constexpr std::size_t rounded(std::size_t bytes) {
  return (bytes + listAlignment - 1) & ~(listAlignment - 1);
}

// Large blocks are backed by huge pages where the system offers them: one
// page fault per two megabytes of lists instead of one per four kilobytes.
constexpr std::size_t hugePage = std::size_t{2} << 20;

// Gives a block whose lists are all freed back to the heap, and its slot
// back to the table. Under AddressSanitizer the parts of a block that hold
// no live list are poisoned, so that a list used after it is freed, or
// read past the last list cut, is reported as it would be for a heap block.
void release(slot& s) {
  const std::uint64_t word = s.block.load(std::memory_order_relaxed);
  char* const start = blockStart(word);
  const std::size_t bytes = blockBytes(word);
  s.block.store(0, std::memory_order_release);
  ASAN_UNPOISON_MEMORY_REGION(start, bytes);
  ::operator delete(start, std::align_val_t{pageBytes});
}

// Takes a free slot for `word`; null when every slot is taken.
slot* takeSlot(std::uint64_t word) {
  const std::lock_guard<std::mutex> lock(slotMutex);
  const std::size_t used = slotsUsed.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < used; ++i) {
    if (slots[i].block.load(std::memory_order_relaxed) == 0) {
      slots[i].held.store(openBias, std::memory_order_relaxed);
      slots[i].block.store(word, std::memory_order_release);
      return &slots[i];
    }
  }
  if (used == slotCount) return nullptr;
  slots[used].held.store(openBias, std::memory_order_relaxed);
  slots[used].block.store(word, std::memory_order_release);
  slotsUsed.store(used + 1, std::memory_order_release);
  return &slots[used];
}

// A registered block: its slot, its first byte and its size in bytes.
struct registeredBlock {
  slot* taken = nullptr;
  char* start = nullptr;
  std::size_t bytes = 0;
};

// Takes whole pages from the heap for `bytes` of lists (rounded up to the
// list boundary) and registers them in a slot, advised to huge pages and,
// under AddressSanitizer, poisoned until lists are cut from them. A block
// too large for a slot, or a full table, gives no block (a null slot): the
// lists then come from the heap, as they do with no arena open.
registeredBlock registerBlock(std::size_t bytes) {
  bytes = rounded(bytes);
  const std::size_t pages = (bytes + pageBytes - 1) / pageBytes;
  if (pages == 0 || pages >= (std::size_t{1} << slotSizeBits)) return {};
  char* const start = static_cast<char*>(
      ::operator new(pages * pageBytes, std::align_val_t{pageBytes}));
  const std::uint64_t word =
      (reinterpret_cast<std::uint64_t>(start) / pageBytes) << slotSizeBits |
      pages;
  slot* const taken = takeSlot(word);
  if (taken == nullptr) {
    ::operator delete(start, std::align_val_t{pageBytes});
    return {};
  }
  adviseHugePages(start, pages * pageBytes);
  ASAN_POISON_MEMORY_REGION(start, pages * pageBytes);
  return {taken, start, bytes};
}

}  // namespace

listArena::listArena(std::size_t bytes) {
  if (openSlot != nullptr) {
    throw std::logic_error("a list arena is open on this thread");
  }
  const registeredBlock block = registerBlock(bytes);
  if (block.taken == nullptr) return;
  openSlot = block.taken;
  next = block.start;
  end = block.start + block.bytes;
}

listBlock::listBlock(std::size_t bytes) {
  const registeredBlock block = registerBlock(bytes);
  if (block.taken == nullptr) return;
  slot_ = block.taken;
  start_ = block.start;
  bytes_ = block.bytes;
}

listBlock::~listBlock() {
  if (slot_ == nullptr) return;
  slot& s = *static_cast<slot*>(slot_);
  // Each part has added what it cut; the lists still alive hold the rest.
  if (s.held.fetch_sub(openBias, std::memory_order_acq_rel) == openBias) {
    release(s);
  }
}

listArena::listArena(const listBlock& block, std::size_t offset,
                     std::size_t bytes) {
  if (openSlot != nullptr) {
    throw std::logic_error("a list arena is open on this thread");
  }
  if (block.slot_ == nullptr) return;
  openSlot = static_cast<slot*>(block.slot_);
  next = block.start_ + std::min(offset, block.bytes_);
  end = block.start_ + std::min(offset + bytes, block.bytes_);
  partStart_ = next;
}

listArena::~listArena() {
  if (openSlot == nullptr) return;
  slot& s = *openSlot;
  if (partStart_ != nullptr) {
    // What this part cut now counts as held; the block's own share keeps
    // it from going back while the block lives.
    s.held.fetch_add(static_cast<std::int64_t>(next - partStart_),
                     std::memory_order_acq_rel);
    openSlot = nullptr;
    next = end = nullptr;
    return;
  }
  const auto cut = static_cast<std::int64_t>(
      next - blockStart(s.block.load(std::memory_order_relaxed)));
  openSlot = nullptr;
  next = end = nullptr;
  if (s.held.fetch_sub(openBias - cut, std::memory_order_acq_rel) ==
      openBias - cut) {
    release(s);
  }
}

void adviseLargeBlock(void* start, std::size_t size) {
  const auto at = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t from = (at + hugePage - 1) & ~(hugePage - 1);
  const std::uintptr_t to = (at + size) & ~(hugePage - 1);
  ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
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
  const auto address = reinterpret_cast<std::uintptr_t>(list);
  const std::size_t used = slotsUsed.load(std::memory_order_acquire);
  for (std::size_t i = 0; i < used; ++i) {
    const std::uint64_t word = slots[i].block.load(std::memory_order_acquire);
    if (word == 0 ||
        address - reinterpret_cast<std::uintptr_t>(blockStart(word)) >=
            blockBytes(word)) {
      continue;
    }
    ASAN_POISON_MEMORY_REGION(list, bytes);
    const auto size = static_cast<std::int64_t>(rounded(bytes));
    if (slots[i].held.fetch_sub(size, std::memory_order_acq_rel) == size) {
      release(slots[i]);
    }
    return;
  }
  ::operator delete(list);
}

}  // namespace childLists
