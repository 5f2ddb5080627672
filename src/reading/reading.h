// The reading layer: tree texts into trees. makeTree reads the tree
// notation into a tree of `node` positions; evaluateTree does the same on
// the threads of a pool and evaluates the tree; strict reading
// (reading/strict.h) checks that a text is a plainly written tree and says
// where it is not, in the form editors read; and one tree text under one
// name is read here as a run reads it: checked first when the reading is
// strict, with every note a rejection carries, then read and evaluated.
// Each function takes the text and its name alone, so that any caller with
// a text in hand (a run, or a run over many texts) reads it alike.
#ifndef TARVOK_READING_READING_H_
#define TARVOK_READING_READING_H_

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "reading/strict.h"
#include "threads/threads.h"
#include "tree/tree.h"

// Thrown by makeTree for a text whose groups nest deeper than maxDepth.
class nestingTooDeep : public std::length_error {
 public:
  using std::length_error::length_error;
};

// makeTree()
//
// Reads the positions directly below `parent` from `text`, which begins just
// inside parent's group. Positions made here get `level`; each nested group
// is read at `level + 1` and its inner position starts with its level's
// start value (levels.h), given that `root` moves at level 0: with the
// default, the smallest 32-bit integer on an even level, the largest on an
// odd one.
//
// The notation: digits make a leaf, completed by the next "," or ")"; a "-"
// anywhere before that completion makes it negative; "(" opens a group and
// ")" closes the current one; every other byte is skipped. Digits standing
// before a group join the digits after it, and their leaf follows the group.
//
// Returns `parent` with those positions appended, plus the rest of `text`
// after the ")" that closes the group, or an empty view if the text runs out
// first (which closes every open group and drops pending digits). The view
// points into `text`.
//
// Parent links: a position made here links to the position whose list
// holds it, except for parent's own children, old and new, which link to
// the node this call filled. That node is gone once the result is moved
// out, so its holder points them at itself with linkChildren; a move leaves
// every list where it is, so no link further down changes. The children
// parent already had move to a new list, and their own children are
// relinked to them there.
//
// Never rejects text for its bytes. Throws std::out_of_range, whose what()
// names the number, for a digit run above 2147483647; nestingTooDeep when the
// groups opened would nest deeper than maxDepth, counting `level` as the
// depth already reached (the driver's level 1 stands for the root's group);
// std::length_error for a group of more than 2147483647 children. The last
// two are found anywhere in the group before any leaf is rejected. No part
// of the tree survives a throw. Time and memory are linear in the bytes
// read, and every child list is sized exactly to its children: the lists
// made by one call are cut from one block (see listArena in tree/node.h)
// when it makes 1024 positions or more, and come from the heap one by one
// when it makes fewer.
std::pair<node, std::string_view> makeTree(std::string_view text, node parent,
                                           int level,
                                           player root = player::max);


// The shortest text that evaluateTree splits among threads by default.
constexpr std::size_t defaultSplitBytes = std::size_t{256} << 10;

// evaluateTree()
//
// Reads `text` into `root` as makeTree(text, root, level, mover) does, links
// root's own children to `root` where it stands (linkChildren) and evaluates
// the tree (minmax(&root, mover)): the same tree, position for position, value,
// level, child order and parent link, and the same rest of the text, or the
// same exception. Where `pool` is not null and has workers, `root` has no
// children and the text has at least `splitBytes` bytes, the work is split
// among the workers and the calling thread: runs of positions of one list,
// found by a first pass over the text, each read, built into lists of its own
// and evaluated on a worker, then joined under their parent in order. A text
// the split cannot serve (nothing to split, a text that is rejected, memory
// that runs out) is read again on the calling thread alone. Only where the
// lists lie in memory differs. Uses no threads but the pool's. Where `pieces`
// is given, sets it to the number of runs the text was split into, 0 when it
// was read on the calling thread alone.
std::string_view evaluateTree(node& root, std::string_view text, int level,
                              player mover, workerPool* pool,
                              std::size_t splitBytes = defaultSplitBytes,
                              std::size_t* pieces = nullptr);

