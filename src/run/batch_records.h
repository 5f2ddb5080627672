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

// The most of one tree's record a batch holds, unless the tree's own text
// is longer: a record that would hold more is made again when its turn to
// be written comes, and written as it is made (recordWriter with a sink).
constexpr std::size_t heldRecordBytes = std::size_t{2} << 20;

// Where one tree's record and message end in a `records`.
struct recordEnd {
  std::size_t out;
  std::size_t err;
  bool failed;
  // The record would have passed the bound: nothing of it, and no message,
  // is held, and the tree is to be written again through a sink.
  bool deferred = false;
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
  // The bound of a held record: heldRecordBytes, or the tree's text size
  // if larger. Small in tests, to defer small records.
  std::size_t heldRecord = heldRecordBytes;
};

// Where recordWriter hands on a record as it is made, rather than holding
// it.
class recordSink {
 public:
  // Takes the next bytes of the record; false when they could not be
  // written, which ends the record there.
  virtual bool take(std::string_view bytes) = 0;

 protected:
  ~recordSink() = default;
};

// recordWriter
//
// Appends to `into` the records of trees of the input `name`, one call a
// tree, each with its end. Without a sink, a record that would hold more
// than settings.heldRecord bytes, or more than its tree's text, is left
// out, its end marked deferred, and the next tree goes on. With a sink, no
// record is bounded: what the output's writers make is handed on to `sink`
// as it comes, preceded by what `into.out` held, and `into.out` keeps only
// what came after it (a short record, a header, a failure's record, the
// end of a long one); when the sink refuses bytes, the tree's record ends
// there, with nothing more made and no message. The settings, the name,
// `into` and the sink must outlive the writer. Costs one stream for all
// its trees.
class recordWriter {
 public:
  recordWriter(const recordSettings& settings, const inputName& name,
               records& into, recordSink* sink = nullptr);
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
