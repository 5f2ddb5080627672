#include "records.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "node.h"
#include "result.h"
#include "strict.h"

namespace {

// A stream buffer that appends to a string: the records of consecutive
// trees, written by the writers of report.h, drawing.h and graph.h.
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

// `text` as the inside of a JSON string: quote, backslash and control
// characters escaped, a byte that does not belong to well-formed UTF-8 as
// U+FFFD.
void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else {
      // The length a lead byte announces, and the bounds of the first
      // continuation byte, which rule out overlong forms and surrogates.
      std::size_t length = 0;
      unsigned char low = 0x80, high = 0xbf;
      if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
      } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        if (c == 0xe0) low = 0xa0;
        if (c == 0xed) high = 0x9f;
      } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        if (c == 0xf0) low = 0x90;
        if (c == 0xf4) high = 0x8f;
      }
      bool wellFormed = length != 0 && i + length <= text.size();
      for (std::size_t k = 1; wellFormed && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        wellFormed = k == 1 ? next >= low && next <= high
                            : next >= 0x80 && next <= 0xbf;
      }
      if (wellFormed) {
        out.append(text.substr(i, length));
        i += length;
      } else {
        out += "\xef\xbf\xbd";
        ++i;
      }
    }
  }
  out += '"';
}

void appendNumber(std::string& out, std::size_t number) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// A name for a DOT comment: control characters, a line end among them,
// shown as \xHH, so that the comment stays one line.
void appendCommentName(std::string& out, std::string_view name) {
  static constexpr char hex[] = "0123456789abcdef";
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

}  // namespace

// What recordWriter does, with the stream that the writers of report.h,
// drawing.h and graph.h write a record through.
class recordWriter::maker {
 public:
  maker(const recordSettings& settings, const inputName& name, records& into)
      : s_(settings), name_(name), b_(into), sink_(into.out), stream_(&sink_) {}

  // "NAME" or "NAME:LINE", as headers and failure records show a tree.
  void appendWhere(std::string& out, std::size_t lineNumber) {
    out += name_.shown;
    if (lineNumber != 0) {
      out += ':';
      appendNumber(out, lineNumber);
    }
  }

  // The record that stands for a tree that failed, whose message `err`
  // already holds. `json` is the failure's object after "error":.
  void failureRecord(std::size_t lineNumber, const std::string& json) {
    std::string& out = b_.out;
    switch (s_.line->output) {
      case outputFormat::json:
      case outputFormat::jsonTrace:
        out += "{\"file\": ";
        appendJsonString(out, name_.shown);
        if (s_.line->lines) {
          out += ", \"line_number\": ";
          appendNumber(out, lineNumber);
        }
        out += ", \"error\": ";
        out += json;
        out += "}\n";
        return;
      case outputFormat::graph:
        comment(lineNumber);
        out +=
            ": error\n"
            "digraph tarvok {\n"
            "  0 [shape=plaintext, label=\"error\"];\n"
            "}\n";
        return;
      case outputFormat::explain:
      case outputFormat::drawing:
      case outputFormat::trace:
      case outputFormat::page:  // not in a batch: the command line says so
        header(lineNumber);
        [[fallthrough]];
      case outputFormat::value:
        appendWhere(out, lineNumber);
        out += ": error\n";
        return;
    }
  }

  // The error object of --json: the message, and the place where known.
  static std::string errorJson(std::string_view message,
                               std::optional<textPlace> at,
                               std::size_t lineOnly) {
    std::string json = "{\"message\": ";
    appendJsonString(json, message);
    if (at) {
      json += ", \"line\": ";
      appendNumber(json, at->line);
      json += ", \"column\": ";
      appendNumber(json, at->column);
    } else if (lineOnly != 0) {
      json += ", \"line\": ";
      appendNumber(json, lineOnly);
    }
    return json + "}";
  }

  // Gives every JSON object written from `from` on, one a line, the keys
  // that place the tree: each object's "{" makes way for {"file": NAME,
  // and with --lines "line_number": LINE.
  void placeJsonLines(std::size_t from, std::size_t lineNumber) {
    std::string keys = "{\"file\": ";
    appendJsonString(keys, name_.shown);
    if (s_.line->lines) {
      keys += ", \"line_number\": ";
      appendNumber(keys, lineNumber);
    }
    keys += ", ";
    std::string& out = b_.out;
    if (out.find('\n', from) + 1 == out.size()) {
      out.replace(from, 1, keys);  // one object, the most common case
      return;
    }
    std::string placed;
    for (std::size_t at = from; at < out.size();) {
      const std::size_t end = std::min(out.find('\n', at), out.size() - 1);
      placed += keys;
      placed.append(out, at + 1, end - at);
      at = end + 1;
    }
    out.replace(from, std::string::npos, placed);
  }

  // "// NAME" or "// NAME:LINE", without a line end: what stands before a
  // graph.
  void comment(std::size_t lineNumber) {
    std::string& out = b_.out;
    out += "// ";
    appendCommentName(out, name_.shown);
    if (lineNumber != 0) {
      out += ':';
      appendNumber(out, lineNumber);
    }
  }

  void header(std::size_t lineNumber) {
    std::string& out = b_.out;
    out += "==> ";
    appendWhere(out, lineNumber);
    out += " <==\n";
  }

  // The record of one tree, or its failure.
  void tree(const treeText& tree) {
    readingRules rules = s_.rules;
    rules.firstLine = tree.lineNumber != 0 ? tree.lineNumber : 1;
    const std::string& messageName = name_.messages;
    if (rules.strict) {
      if (const std::optional<strictProblemAt> problem =
              findStrictProblem(tree.text, rules.leadingEmptyLines)) {
        b_.err += *rejection(tree.text, messageName, rules);
        failureRecord(tree.lineNumber,
                      errorJson(problem->message,
                                placeIn(tree.text, problem->offset,
                                        rules.firstLine),
                                0));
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
          b_.out += name_.shown;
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
      // What stands before the tree's output; the JSON object's keys that
      // place the tree go into it once it is written.
      switch (s_.line->output) {
        case outputFormat::json:
        case outputFormat::jsonTrace:
          break;
        case outputFormat::graph:
          comment(tree.lineNumber);
          b_.out += '\n';
          break;
        default:
          header(tree.lineNumber);
          break;
      }
      evaluateAndWrite(tree.text, rules, *s_.line, stream_);
      if (s_.line->output == outputFormat::json ||
          s_.line->output == outputFormat::jsonTrace) {
        placeJsonLines(outBefore, tree.lineNumber);
      }
    } catch (const std::exception& e) {
      // Nothing of the record stays; the message is placed at the tree's
      // first line, where no column is known.
      b_.out.resize(outBefore);
      const std::string_view message =
          dynamic_cast<const std::bad_alloc*>(&e) != nullptr
              ? std::string_view("out of memory")
              : std::string_view(e.what());
      const std::size_t start = treeStart(tree.text, rules.leadingEmptyLines);
      const std::size_t line = placeIn(tree.text, start, rules.firstLine).line;
      b_.err += messageName;
      b_.err += ':';
      appendNumber(b_.err, line);
      b_.err += ": error: ";
      b_.err += message;
      b_.err += '\n';
      failureRecord(tree.lineNumber, errorJson(message, std::nullopt, line));
    }
  }

 private:
  const recordSettings& s_;
  const inputName& name_;
  records& b_;
  appender sink_;
  std::ostream stream_;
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
  maker_->failureRecord(0, maker::errorJson(jsonMessage, std::nullopt, 0));
  into_.ends.push_back({into_.out.size(), into_.err.size(), true});
}
