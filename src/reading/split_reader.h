// The split reader: the reading of makeTree split among the threads of a
// pool, for evaluateTree (reading.h) to take for a large text. Internal to
// the reading layer.
#ifndef TARVOK_READING_SPLIT_READER_H_
#define TARVOK_READING_SPLIT_READER_H_

#include <cstddef>
#include <string_view>

#include "threads/threads.h"
#include "tree/tree.h"

namespace readingDetail {

// readSplit()
//
// Reads `text` into `root`, which has no children, as makeTree(text, root,
// level, mover) does, and evaluates it, split among `pool`'s workers and
// the calling thread (see split_reader.cpp); sets `rest` to the text after
// the root's group and, where `split` is given, *split to the number of
// pieces. Returns false, with `root` untouched, when the plan finds
// nothing to split. Throws whatever goes wrong, a rejected text and a
// wrong guess about a piece's start among them, `root` then part-built:
// the caller reads the text again on one thread, for the sequential
// reading's own result or error. `splitBytes` bounds the pieces from
// below, as a sixteenth of it.
bool readSplit(node& root, std::string_view text, int level, player mover,
               workerPool& pool, std::size_t splitBytes,
               std::string_view& rest, std::size_t* split);

}  // namespace readingDetail

#endif  // TARVOK_READING_SPLIT_READER_H_
