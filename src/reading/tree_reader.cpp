// The tree notation reader: makeTree and evaluateTree, declared in
// reading.h. Two passes:
// the first reads the text once, checking it and writing what it holds to
// a tape of 32-bit words (tape.cpp); the second, here, builds the
// positions from the tape, each child list cut at its exact size from one
// arena, each position written once, in its final place, with its final
// parent link.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "reading/reading.h"
#include "reading/split_reader.h"
#include "reading/tape.h"
#include "threads/threads.h"
#include "tree/tree.h"

namespace {

using readingDetail::filling;
using readingDetail::groupMark;
using readingDetail::tape;
using readingDetail::tapeReturner;
using readingDetail::tapeWord;

// A tree of fewer positions takes its lists from the heap, each on its own:
// an arena's block is whole pages, registered in a table that every list
// freed on any thread looks through, and a batch of many small trees on
// many threads would fill that table and round every tree up to a page.
constexpr std::size_t arenaPositions = 1024;

// The second pass: appends the positions on `tape` to `top`, at `level`,
// with `root` moving at level 0.
void buildFromTape(const tape& from, node& top, int level, player root) {
  const tapeWord* cursor = from.start;
  const auto topCount = static_cast<std::uint32_t>(*cursor++);
  if (topCount == 0) return;
  tapeReturner returner(cursor, from.size - 1);

  const std::size_t had = top.getChildCount();
  top.reserveChildren(had + topCount);
  // The children `top` had moved with their list; their own children link
  // to them anew.
  for (std::size_t i = 0; i < had; ++i) {
    node* child = top.getChildAt(static_cast<int>(i));
    const int grandchildren = static_cast<int>(child->getChildCount());
    for (int j = 0; j < grandchildren; ++j) {
      child->getChildAt(j)->setParent(child);
    }
  }
  // The same walk as the split reader's fillList, written out here:
  // called through it, the walk took more instructions on every shape.
  // A shallow tree, such as each of a batch's small ones, keeps its stack
  // here rather than on the heap.
  constexpr std::size_t shallow = 64;
  filling near[shallow];
  const std::unique_ptr<filling[]> far(
      from.depth > shallow ? new filling[from.depth] : nullptr);
  filling* const stack = far ? far.get() : near;
  filling* above = stack;  // just above the innermost
  node* into = &top;
  std::uint32_t left = topCount;
  node model;
  model.setLevel(level);
  model.setParent(into);
  for (;;) {
    while (left != 0 && *cursor != groupMark) {
      --left;
      returner.passed(cursor);
      model.setValue(*cursor++);
      into->addChild(std::move(model));
    }
    if (left == 0) {
      if (above == stack) return;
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

}  // namespace

void readingDetail::buildTree(const tape& from, node& parent, int level,
                              player root) {
  if (from.positions >= arenaPositions) {
    const listArena lists((parent.getChildCount() + from.positions) *
                          sizeof(node));
    buildFromTape(from, parent, level, root);
  } else if (from.positions != 0) {
    buildFromTape(from, parent, level, root);
  }
}

std::pair<node, std::string_view> makeTree(std::string_view text, node parent,
                                           int level, player root) {
  const tape read = readingDetail::readWholeText(text, level);
  readingDetail::buildTree(read, parent, level, root);
  return {std::move(parent),
          text.substr(static_cast<std::size_t>(read.rest - text.data()))};
}

std::string_view evaluateTree(node& root, std::string_view text, int level,
                              player mover, workerPool* pool,
                              std::size_t splitBytes, std::size_t* pieces) {
  if (pieces != nullptr) *pieces = 0;
  if (pool != nullptr && pool->workers() != 0 && text.size() >= splitBytes &&
      root.getChildCount() == 0) {
    const int rootLevel = root.getLevel();
    const int rootValue = root.getValue();
    node* const rootParent = root.getParent();
    try {
      std::string_view rest;
      if (readingDetail::readSplit(root, text, level, mover, *pool,
                                   splitBytes, rest, pieces)) {
        return rest;
      }
    } catch (...) {
      // Read again on this thread alone, for the sequential reading's own
      // result or error.
      node fresh;
      fresh.setLevel(rootLevel);
      fresh.setValue(rootValue);
      fresh.setParent(rootParent);
      root = std::move(fresh);
    }
  }
  auto made = makeTree(text, std::move(root), level, mover);
  root = std::move(made.first);
  linkChildren(&root);
  minmax(&root, mover);
  return made.second;
}
