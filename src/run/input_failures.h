// What a run says of an input it cannot read, or that holds no tree: the
// line for standard error, and the shorter message that a batch's JSON
// record of the failure carries. The run of one tree and the batch say the
// same of the same input. Internal to the run layer.
#ifndef TARVOK_RUN_INPUT_FAILURES_H_
#define TARVOK_RUN_INPUT_FAILURES_H_

#include <string>
#include <string_view>

// shownName()
//
// A file's name as messages and plain records write it: each control byte
// (below 0x20, and 0x7f) as \xHH, as a message shows a byte that is not
// printable, so that a name holding a line end stays on its line; every
// other byte as itself, so that a UTF-8 name reads as typed.
std::string shownName(std::string_view name);

// Which input failed.
enum class failedSource {
  dataFile,       // -f's tarvok_data.txt
  namedFile,      // FILE
  standardInput,  // "-", --lines with no operand, or the prompt
};

struct inputFailure {
  std::string message;      // whole lines, for standard error
  std::string jsonMessage;  // for a JSON record's "message"
};

// unreadableInput()
//
// For an input that cannot be opened or read, `error` being errno: for the
// data file "File not found, or could not be opened."; for standard input
// "tarvok: cannot read standard input"; for FILE "tarvok: NAME: " and the
// system's reason, NAME as shownName writes it. The JSON message is the system's reason, or "cannot
// read standard input".
inputFailure unreadableInput(failedSource source, std::string_view name,
                             int error);

// emptyInput()
//
// For an input that holds no tree: "tarvok: no tree given on standard
// input" (JSON: "no tree given on standard input"), or "tarvok: NAME holds
// no tree" (JSON: "holds no tree"), NAME as shownName writes it.
inputFailure emptyInput(failedSource source, std::string_view name);

#endif  // TARVOK_RUN_INPUT_FAILURES_H_
