// One position of a game tree, and through its child list the whole subtree
// below it. A node is a plain value: copying one copies its subtree,
// destroying one destroys it. Both recurse once per level, which is why the
// tree notation reader bounds how deeply groups may nest.
//
// Also here: where child lists live. A list is an ordinary heap block,
// except while a listArena is open, when lists are cut from the arena's one
// block instead, each exactly its size, with nothing between them.
#ifndef TARVOK_TREE_NODE_H_
#define TARVOK_TREE_NODE_H_

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

class listBlock;

// listArena
//
// One block that the child lists made on this thread while it is open are
// cut from, in the order they are asked for: made for a tree whose lists
// are known in advance, so that a million lists cost one allocation and no
// rounding. The block is given back when the arena has closed and every
// list cut from it has been freed, on whatever thread. Lists that no longer
// fit, and every list made on a thread with no arena open, are ordinary
// heap blocks.
//
// Each thread may have one arena open at a time, and arenas on different
// threads are independent: trees may be built on several threads at once,
// and lists made on one thread may be freed on another.
class listArena {
 public:
  // Opens an arena of `bytes` bytes on the calling thread. Throws
  // std::bad_alloc when the block cannot be had, std::logic_error when
  // another arena is open on this thread. Past a thousand blocks alive at
  // once, lists come from the heap instead, as if no arena were open.
  explicit listArena(std::size_t bytes);
  // Opens an arena on the calling thread over `bytes` bytes of `block`
  // from `offset` on, which must be a multiple of 16. Parts opened on the
  // same block must not overlap. Throws std::logic_error as above.
  // REQUIRES: `block` outlives this arena.
  listArena(const listBlock& block, std::size_t offset, std::size_t bytes);
  // Closes the arena; the block stays while any list cut from it lives.
  // REQUIRES: on the thread that opened it.
  ~listArena();
  listArena(const listArena&) = delete;
  listArena& operator=(const listArena&) = delete;

 private:
  char* partStart_ = nullptr;  // for a part of a listBlock
};

// listBlock
//
// One block shared by arenas on several threads: each opens its own part
// of it (listArena(block, offset, bytes)), so that the lists of a tree built
// on many threads lie in one block, backed by huge pages where the system
// offers them, rather than in one small block a thread. The block is given
// back once this has been destroyed, every part has closed and every list
// cut from it has been freed, on whatever thread.
class listBlock {
 public:
  // Takes a block of `bytes` bytes. Throws std::bad_alloc when it cannot be
  // had; past a thousand blocks alive at once, it is not taken, and every
  // part opened on it takes its lists from the heap.
  explicit listBlock(std::size_t bytes);
  ~listBlock();
  listBlock(const listBlock&) = delete;
  listBlock& operator=(const listBlock&) = delete;

 private:
  friend class listArena;
  void* slot_ = nullptr;
  char* start_ = nullptr;
  std::size_t bytes_ = 0;
};

namespace childLists {

// Storage for `bytes` bytes of child list, from the open arena if it has
// room, else from the heap. Throws std::bad_alloc.
void* allocate(std::size_t bytes);

// Frees what allocate(bytes) gave.
void deallocate(void* list, std::size_t bytes) noexcept;

// The allocator of every child list.
template <class T>
struct allocator {
  using value_type = T;
  allocator() = default;
  template <class U>
  allocator(const allocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    return static_cast<T*>(childLists::allocate(n * sizeof(T)));
  }
  void deallocate(T* list, std::size_t n) noexcept {
    childLists::deallocate(list, n * sizeof(T));
  }
  // A list grown without a value for its new children (node's
  // makeChildSlots) leaves their bytes unwritten: placeChild constructs each
  // in place later, from whichever thread fills that part of the list.
  // Every other construction is the default one, a placement new.
  template <class U>
  void construct(U*) noexcept {}
  friend bool operator==(allocator, allocator) { return true; }
  friend bool operator!=(allocator, allocator) { return false; }
};

}  // namespace childLists

class node {
 public:
  // node()
  //
  // A childless position on level 0 with value 0 and no parent; alpha holds
  // the smallest and beta the largest 32-bit integer.
  node();

  // node(node*)
  //
  // A copy of `*source`, subtree included. Its parent link is the source's own
  // link, not `source`. REQUIRES: `source` points at a live node.
  explicit node(node* source);

  // The position this one hangs under. Only carried along by copies and moves:
  // nothing re-points it when the node moves into a child list.
  void setParent(node* newParent) { parent = newParent; }
  node* getParent() { return parent; }

  // Depth below the root; its parity picks max (even) or min (odd). Stored as
  // given, without any test.
  void setLevel(int newLevel) { level = newLevel; }
  int getLevel() { return level; }

  // A leaf's score, or an inner position's start or minimax value. Stored as
  // given, without any test.
  void setValue(int newValue) { value = newValue; }
  int getValue() { return value; }

  // Appends `child` as the last child. The list keeps its own value, subtree
  // included; later changes to the caller's node never reach it. May move
  // every stored child, which ends all getChildAt addresses of this node.
  // Moving a node, here or anywhere, leaves its own child list where it is.
  // Throws std::bad_alloc when memory runs out.
  void addChild(node child) { children.push_back(std::move(child)); }

  // Makes room for `count` children in all, so that appends up to that count
  // neither move the stored children nor leave spare room behind. Changes no
  // child; a count below the current one does nothing.
  void reserveChildren(std::size_t count) { children.reserve(count); }

  // makeChildSlots(), placeChild()
  //
  // For a list filled out of order, or by several threads at once: on a
  // node with no children, makeChildSlots makes room for exactly `count`
  // and counts them as present, without writing them; placeChild then
  // constructs the child at `index` from `child`, moved, in its final
  // place. Every slot must be placed exactly once before the list is read,
  // copied, grown or destroyed. Different slots may be placed on different
  // threads at once. makeChildSlots throws std::bad_alloc when memory runs
  // out; placeChild never throws and does not check `index`.
  void makeChildSlots(std::size_t count) {
    children.reserve(count);
    children.resize(count);
  }
  void placeChild(std::size_t index, node&& child) noexcept {
    ::new (static_cast<void*>(children.data() + index)) node(std::move(child));
  }

  // A copy of the whole child list, in the order of the appends. Costs as
  // much as copying every position below this one; use getChildCount for
  // the number alone.
  std::vector<node> getChildren() {
    return std::vector<node>(children.begin(), children.end());
  }

  // Number of children, without copying any.
  std::size_t getChildCount() { return children.size(); }

  // Address of the stored child at `index` (not a copy): changes land in the
  // tree. Valid until this list next changes; addChild may move every child.
  // The children are stored one after another, so the child at `index` + 1
  // is at getChildAt(index) + 1. Throws std::out_of_range unless
  // 0 <= index < number of children.
  node* getChildAt(int index) {
    return &children.at(static_cast<std::size_t>(index));
  }

  // Bounds fixed at construction; nothing changes or consults them.
  int getAlpha() { return alpha; }
  int getBeta() { return beta; }

 private:
  node* parent;
  int level;
  int value;
  std::vector<node, childLists::allocator<node>> children;
  int alpha;
  int beta;
};

#endif  // TARVOK_TREE_NODE_H_
