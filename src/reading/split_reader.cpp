// The split reader: readSplit, declared in split_reader.h, the reading of
// makeTree split among the threads of a pool, for evaluateTree.
//
// A first pass over the text in blocks, on every thread, counts how the
// nesting changes across each block and how low it gets. From that, one
// thread plans the pieces: runs of the positions of one list of about
// `target` bytes, cut after a ",", before a "(" or after a ")", never
// inside a group of the run. A group larger than `target` is not put in a
// piece: its own list is split the same way, and it stays, with the
// groups that hold it, in the skeleton, the part of the tree that no
// piece holds. Then the pieces are read on the workers, each to a tape of
// its own, and the skeleton on the calling thread, stepping over the
// pieces; the skeleton's lists are made at their full size, the pieces'
// positions included, and each piece is built and evaluated on a worker
// straight into its slots, with lists below of its own; last, the
// skeleton is evaluated from the pieces' extremes.
//
// A piece is read as if nothing were pending where it starts. Where a
// digit run or a "-" was pending after all, or anything else is amiss (a
// rejected text among them), the whole text is read again on the calling
// thread alone, which gives the sequential reading's result or error.
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "reading/reading.h"
#include "reading/split_planner.h"
#include "reading/split_reader.h"
#include "reading/tape.h"
#include "threads/threads.h"
#include "tree/tree.h"

namespace readingDetail {
namespace {

// Fills the list of `into`, reserved for its `left` children, from the
// tape at `cursor`, the children at `level` and everything below them;
// returns where their positions end on the tape. Walks the tape with
// `stack`, room for the tape's depth, rather than by recursion. Every list
// is reserved at its size before its first child, so no list moves once
// made, and a child's parent link is final as written.
[[gnu::always_inline]] inline const tapeWord* fillList(
    const tapeWord* cursor, node* into, std::uint32_t left, int level,
    filling* stack, tapeReturner& returner, player root) {
  filling* above = stack;  // just above the innermost
  // Every child of `into` is made by moving this out, its value set first:
  // a move leaves the model's other fields, and its list stays empty.
  node model;
  model.setLevel(level);
  model.setParent(into);
  for (;;) {
    // Runs of leaves, most of a tree, take the short way.
    while (left != 0 && *cursor != groupMark) {
      --left;
      returner.passed(cursor);
      model.setValue(*cursor++);
      into->addChild(std::move(model));
    }
    if (left == 0) {
      if (above == stack) return cursor;
      --above;
      into = above->into;
      left = above->left;
      model.setLevel(--level);
      model.setParent(into);
      continue;
    }
    --left;
    returner.passed(cursor);
    ++cursor;
    model.setValue(startValue(level, root));
    into->addChild(std::move(model));
    const auto count = static_cast<std::uint32_t>(*cursor++);
    if (count == 0) continue;
    node* inner = into->getChildAt(static_cast<int>(into->getChildCount() - 1));
    inner->reserveChildren(count);
    *above++ = {into, left};
    into = inner;
    left = count;
    model.setLevel(++level);
    model.setParent(into);
  }
}

// Constructs a default position in each slot of `into` from `from` on to
// `to`, so that a list left part-filled by a failure can be destroyed.
void fillSlots(node* into, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) into->placeChild(i, node());
}

// The skeleton's own positions, made by its second pass before the pieces
// are built, and moved into their slots after: so that the pages of the
// lists are first written by the threads that build the pieces, not all by
// this one. `made` holds them meanwhile, at stable addresses.
struct skeletonPositions {
  struct pending {
    node* into;
    std::size_t index;
    node* made;
  };
  std::deque<node> made;
  std::vector<pending> later;

