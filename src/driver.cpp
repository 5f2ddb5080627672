// The program's driver: run, declared in tarvok.h. It alone looks at the
// command line, reads standard input or the data file, writes to the
// error stream and picks the exit status.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <istream>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli.h"
#include "drawing.h"
#include "graph.h"
#include "input.h"
#include "json_trace.h"
#include "node.h"
#include "page.h"
#include "report.h"
#include "stack.h"
#include "strict.h"
#include "tarvok.h"
#include "trace.h"

namespace {

constexpr int maximizingStart = std::numeric_limits<int>::min();

constexpr const char* prompt = "Please input a tree: ";

// Set by skipTreeTeardown.
bool teardownSkipped = false;

// Where a run leaves its tree once skipTreeTeardown has been called. Never
// destroyed, and reachable, so that a leak checker counts the trees as
// memory in use at exit rather than lost.
void leaveUnfreed(node tree) {
  static std::vector<node>& kept = *new std::vector<node>;
  kept.push_back(std::move(tree));
}

// Flushes `out`; false, with the message on `err`, if it could not be
// written.
bool flushed(std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return true;
  err << "tarvok: cannot write to standard output\n";
  return false;
}

// Whether `in` reads a descriptor that is a terminal.
bool isTerminal(const std::istream& in) {
  const auto* buffer = dynamic_cast<const descriptorInput*>(in.rdbuf());
  return buffer != nullptr && ::isatty(buffer->fd()) == 1;
}

// The text of a whole file, or of standard input read whole: where its
// first byte stands, after the empty lines before it; npos if there is
// none.
std::size_t firstLine(std::string_view text) {
  return text.find_first_not_of('\n');
}

int runUnguarded(const std::vector<std::string>& args, std::istream& in,
                 std::ostream& out, std::ostream& err) {
  const commandLine line = parseCommandLine(args);
  switch (line.what) {
    case commandLine::action::usageError:
      err << "tarvok: " << line.message << '\n' << usageText;
      return 2;
    case commandLine::action::help:
      out << helpText;
      return flushed(out, err) ? 0 : 1;
    case commandLine::action::version:
      out << "tarvok " << TARVOK_VERSION << '\n';
      return flushed(out, err) ? 0 : 1;
    case commandLine::action::evaluate:
      break;
  }

  std::string word;
  fileBytes file;
  std::string_view text;
  std::size_t first = 0;  // where the byte to drop stands in `text`
  switch (line.input) {
    case inputSource::prompt: {
      // The prompt stays off standard output when an option chose what
      // goes there; a person at a terminal still sees it.
      if (!line.anyOption) {
        out << prompt;
        if (!flushed(out, err)) return 1;
      } else if (isTerminal(in)) {
        err << prompt << std::flush;
      }
      const wordStatus read = readWord(in, word);
      text = word;
      // A read error part-way through the word. One before any byte (a
      // closed standard input among them) leaves no word: no tree given.
      if (read == wordStatus::failed && !text.empty()) {
        err << "tarvok: cannot read standard input\n";
        return 1;
      }
      if (text.empty()) {
        err << "tarvok: no tree given on standard input\n";
        return 1;
      }
      break;
    }
    case inputSource::wholeInput:
      if (!readWholeInput(in, file)) {
        err << "tarvok: cannot read standard input\n";
        return 1;
      }
      text = file.text();
      first = firstLine(text);
      if (first == std::string_view::npos) {
        err << "tarvok: no tree given on standard input\n";
        return 1;
      }
      break;
    case inputSource::dataFile:
    case inputSource::namedFile: {
      const bool named = line.input == inputSource::namedFile;
      const char* path = named ? line.path.c_str() : dataFileName;
      if (!readTextFile(path, file)) {
        err << "File not found, or could not be opened.\n";
        return 1;
      }
      text = file.text();
      first = firstLine(text);
      if (first == std::string_view::npos) {
        err << "tarvok: " << path << " holds no tree\n";
        return 1;
      }
      break;
    }
  }

  // Strict reading checks the exact bytes read; only the typed word may not
  // begin with empty lines.
  if (line.strict) {
    const bool named = line.input == inputSource::namedFile;
    const bool typed = line.input == inputSource::prompt;
    const std::string_view name = named ? std::string_view(line.path)
                                  : line.input == inputSource::dataFile
                                      ? std::string_view(dataFileName)
                                      : std::string_view("<stdin>");
    if (auto problem = strictProblem(text, name, !typed)) {
      err << *problem;
      return 1;
    }
  }

  node root;
  root.setLevel(0);
  root.setValue(maximizingStart);
  // The first byte is taken as the root's "(" and dropped unexamined.
  const std::string_view inside = text.substr(first + 1);
  root = makeTree(inside, root, 1).first;
  linkChildren(&root);
  minmax(&root);

  switch (line.output) {
    case outputFormat::value:
      out << root.getValue() << '\n';
      break;
    case outputFormat::json:
      writeJson(root, out);
      break;
    case outputFormat::explain:
      writeExplain(root, out, line.names);
      break;
    case outputFormat::drawing:
      drawTree(root, out, line.depth, line.ascii, {line.search, line.names});
      break;
    case outputFormat::graph:
      writeDot(root, out, line.depth, {line.search, line.names});
      break;
    case outputFormat::trace:
      writeTrace(root, out, line.depth, line.ascii, line.names);
      break;
    case outputFormat::jsonTrace:
      writeJsonTrace(root, out, line.depth);
      break;
    case outputFormat::page:
      writePage(root, out, line.depth, line.names);
      break;
  }
  if (teardownSkipped) leaveUnfreed(std::move(root));
  return flushed(out, err) ? 0 : 1;
}

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in,
        std::ostream& out, std::ostream& err) {
  try {
    // The reading, the evaluation and the tree's teardown recurse once per
    // level of nesting: on a stack sized for that, whatever `ulimit -s` is.
    int status = 1;
    runOnLargeStack([&] { status = runUnguarded(args, in, out, err); });
    return status;
  } catch (const std::bad_alloc&) {
    err << "tarvok: out of memory\n";
  } catch (const std::exception& e) {
    // A leaf out of range, groups nested too deep: makeTree's what() says
    // which.
    err << "tarvok: " << e.what() << '\n';
  }
  return 1;
}

void skipTreeTeardown() { teardownSkipped = true; }
