// One tree text, read as a run reads it: checked first when the reading is
// strict, with every note a rejection carries, then read and evaluated.
// Each function takes the text and its name alone, so that any caller with
// a text in hand (a run, or a run over many texts) reads it alike.
#ifndef TARVOK_READING_H_
#define TARVOK_READING_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "levels.h"
#include "node.h"
#include "strict.h"

class workerPool;

// How one text is read.
struct readingRules {
  bool strict = false;  // check the text against the plain form first
  // The text is a file's, or standard input's whole: "\n" bytes may come
  // before the tree. False for the word typed at the prompt.
  bool leadingEmptyLines = true;
  player root = player::max;  // who moves at the root
  excerptCharset charset = excerptCharset::ascii;  // for the excerpts
  // The number of the text's first line in messages: a line of a file
  // read with --lines gives its own.
  std::size_t firstLine = 1;
  // The threads a large tree may be read, built and evaluated on
  // (evaluateTree in tarvok.h); null for the calling thread alone.
  workerPool* pool = nullptr;
};

// treeStart()
//
// Where the byte that the reading drops stands in `text`: 0, or with
// `leadingEmptyLines` the first byte that is not "\n". npos when there is
// none: the text holds no tree.
std::size_t treeStart(std::string_view text, bool leadingEmptyLines);

// rejection()
//
// With `rules.strict`, what standard error gets for a `text` that is not
// plain: strictMessage's lines under `name`, then `moreNotes` (whole lines
// in the same form, such as what the caller knows of the text's source),
// then, when the lenient reading
// would read the text (it rejects only a leaf out of range and nesting too
// deep), "NAME:LINE:COLUMN: note: with --lenient, this text is read
// leniently and gives V" at the error's place, V being the value that
// reading would print. Nothing for a plain text, or without strict.
// The lenient reading is made only for a text that is rejected, and costs
// what evaluateText does.
std::optional<std::string> rejection(std::string_view text,
                                     std::string_view name,
                                     const readingRules& rules,
                                     std::string_view moreNotes = {});

// evaluateText()
//
// The tree `text` holds, read leniently and evaluated: the byte at
// treeStart is dropped unexamined, the rest is read as the root's group by
// makeTree, and minmax gives every position its value, `rules.root` moving
// at the root; on `rules.pool`'s threads as evaluateTree does, the same
// tree. REQUIRES: treeStart(text, rules.leadingEmptyLines) is not
// npos. Throws what makeTree throws; the tree's parent links are final.
node evaluateText(std::string_view text, const readingRules& rules);

#endif  // TARVOK_READING_H_