  // Moves every position made into its slot, the last made first, so
  // that a list is filled before the node holding it moves; never throws.
  void place() {
    for (auto p = later.rbegin(); p != later.rend(); ++p) {
      p->into->placeChild(p->index, std::move(*p->made));
    }
    later.clear();
    made.clear();
  }
};

// The skeleton's second pass: makes `top`'s list and the lists below it
// that no piece holds, each at its full size, and the skeleton's own
// positions (see skeletonPositions), and records where each piece's
// positions go. On a throw, every position made is placed and every slot
// left empty is filled.
void buildSkeleton(const tape& from, node& top, int level, player mover,
                   std::vector<piece>& pieces, skeletonPositions& own) {
  const tapeWord* cursor = from.start;
  const auto topCount = static_cast<std::uint32_t>(*cursor++);
  if (topCount == 0) return;
  top.makeChildSlots(topCount);
  // A list being made: the node that holds its slots, the address its
  // positions link to, the next slot and the positions still to come.
  struct frame {
    node* list;
    node* link;
    std::size_t index;
    std::uint32_t left;
  };
  std::vector<frame> stack;
  frame at{&top, &top, 0, topCount};
  std::size_t recorded = 0;  // pieces whose slots are known
  try {
    stack.reserve(from.depth);
    for (;;) {
      if (at.left == 0) {
        if (stack.empty()) return;
        at = stack.back();
        stack.pop_back();
        --level;
        continue;
      }
      const tapeWord word = *cursor++;
      const tapeWord count = word == groupMark ? *cursor++ : 0;
      if (word == groupMark && count < 0) {
        piece& part = pieces[static_cast<std::size_t>(-(count + 1))];
        part.into = at.list;
        part.link = at.link;
        part.index = at.index;
        ++recorded;
        at.index += part.count;
        at.left -= part.count;
        continue;
      }
      node& child = own.made.emplace_back();
      child.setLevel(level);
      child.setParent(at.link);
      child.setValue(word == groupMark ? startValue(level, mover) : word);
      // Where it will stand: an address only, not written until placed.
      node* const slot = at.list->getChildAt(0) + at.index;
      own.later.push_back({at.list, at.index, &child});
      ++at.index;
      --at.left;
      if (count <= 0) continue;
      child.makeChildSlots(static_cast<std::size_t>(count));
      stack.push_back(at);
      at = {&child, slot, 0, static_cast<std::uint32_t>(count)};
      ++level;
    }
  } catch (...) {
    // The lists first: some are held by positions still in `own`.
    stack.push_back(at);
    for (const frame& f : stack) {
      fillSlots(f.list, f.index, f.list->getChildCount());
    }
    for (std::size_t i = 0; i < recorded; ++i) {
      piece& part = pieces[i];
      fillSlots(part.into, part.index, part.index + part.count);
    }
    own.place();
    throw;
  }
}

// Builds one piece's positions into their slots, and lists of their own
// below them, then evaluates them and notes their extremes. On a throw,
// every slot of the piece left empty is filled.
void buildPiece(piece& part, player mover) {
  const tapeWord* cursor = part.read.start;
  const auto count = static_cast<std::uint32_t>(*cursor++);
  if (count == 0) return;
  std::size_t index = part.index;
  const std::size_t end = index + count;
  try {
    tapeReturner returner(cursor, part.read.size - 1);
    const std::unique_ptr<filling[]> stack(new filling[part.read.depth + 1]);
    node child;
    child.setLevel(part.level);
    child.setParent(part.link);
    while (index != end) {
      const tapeWord word = *cursor++;
      if (word != groupMark) {
        child.setValue(word);
        part.into->placeChild(index++, std::move(child));
        continue;
      }
      const auto inner = static_cast<std::uint32_t>(*cursor++);
      child.setValue(startValue(part.level, mover));
      node* const group = part.into->getChildAt(0) + index;
      part.into->placeChild(index++, std::move(child));
      if (inner == 0) continue;
      group->reserveChildren(inner);
      cursor = fillList(cursor, group, inner, part.level + 1, stack.get(),
                        returner, mover);
    }
  } catch (...) {
    fillSlots(part.into, index, end);
    throw;
  }
  int most = std::numeric_limits<int>::min();
  int least = std::numeric_limits<int>::max();
  node* const first = part.into->getChildAt(0) + part.index;
  for (node* child = first; child != first + count; ++child) {
    if (child->getChildCount() != 0) minmax(child, mover);
    most = std::max(most, child->getValue());
    least = std::min(least, child->getValue());
  }
  part.most = most;
  part.least = least;
}

// minmax over the skeleton, taking each piece's positions as evaluated.
void evaluateSkeleton(const tape& from, node& top, player mover,
                      const std::vector<piece>& pieces) {
  const tapeWord* cursor = from.start;
  const auto topCount = static_cast<std::uint32_t>(*cursor++);
  struct frame {
    node* position;
    std::size_t index;
    std::uint32_t left;
    int best;
    bool maximizing;
  };
  std::vector<frame> stack;
  stack.reserve(from.depth);
  frame at{&top, 0, topCount, top.getValue(),
           maximizes(top.getLevel(), mover)};
  auto take = [&at](int value) {
    if (at.maximizing ? at.best < value : at.best > value) at.best = value;
  };
  for (;;) {
    if (at.left == 0) {
      at.position->setValue(at.best);
      if (stack.empty()) return;
      const int value = at.best;
      at = stack.back();
      stack.pop_back();
      take(value);
      continue;
    }
    const tapeWord word = *cursor++;
    if (word != groupMark) {
      take(word);
      ++at.index;
      --at.left;
      continue;
    }
    const tapeWord count = *cursor++;
    if (count < 0) {
      const piece& part = pieces[static_cast<std::size_t>(-(count + 1))];
      if (part.count != 0) take(at.maximizing ? part.most : part.least);
      at.index += part.count;
      at.left -= part.count;
      continue;
    }
    node* const inner = at.position->getChildAt(0) + at.index;
    ++at.index;
    --at.left;
    if (count == 0) {
      take(inner->getValue());
      continue;
    }
    stack.push_back(at);
    at = {inner, 0, static_cast<std::uint32_t>(count), inner->getValue(),
          maximizes(inner->getLevel(), mover)};
  }
}


// Consecutive pieces read and built by one task: at least half of
// `target` bytes of text, their tapes in one buffer of their own, which
// goes back to the system as soon as they are built.
struct bundle {
  piece* from;
  piece* to;
  std::unique_ptr<tapeWord[]> tapes;

