// The run layer: the program itself. It reads the command line, takes the
// tree text from the prompt, the data file, a FILE or standard input, reads
// it (reading/reading.h), evaluates it on the run's threads
// (threads/threads.h), writes what the command line asks for
// (outputs/outputs.h), and alone picks what goes to the error stream and
// the exit status. Many trees in one run go through the batch (batch.h).
// main() is a few lines over run().
#ifndef TARVOK_RUN_RUN_H_
#define TARVOK_RUN_RUN_H_

#include <iosfwd>
#include <string>
#include <vector>

// run()
//
// One whole run. `args` is the command line, program name included, read
// as command_line.h's parseCommandLine says. Without a mode argument,
// writes the prompt "Please input a tree: " to `out` and takes one word
// from `in` (with an output option, the prompt goes to `err`, and only
// when `in` is standard input at a terminal); with one starting "-f",
// reads the data file, and with FILE that file, their lines joined with
// nothing between them; with "-", all of `in`, the same way. "-h" and
// "--help" write the help to `out`, "--version" the name and version.
// Where the reading is strict (command_line.h's readsStrictly: FILE and
// "-", or any form with --strict), first checks the text as
// reading/reading.h's rejection says, and stops at its first problem. Then
// drops the text's first byte unexamined, reads the rest as the root's
// group, evaluates with the player --root names at the root, and writes to
// `out` the root's value and a newline, or what the output option asks for
// (--json, --explain, --tree, --dot and the rest: see outputs/outputs.h).
// Several inputs, or --lines, make a batch (batch.h).
//
// The work runs on a thread of its own, with a stack sized for maxDepth
// levels whatever the process's stack limit (see threads/threads.h); run
// returns when it is done.
//
// Returns 0 after a result (or the help or version asked for). Returns 1
// when there is no tree text, `in` or the file cannot be read, the text is
// rejected (a leaf out of range, groups nested too deep, a problem found
// by --strict), memory runs out, or `out` cannot be written; 2 for a usage
// error. Each failure writes one message to `err`, and nothing more to
// `out` than a prompt already written: "File not found, or could not be
// opened." for the data file; "tarvok: PATH: " and the system's reason for
// a FILE; a strict problem as reading/reading.h's rejection writes it,
// "NAME:LINE:COLUMN: error: ..." and its notes; else a line starting
// "tarvok: ", for a usage error followed by "Try 'tarvok --help' for more
// information.".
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

#endif  // TARVOK_RUN_RUN_H_
