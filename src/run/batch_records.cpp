// A batch's records: recordWriter, declared in batch_records.h.
#include "run/batch_records.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <ios>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

#include "outputs/outputs.h"
#include "reading/reading.h"
#include "run/input_failures.h"
#include "tree/tree.h"

namespace {

// Thrown through the writers of outputs/outputs.h, and caught in
// recordWriter, to end a record: one that would pass its bound, and one
// whose sink refused it.
struct recordTooLarge {};
struct recordRefused {};

// A stream buffer that appends to a string: the records of consecutive
// trees, written by the writers of outputs/outputs.h. While a tree's output
// is open, up to a bound, or with a sink, through it; a failure's record
// is always held. Once an output has ended early, the state says how: the
// writers write their last block from a destructor, which keeps what the
// stream throws.
class appender : public std::streambuf {
 public:
  enum class state { closed, open, tooLarge, refused };

  appender(std::string& into, recordSink* sink) : into_(into), sink_(sink) {}

  // Opens a tree's output, which without a sink may make `into` this long.
  void open(std::size_t limit) {
    limit_ = limit;
    state_ = state::open;
  }
  void close() { state_ = state::closed; }
  state ended() const { return state_; }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      room(1);
      into_ += traits_type::to_char_type(c);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const auto size = static_cast<std::size_t>(n);
    if (sink_ != nullptr && state_ == state::open) {
      // What is held goes first; the writers' blocks go on as they are.
      if (!into_.empty()) {
        hand(into_);
        into_.clear();
      }
      hand({s, size});
      return n;
    }
    room(size);
    into_.append(s, size);
    return n;
  }

 private:
  void room(std::size_t size) {
    if (sink_ == nullptr && state_ == state::open &&
        size > limit_ - std::min(limit_, into_.size())) {
      state_ = state::tooLarge;
      throw recordTooLarge{};
    }
  }
  void hand(std::string_view bytes) {
    if (!sink_->take(bytes)) {
      state_ = state::refused;
      throw recordRefused{};
    }
  }

  std::string& into_;
  recordSink* const sink_;
  std::size_t limit_ = std::string::npos;
  state state_ = state::closed;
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
  maker(const recordSettings& settings, const inputName& name, records& into,
        recordSink* sink)
      : s_(settings),
        name_(name),
        shownName_(shownName(name.shown)),
        b_(into),
        sink_(into.out, sink),
        stream_(&sink_),
        request_(outputRequestOf(*settings.line)) {
    // What the stream buffer throws comes out of the writers, rather than
    // only failing the stream while the search goes on.
    stream_.exceptions(std::ios::badbit);
  }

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
  // "line_number": LINE, each followed by ", ". Made in a string kept from
  // tree to tree, from the part that names the input, made once.
  std::string_view recordKeys(std::size_t lineNumber) {
    if (keyPrefix_.empty()) {
      keyPrefix_ = "\"file\": ";
      appendJsonString(keyPrefix_, name_.shown);
      if (s_.line->lines) keyPrefix_ += ", \"line_number\": ";
    }
    keys_.assign(keyPrefix_);
    if (s_.line->lines) appendNumber(keys_, lineNumber);
    keys_ += ", ";
    return keys_;
  }