  // Gives the pages of the tapes back to the system at once, not when the
  // allocator would: every tape is read before any piece is built, and
  // the tree grows as they go. Then frees the buffer.
  void release() {
    if (from == to || !tapes) return;
    const piece& last = *(to - 1);
    const auto first = (reinterpret_cast<std::uintptr_t>(tapes.get()) +
                        4095) & ~std::uintptr_t{4095};
    const auto past = reinterpret_cast<std::uintptr_t>(last.read.start +
                                                       last.read.size) &
                      ~std::uintptr_t{4095};
    if (past > first) {
      ::madvise(reinterpret_cast<void*>(first), past - first, MADV_DONTNEED);
    }
    tapes.reset();
  }
};

std::vector<bundle> makeBundles(std::vector<piece>& pieces,
                                std::size_t target) {
  std::vector<bundle> bundles;
  std::size_t first = 0;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    bytes += static_cast<std::size_t>(pieces[i].to - pieces[i].from);
    if (2 * bytes >= target || i + 1 == pieces.size()) {
      bundles.push_back({pieces.data() + first, pieces.data() + i + 1, {}});
      first = i + 1;
      bytes = 0;
    }
  }
  return bundles;
}

// Runs `work` on every bundle, in parallel on `pool`; rethrows the first
// exception.
template <class Work>
void forBundles(std::vector<bundle>& bundles, workerPool& pool, Work work) {
  taskGroup group(pool);
  for (bundle& b : bundles) {
    group.run([&b, &work] { work(b); });
  }
  group.wait();
}

}  // namespace