// How one text is read.
struct readingRules {
  bool strict = false;  // check the text against the plain form first
  // The text is a file's, or standard input's whole: "\n" bytes may come
  // before the tree. False for the word typed at the prompt.
  bool leadingEmptyLines = true;
  // With leadingEmptyLines, the empty lines may end in "\r\n" or a lone
  // "\r" too: "\r" bytes may come before the tree as well. For a FILE or
  // standard input read whole; not for the data file of -f, whose lines are
  // joined as they are, nor for a line of --lines.
  bool crLineEnds = false;
  player root = player::max;  // who moves at the root
  excerptCharset charset = excerptCharset::ascii;  // for the excerpts
  // The number of the text's first line in messages: a line of a file
  // read with --lines gives its own.
  std::size_t firstLine = 1;
  // The threads a large tree may be read, built and evaluated on
  // (evaluateTree, above); null for the calling thread alone.
  workerPool* pool = nullptr;
};

// treeStart()
//
// Where the byte that the reading drops stands in `text`: 0, or with
// `leadingEmptyLines` the first byte that is not "\n", and with
// `crLineEnds` too the first that is neither "\n" nor "\r", so that empty
// lines ending in "\n", "\r\n" or a lone "\r" come before it. npos when
// there is none: the text holds no tree.
std::size_t treeStart(std::string_view text, bool leadingEmptyLines,
                      bool crLineEnds = false);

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

// leniencyWarning()
//
// For a `text` read leniently although strict reading would reject it,
// the warning that says so, or nothing for a plain text: strictMessage's
// lines under `name` with "warning" in place of "error", then
// "NAME:LINE:COLUMN: note: read leniently, this text gives V" at the same
// place, V being `value`, what the lenient reading gave, then `moreNotes`.
// `rules` says how the text is checked (leadingEmptyLines, crLineEnds,
// charset, firstLine); rules.strict is not looked at. Costs a check of
// the text, and the message only when there is a problem.
std::optional<std::string> leniencyWarning(std::string_view text,
                                           std::string_view name,
                                           const readingRules& rules,
                                           int value,
                                           std::string_view moreNotes = {});

// How deeply plainValue follows groups, the root's own counted; a text
// that nests deeper is left to the full reading.
constexpr int plainValueDepth = 256;

// plainValue()
//
// The value evaluateText gives for `text` with `root` moving at the root,
// for a small plain text, found in one pass that checks the text against
// the plain form as it reads it (strict.h) and builds no tree. Takes only
// a text whose first byte is its root's "(" and that findStrictProblem
// accepts, with or without leading empty lines, and whose groups nest at
// most plainValueDepth deep. For any other text (one that is not plain,
// one with empty lines before the tree, one that nests deeper) returns
// nothing, and the caller reads
// it as it would without this call, which says why. Nothing is allocated;
// never throws.
std::optional<int> plainValue(std::string_view text,
                              player root = player::max);

// plainTree()
//
// For the texts plainValue takes that are shorter than defaultSplitBytes,
// puts in `into` the tree evaluateText gives for `text` with `root` moving
// at the root, its links final, and returns true: read in one pass that
// checks the text against the plain form as it writes the full reading's
// tape, into room each thread keeps from one text to the next, then built
// and evaluated as the full reading does. Returns false for any other
// text, `into` untouched, and the caller reads it as it would without this
// call. Throws std::bad_alloc when memory for the tree is refused, `into`
// untouched.
bool plainTree(std::string_view text, player root, node& into);

// evaluateText()
//
// The tree `text` holds, read leniently and evaluated: the byte at
// treeStart is dropped unexamined, the rest is read as the root's group by
// makeTree, and minmax gives every position its value, `rules.root` moving
// at the root; on `rules.pool`'s threads as evaluateTree does, the same
// tree. REQUIRES: treeStart(text, rules.leadingEmptyLines,
// rules.crLineEnds) is not
// npos. Throws what makeTree throws; the tree's parent links are final.
node evaluateText(std::string_view text, const readingRules& rules);

#endif  // TARVOK_READING_READING_H_
