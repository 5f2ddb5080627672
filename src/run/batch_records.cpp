// A batch's records: recordWriter, declared in batch_records.h.
#include "run/batch_records.h"

#include <charconv>
#include <exception>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "outputs/outputs.h"
#include "reading/reading.h"
#include "run/input_failures.h"
#include "tree/tree.h"

namespace {

// A stream buffer that appends to a string: the records of consecutive
// trees, written by the writers of outputs/outputs.h.
class appender : public std::streambuf {
 public:
  explicit appender(std::string& into) : into_(into) {}

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      into_ += traits_type::to_char_type(c);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    into_.append(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::string& into_;
};

void appendNumber(std::string& out, std::size_t number) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

}  // namespace

// What recordWriter does, with the stream that the writers of
// outputs/outputs.h write a record through.
class recordWriter::maker {
 public:
  maker(const recordSettings& settings, const inputName& name, records& into)
      : s_(settings),
        name_(name),
        shownName_(shownName(name.shown)),
        b_(into),
        sink_(into.out),
        stream_(&sink_),
        request_(outputRequestOf(*settings.line)) {}

  // "NAME" or "NAME:LINE", as headers and failure records show a tree,
  // NAME as shownName writes it, so that a record is one line.
  std::string where(std::size_t lineNumber) const {
    std::string out = shownName_;
    if (lineNumber != 0) {
      out += ':';
      appendNumber(out, lineNumber);
    }
    return out;
  }

  // The JSON members that place a tree: "file": NAME, and with --lines
  // "line_number": LINE, each followed by ", ".
  std::string recordKeys(std::size_t lineNumber) const {
    std::string keys = "\"file\": ";
    appendJsonString(keys, name_.shown);
    if (s_.line->lines) {
      keys += ", \"line_number\": ";
      appendNumber(keys, lineNumber);
    }
    keys += ", ";
    return keys;
  }

  // The record that stands for a tree that failed, whose message `err`
  // already holds; `message`, `line` and `column` are the JSON error's.
  void failureRecord(std::size_t lineNumber, std::string_view message,
                     std::optional<std::size_t> line,
                     std::optional<std::size_t> column) {
    switch (s_.line->output) {
      case outputFormat::json:
      case outputFormat::jsonTrace:
        writeErrorJson(stream_, recordKeys(lineNumber), message, line, column);
        return;
      case outputFormat::dot:
        writeDotComment(stream_, where(lineNumber) + ": error");
        writeErrorDot(stream_);
        return;
      case outputFormat::explain:
      case outputFormat::tree:
      case outputFormat::trace:
      case outputFormat::html:  // not in a batch: the command line says so
        header(lineNumber);
        [[fallthrough]];
      case outputFormat::value:
        b_.out += where(lineNumber);
        b_.out += ": error\n";
        return;
    }
  }

  void header(std::size_t lineNumber) {
    std::string& out = b_.out;
    out += "==> ";
    out += where(lineNumber);
    out += " <==\n";
  }

  // The record of one tree, or its failure.
  void tree(const treeText& tree) {
    readingRules rules = s_.rules;
    rules.firstLine = tree.lineNumber != 0 ? tree.lineNumber : 1;
    const std::string& messageName = name_.messages;
    if (rules.strict) {
      if (const std::optional<strictProblemAt> problem =
              findStrictProblem(tree.text, rules.leadingEmptyLines,
                                rules.crLineEnds)) {
        b_.err += *rejection(tree.text, messageName, rules);
        const textPlace at =
            placeIn(tree.text, problem->offset, rules.firstLine);
        failureRecord(tree.lineNumber, problem->message, at.line, at.column);
        return;
      }
    }
    const std::size_t outBefore = b_.out.size();
    try {
      if (s_.line->output == outputFormat::value) {
        // The value alone, the most common record, is written without a
        // stream.
        node root = evaluateText(tree.text, rules);
        if (s_.severalInputs) {
          b_.out += shownName_;
          b_.out += ": ";
        }
        char digits[16];
        b_.out.append(digits,
                      std::to_chars(digits, digits + sizeof digits,
                                    root.getValue())
                          .ptr);
        b_.out += '\n';
        return;
      }
      node root = evaluateText(tree.text, rules);
      // What stands before the tree's output; a JSON object carries the
      // keys that place the tree.
      outputRequest request = request_;
      std::string keys;
      switch (s_.line->output) {
        case outputFormat::json:
        case outputFormat::jsonTrace:
          keys = recordKeys(tree.lineNumber);
          request.recordKeys = keys;
          break;
        case outputFormat::dot:
          writeDotComment(stream_, where(tree.lineNumber));
          break;
        default:
          header(tree.lineNumber);
          break;
      }
      writeResult(request, root, stream_);
    } catch (const std::exception& e) {
      // Nothing of the record stays; the message is placed at the tree's
      // first line, where no column is known.
      b_.out.resize(outBefore);
      const bool memory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr;
      b_.outOfMemory = b_.outOfMemory || memory;
      const std::string_view message =
          memory ? std::string_view("out of memory") : std::string_view(e.what());
      const std::size_t start = treeStart(tree.text, rules.leadingEmptyLines,
                                          rules.crLineEnds);
      const std::size_t line = placeIn(tree.text, start, rules.firstLine).line;
      b_.err += messageName;
      b_.err += ':';
      appendNumber(b_.err, line);
      b_.err += ": error: ";
      b_.err += message;
      b_.err += '\n';
      failureRecord(tree.lineNumber, message, line, std::nullopt);
    }
  }

 private:
  const recordSettings& s_;
  const inputName& name_;
  const std::string shownName_;  // in plain records and headers
  records& b_;
  appender sink_;
  std::ostream stream_;
  const outputRequest request_;
};

recordWriter::recordWriter(const recordSettings& settings,
                           const inputName& name, records& into)
    : maker_(std::make_unique<maker>(settings, name, into)), into_(into) {}

recordWriter::~recordWriter() = default;

void recordWriter::tree(const treeText& tree) {
  const std::size_t errBefore = into_.err.size();
  maker_->tree(tree);
  into_.ends.push_back(
      {into_.out.size(), into_.err.size(), into_.err.size() != errBefore});
}

void recordWriter::inputFailure(std::string_view message,
                                std::string_view jsonMessage) {
  into_.err += message;
  maker_->failureRecord(0, jsonMessage, std::nullopt, std::nullopt);
  into_.ends.push_back({into_.out.size(), into_.err.size(), true});
}