bool readSplit(node& root, std::string_view text, int level, player mover,
               workerPool& pool, std::size_t splitBytes,
               std::string_view& rest, std::size_t* split) {
  const std::size_t threads = static_cast<std::size_t>(pool.workers()) + 1;
  const std::size_t target =
      std::max({text.size() / (16 * threads), splitBytes / 16, std::size_t{1}});
  const std::vector<plannedPiece> planned =
      planPieces(text, pool, target, std::min<std::size_t>(target, 4096));
  if (planned.empty()) return false;

  std::vector<piece> pieces;
  pieces.reserve(planned.size());
  std::size_t covered = 0;
  for (const plannedPiece& cut : planned) {
    pieces.push_back({text.data() + cut.from, text.data() + cut.to,
                      level + static_cast<int>(cut.depth), {}});
    covered += cut.to - cut.from;
  }
  const char* const end = text.data() + text.size();
  const std::size_t mayOpen =
      static_cast<std::size_t>(maxDepth - std::clamp(level, 0, maxDepth));
  std::vector<bundle> bundles = makeBundles(pieces, target);
  forBundles(bundles, pool, [end, mayOpen](bundle& b) {
    // A piece takes no more words than its bytes and its first, as its
    // groups all close within it; only one at the end of the text may
    // leave groups open, one word more for each.
    std::size_t room = 0;
    for (piece* part = b.from; part != b.to; ++part) {
      room += 1 + static_cast<std::size_t>(part->to - part->from);
      if (part->to == end) room += mayOpen;
    }
    b.tapes.reset(new tapeWord[room]);
    tapeWord* into = b.tapes.get();
    for (piece* part = b.from; part != b.to; ++part) {
      part->read = readPiece(
          {part->from, static_cast<std::size_t>(part->to - part->from)},
          part->level, into);
      into += part->read.size;
      // Read to its end, and, unless the text ends with it, with every
      // group it opened closed.
      if (part->read.rest != part->to ||
          (!part->read.balanced && part->to != end)) {
        throw speculationMissed{};
      }
      part->count = static_cast<std::uint32_t>(part->read.start[0]);
    }
  });

  const tape skeleton = readSkeleton(
      text, level,
      skeletonText{&pieces, 1 + (text.size() - covered) +
                                std::min(mayOpen, text.size()) +
                                4 * pieces.size() + 4});
  std::size_t listed = skeleton.positions - 2 * pieces.size();
  for (const piece& part : pieces) listed += part.count;
  skeletonPositions own;
  {
    const listArena lists(listed * sizeof(node));
    buildSkeleton(skeleton, root, level, mover, pieces, own);
  }
  // The pieces' own lists, in one block, each bundle in a part of it.
  std::size_t pieceLists = 0;
  for (piece& part : pieces) {
    part.listsAt = pieceLists;
    pieceLists += (part.read.positions - part.count) * sizeof(node);
  }
  // From here the skeleton's lists wait for the pieces' positions and its
  // own: whatever is thrown, every slot is filled first, so that the tree
  // part-built can be destroyed.
  std::optional<listBlock> pieceBlock;
  try {
    pieceBlock.emplace(pieceLists);
  } catch (...) {
    for (piece& part : pieces) {
      fillSlots(part.into, part.index, part.index + part.count);
    }
    own.place();
    throw;
  }
  try {
    forBundles(bundles, pool,
               [mover, &block = *pieceBlock, pieceLists, &pieces](bundle& b) {
                 const std::size_t at = b.from->listsAt;
                 const std::size_t past = b.to == pieces.data() + pieces.size()
                                              ? pieceLists
                                              : b.to->listsAt;
                 piece* part = b.from;
                 bool building = false;  // buildPiece fills its own slots
                 try {
                   const listArena lists(block, at, past - at);
                   for (; part != b.to; ++part) {
                     building = true;
                     buildPiece(*part, mover);
                     building = false;
                   }
                   b.release();
                 } catch (...) {
                   if (building) ++part;
                   for (; part != b.to; ++part) {
                     fillSlots(part->into, part->index,
                               part->index + part->count);
                   }
                   throw;
                 }
               });
  } catch (...) {
    own.place();
    throw;
  }
  own.place();
  evaluateSkeleton(skeleton, root, mover, pieces);
  rest = text.substr(static_cast<std::size_t>(skeleton.rest - text.data()));
  if (split != nullptr) *split = pieces.size();
  return true;
}

}  // namespace readingDetail