  // The record that stands for a tree that failed, whose message `err`
  // already holds; `message`, `line` and `column` are the JSON error's.
  void failureRecord(std::size_t lineNumber, std::string_view message,
                     std::optional<std::size_t> line,
                     std::optional<std::size_t> column) {
    stream_.clear();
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
      case outputFormat::notation:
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

  // The record of a tree whose value alone is asked for.
  void valueRecord(int value) {
    if (s_.severalInputs) {
      b_.out += shownName_;
      b_.out += ": ";
    }
    char digits[16];
    b_.out.append(digits,
                  std::to_chars(digits, digits + sizeof digits, value).ptr);
    b_.out += '\n';
  }

  // The record of one tree, or its failure; true when it is deferred.
  bool tree(const treeText& tree) {
    readingRules rules = s_.rules;
    rules.firstLine = tree.lineNumber != 0 ? tree.lineNumber : 1;
    const std::string& messageName = name_.messages;
    if (rules.strict && s_.line->output == outputFormat::value &&
        tree.text.size() < defaultSplitBytes) {
      // A small plain tree is checked and evaluated in one pass, without a
      // tree; any other text takes the full reading below, which words it,
      // and a large one may be split among the threads there.
      if (const std::optional<int> value = plainValue(tree.text, rules.root)) {
        valueRecord(*value);
        return false;
      }
    }
    // A small plain tree, for any other output, is checked as it is read
    // into its tape; a text that is not, or a large one, takes the check
    // and the full reading below.
    node plainRoot;
    bool plain = false;
    if (rules.strict && s_.line->output != outputFormat::value) {
      try {
        plain = plainTree(tree.text, rules.root, plainRoot);
      } catch (const std::bad_alloc&) {
        // The full reading below meets the same shortage, and says so.
      }
    }
    if (rules.strict && !plain) {
      if (const std::optional<strictProblemAt> problem =
              findStrictProblem(tree.text, rules.leadingEmptyLines,
                                rules.crLineEnds)) {
        b_.err += *rejection(tree.text, messageName, rules);
        const textPlace at =
            placeIn(tree.text, problem->offset, rules.firstLine);
        failureRecord(tree.lineNumber, problem->message, at.line, at.column);
        return false;
      }
    }
    const std::size_t outBefore = b_.out.size();
    stream_.clear();
    try {
      if (s_.line->output == outputFormat::value) {
        // The value alone, the most common record, is written without a
        // stream.
        valueRecord(evaluateText(tree.text, rules).getValue());
        return false;
      }
      const std::size_t bound = std::max(s_.heldRecord, tree.text.size());
      sink_.open(outBefore + std::min(bound, std::string::npos - outBefore));
      node root = plain ? std::move(plainRoot) : evaluateText(tree.text, rules);
      if (plain) linkChildren(&root);  // moved from where plainTree made it
      // What stands before the tree's output; a JSON object carries the
      // keys that place the tree.
      outputRequest request = request_;
      switch (s_.line->output) {
        case outputFormat::json:
        case outputFormat::jsonTrace:
          request.recordKeys = recordKeys(tree.lineNumber);
          break;
        case outputFormat::dot:
          writeDotComment(stream_, where(tree.lineNumber));
          break;
        default:
          header(tree.lineNumber);
          break;
      }
      writeResult(request, root, stream_);
      switch (sink_.ended()) {
        case appender::state::closed:
        case appender::state::open:
          // Memory refused for the last block, which a destructor wrote.
          if (!stream_) throw std::bad_alloc();
          break;
        case appender::state::tooLarge:
          throw recordTooLarge{};
        case appender::state::refused:
          throw recordRefused{};
      }
      sink_.close();
      return false;
    } catch (const recordTooLarge&) {
      // Made again when its turn comes: nothing of it stays, nor the room
      // it took, which the block would hold until it is written.
      dropRecord(outBefore);
      b_.out.shrink_to_fit();
      return true;
    } catch (const recordRefused&) {
      dropRecord(outBefore);
      return false;
    } catch (const std::exception& e) {
      // Nothing of the record stays (with a sink, nothing more than it
      // took); the message is placed at the tree's first line, where no
      // column is known.
      dropRecord(outBefore);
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
      return false;
    }
  }

 private:
  // Closes the output of a tree whose record began at `from`, and takes
  // back what `b_.out` holds of it. A sink may have taken all `b_.out` held.
  void dropRecord(std::size_t from) {
    sink_.close();
    b_.out.resize(std::min(from, b_.out.size()));
  }

  const recordSettings& s_;
  const inputName& name_;
  const std::string shownName_;  // in plain records and headers
  records& b_;
  appender sink_;
  std::ostream stream_;
  const outputRequest request_;
  std::string keyPrefix_;  // of recordKeys, once made
  std::string keys_;       // recordKeys' last
};

recordWriter::recordWriter(const recordSettings& settings,
                           const inputName& name, records& into,
                           recordSink* sink)
    : maker_(std::make_unique<maker>(settings, name, into, sink)),
      into_(into) {}

recordWriter::~recordWriter() = default;

void recordWriter::tree(const treeText& tree) {
  const std::size_t errBefore = into_.err.size();
  const bool deferred = maker_->tree(tree);
  into_.ends.push_back({into_.out.size(), into_.err.size(),
                        into_.err.size() != errBefore, deferred});
}

void recordWriter::inputFailure(std::string_view message,
                                std::string_view jsonMessage) {
  into_.err += message;
  maker_->failureRecord(0, jsonMessage, std::nullopt, std::nullopt);
  into_.ends.push_back({into_.out.size(), into_.err.size(), true});
}
