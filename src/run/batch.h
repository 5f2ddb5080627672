// A batch: many trees in one run, from several operands or one tree a line
// (--lines), evaluated on the threads of one pool and written in input
// order, one record a tree, as soon as each and all before it are done.
#ifndef TARVOK_RUN_BATCH_H_
#define TARVOK_RUN_BATCH_H_

#include <iosfwd>

#include "run/command_line.h"
#include "threads/threads.h"

// runBatch()
//
// Runs the batch `line` describes (isBatch(line) holds): reads every
// operand in order ("-" is `in`, and with --lines and no operand `in` is
// the only one; with -f, tarvok_data.txt), each as one tree, or with
// --lines each line that holds more than white space as one tree, the
// line's "\n" or "\r\n" left out. Each tree is read as the one tree of a
// run would be (strictly for FILE and "-", unless --lenient), and written
// as one record on `out`:
//
//   - the value: "VALUE\n", or "NAME: VALUE\n" with more than one operand;
//   - --json: one JSON object a line, {"file": NAME, "line_number": LINE,
//     then the keys of writeJson}, "line_number" only with --lines;
//   - --explain, --tree: "==> NAME <==\n" (with --lines "==> NAME:LINE <==")
//     and the report or drawing, an empty line before every header but the
//     first;
//   - --dot: "// NAME\n" (or "// NAME:LINE") and the graph, an empty line
//     before every comment but the first.
//
// NAME is the operand as given, "-" for standard input, tarvok_data.txt
// for -f. A tree that fails (a text rejected, a leaf out of range, nesting
// too deep, memory refused) writes its message to `err`, in the form the
// run of one tree writes it but placed at the tree's own line of its input
// ("NAME:LINE: error: ..." where no column is known, and "<stdin>" for
// NAME), and in its record's place "NAME:LINE: error\n" (without --lines,
// "NAME: error\n"); with --json {"file": ..., "line_number": ..., "error":
// {"message": ..., "line": ..., "column": ...}}, "line" and "column" where
// known; under a header, that line; with --dot, the comment line with
// ": error" and a graph of one node labelled "error". An input that
// cannot be read, and without --lines one that holds no tree, writes
// "tarvok: NAME: REASON" (for -f, "File not found, or could not be
// opened.", for "-", "tarvok: cannot read standard input"), or "tarvok:
// NAME holds no tree" ("tarvok: no tree given on standard input"), and one
// failure record, whose "line_number" is 0 with --json and --lines; with
// --lines an input with no tree writes nothing and is no failure. The run
// goes on after every failure.
//
// `pool` may be null: the trees are then evaluated on the calling thread,
// one after another. Otherwise the calling thread reads and writes, and
// evaluates trees too whenever the results it waits for are not ready;
// the pool's workers evaluate the rest. Trees go to the workers in blocks
// of consecutive trees, at most a few blocks a thread in flight, so memory
// is bounded by the trees in flight and their output, whatever the
// input's length. Of each tree's output at most 2 MiB, or as much as its
// text if that is longer, is held: a longer record is left out, and when
// its turn comes the tree is evaluated again on the calling thread and its
// record written as it is made, as the run of one tree writes it. What is
// written, on both streams, is the same bytes whatever the pool: each tree's message on `err` comes before its record,
// `out` flushed first. `out` is flushed whenever no more input is waiting
// to be read, so that a batch at the end of a slow pipe answers each line
// as it comes.
//
// Returns 0 when every tree was evaluated and written, 1 when any failed
// or `out` could not be written ("tarvok: cannot write to standard output",
// after which nothing more is read). Throws std::bad_alloc when memory for
// the batch itself is refused. REQUIRES: line.what is evaluate.
int runBatch(const commandLine& line, workerPool* pool, std::istream& in,
             std::ostream& out, std::ostream& err);

#endif  // TARVOK_RUN_BATCH_H_
