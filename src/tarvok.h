// The tarvok module's public face: the tree notation reader, the minimax
// evaluator, the parent links, the tree dump and the program's driver.
// A tree text such as "((3,5),(2,9))" becomes a tree of `node` positions,
// minmax gives every position its value, and run prints the root's.
#ifndef TARVOK_TARVOK_H_
#define TARVOK_TARVOK_H_

#include <cstddef>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "levels.h"
#include "node.h"

// How deeply groups may nest in a tree text, the root's own group counted:
// "(((5)))" nests 3 deep. Copying, destroying and evaluating a tree recurse
// once per level, so this bound is what keeps them within the call stack.
constexpr int maxDepth = 10000;

// The data file that `-f` reads, in the current working directory.
constexpr const char* dataFileName = "tarvok_data.txt";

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
// made by one call are cut from one block (see listArena in node.h) when
// it makes a thousand positions or more, and come from the heap one by one
// when it makes fewer.
std::pair<node, std::string_view> makeTree(std::string_view text, node parent,
                                           int level,
                                           player root = player::max);

class workerPool;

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

// minmax()
//
// Gives `*position` and every position below it its minimax value, in place:
// a position on a level that maximizes (levels.h, with `root` moving at
// level 0; by default the even levels) takes the largest of its own value
// and its children's, one on a level that minimizes the smallest; ties keep
// the earlier value. A childless position keeps its value. Visits every
// position once, depth first in list order. REQUIRES: `position` is not
// null.
void minmax(node* position, player root = player::max);

// linkParents()
//
// Points the parent link of every position below `*root` at the position
// whose child list holds it. `root`'s own link is left as it is.
void linkParents(node* root);

// linkChildren()
//
// Points the parent link of each of `*position`'s own children at it; the
// positions further down are left as they are. After makeTree, whose
// result has been moved to its holder, this one level makes every link
// final. REQUIRES: `position` is not null.
void linkChildren(node* position);

// printTree()
//
// Writes `n` and everything below it to std::cout, depth first in list
// order, for diagnosis. Each position is its value, a space, its level and a
// space; a position with children is followed by "\n|\n", then its
// children, then a line end and a flush. A childless position writes no line
// end and does not flush. The caller's tree is never changed (it arrives by
// value); beyond that copy the walk copies nothing, so its cost is linear in
// the size of the subtree.
void printTree(node n);

// run()
//
// One whole run. `args` is the command line, program name included, read
// as cli.h's parseCommandLine says. Without a mode argument, writes the
// prompt "Please input a tree: " to `out` and takes one word from `in` (with
// an output option, the prompt goes to `err`, and only when `in` is
// standard input at a terminal); with one starting "-f", reads the data
// file, and with FILE that file, their lines joined with nothing between
// them; with "-", all of `in`, the same way. "-h" and "--help" write the
// help to `out`, "--version" the name and version. Where the reading is
// strict (cli.h's readsStrictly: FILE and "-", or any form with --strict),
// first checks the text as reading.h's rejection says, and stops at its
// first problem. Then drops the text's first byte unexamined, reads the
// rest as the root's group, evaluates with the player --root names at the
// root, and writes to `out` the root's value and a newline, or what the
// output option asks for (--json, --explain: see report.h; --tree, --dot).
//
// The work runs on a thread of its own, with a stack sized for maxDepth
// levels whatever the process's stack limit (see stack.h); run returns when
// it is done.
//
// Returns 0 after a result (or the help or version asked for). Returns 1
// when there is no tree text, `in` or the file cannot be read, the text is
// rejected (a leaf out of range, groups nested too deep, a problem found by
// --strict), memory runs out,
// or `out` cannot be written; 2 for a usage error. Each failure writes one
// message to `err`, and nothing more to `out` than a prompt already
// written: "File not found, or could not be opened." for the data file;
// "tarvok: PATH: " and the system's reason for a FILE; a strict problem
// as reading.h's rejection writes it, "NAME:LINE:COLUMN: error: ..." and
// its notes; else a line starting "tarvok: ", for a usage error followed
// by "Try 'tarvok --help' for more information.".
int run(const std::vector<std::string>& args, std::istream& in,
        std::ostream& out, std::ostream& err);

// skipTreeTeardown()
//
// From now on, run leaves each tree it has evaluated in memory, never
// freed, instead of destroying it as it returns. Only for a program that
// exits as soon as run returns, where the system takes back the memory at
// once: destroying a tree visits every one of its lists, which on a large
// tree takes a noticeable part of the run. Any other caller would keep
// every tree, and must not call it. Call it before the first run.
void skipTreeTeardown();

#endif  // TARVOK_TARVOK_H_
