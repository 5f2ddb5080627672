// What a batch writes of each tree: its record on standard output, in the
// form the command line asks for and placed by the name of its input and
// its line, and when it fails its message for standard error. See batch.h
// for the forms.
#ifndef TARVOK_RUN_BATCH_RECORDS_H_
#define TARVOK_RUN_BATCH_RECORDS_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run/command_line.h"
#include "reading/reading.h"

// How one input is named.
struct inputName {
  // The operand, "-" for standard input: what is opened, and in records
  // the name (as shownName writes it, but in JSON, which escapes it).
  std::string shown;
  // In messages: "<stdin>" for standard input, else the operand as
  // shownName writes it.
  std::string messages;
};

// One tree: its text, and with --lines its line's number.
struct treeText {
  std::string_view text;
  std::size_t lineNumber;  // 0 without --lines
};

// Where one tree's record and message end in a `records`.
struct recordEnd {
  std::size_t out;
  std::size_t err;
  bool failed;
};

// The records and messages of consecutive trees, in order.
struct records {
  std::string out;
  std::string err;
  std::vector<recordEnd> ends;  // one a tree
  bool outOfMemory = false;      // some tree failed for memory refused
};

// What every tree of a batch is read and written by.
struct recordSettings {
  const commandLine* line = nullptr;
  readingRules rules;          // firstLine is set for each tree
  bool severalInputs = false;  // values carry NAME
};

// recordWriter
//
// Appends to `into` the records of trees of the input `name`, one call a
// tree, each with its end. The settings, the name and `into` must outlive
// the writer. Costs one stream for all its trees.
class recordWriter {
 public:
  recordWriter(const recordSettings& settings, const inputName& name,
               records& into);
  ~recordWriter();
  recordWriter(const recordWriter&) = delete;
  recordWriter& operator=(const recordWriter&) = delete;

  // Reads, checks and evaluates `tree` as the settings say, and appends its
  // record, or, when it fails, its message to `err` and the failure's
  // record. Throws std::bad_alloc only when memory for the output itself
  // is refused; a tree's own failures, memory among them, are its record.
  void tree(const treeText& tree);

  // For an input that cannot be read or holds no tree: appends `message`
  // (whole lines) to `err` and one failure record, whose JSON "message" is
  // `jsonMessage`.
  void inputFailure(std::string_view message, std::string_view jsonMessage);

 private:
  class maker;
  std::unique_ptr<maker> maker_;
  records& into_;
};

#endif  // TARVOK_RUN_BATCH_RECORDS_H_
