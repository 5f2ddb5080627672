// The program's driver: run, declared in run.h. It alone looks at the
// command line, reads standard input or the data file, writes to the
// error stream and picks the exit status.
#include "run/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <istream>
#include <limits>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "outputs/outputs.h"
#include "reading/reading.h"
#include "run/batch.h"
#include "run/command_line.h"
#include "run/environment.h"
#include "run/input_failures.h"
#include "run/input_sources.h"
#include "threads/threads.h"
#include "tree/tree.h"

namespace {

// Whether an address-space limit leaves room to read a tree of `textBytes`
// on threads. Their stacks, their allocator arenas and the pieces' tapes
// take address space that one thread does not, and a read that runs short
// part-way leaves memory behind that a second read on one thread may miss;
// where the limit is not well above what the tree can need (the deepest
// shapes take about 25 bytes a byte of text), the tree is read on this
// thread alone, as --jobs=1 reads it, so that the output is the same at
// every --jobs.
bool roomToSplit(std::size_t textBytes) {
  constexpr std::uint64_t bytesPerByte = 64;
  constexpr std::uint64_t fixedRoom = std::uint64_t{512} << 20;
  const std::optional<std::uint64_t> limit = addressSpaceLimit();
  return !limit || (*limit > fixedRoom &&
                    (*limit - fixedRoom) / bytesPerByte >= textBytes);
}

constexpr const char* prompt = "Please input a tree: ";

// How many bytes after the typed word are looked at for the rest of its
// line.
constexpr std::size_t restLooked = 4096;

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

// Whether `err` writes to standard error and that is a terminal.
bool errorsToTerminal(const std::ostream& err) {
  return err.rdbuf() == std::cerr.rdbuf() && ::isatty(STDERR_FILENO) == 1;
}

// Whether a prompt or -f run that `line` describes warns of a text read
// leniently that strict reading would reject: by default only where a
// person reads standard error, and not after --lenient, which chose the
// lenient reading.
bool warnsOfLeniency(const commandLine& line, const std::ostream& err) {
  if (line.input != inputSource::prompt && line.input != inputSource::dataFile) {
    return false;
  }
  switch (line.warnings) {
    case warningsWhen::always:
      return true;
    case warningsWhen::never:
      return false;
    case warningsWhen::automatic:
      break;
  }
  return !line.lenient && errorsToTerminal(err);
}

// Whether `in` reads a descriptor that is a terminal.
bool isTerminal(const std::istream& in) {
  const auto* buffer = dynamic_cast<const descriptorInput*>(in.rdbuf());
  return buffer != nullptr && ::isatty(buffer->fd()) == 1;
}

// Whether `in` reads a descriptor that is not open, as a closed standard
// input is.
bool isClosed(const std::istream& in) {
  const auto* buffer = dynamic_cast<const descriptorInput*>(in.rdbuf());
  return buffer != nullptr && ::fcntl(buffer->fd(), F_GETFD) == -1 &&
         errno == EBADF;
}

// The text of one run, and what names it in messages.
struct runText {
  std::string word;  // the typed word
  fileBytes file;    // a file or standard input read whole
  std::string_view text;
  std::string_view name;  // NAME in a located message
  std::string shownPath;  // FILE as shownName writes it, for `name`
  // For the typed word: what followed it on its line, up to restLooked
  // bytes, when it ended at a blank rather than at a line end or the end of
  // the input.
  std::string restOfLine;
};

// readText()
//
// Reads the text that `line` names into `into`: the word typed after the
// prompt (written to `out`, or with an option to `err` at a terminal), a
// file, or all of `in`. Returns 0, or the exit status after a message on
// `err` when there is no text.
int readText(const commandLine& line, std::istream& in, std::ostream& out,
             std::ostream& err, runText& into) {
  switch (line.input) {
    case inputSource::prompt: {
      // The prompt stays off standard output when an output option chose
      // what goes there; a person at a terminal still sees it. The options
      // that change only the reading or the evaluation leave it there.
      if (line.output == outputFormat::value) {
        out << prompt;
        if (!flushed(out, err)) return 1;
      } else if (isTerminal(in)) {
        err << prompt << std::flush;
      }
      const wordStatus read = readWord(in, into.word);
      into.text = into.word;
      into.name = "<stdin>";
      // A read error part-way through the word. One before any byte (a
      // closed standard input among them) leaves no word: no tree given.
      if (read == wordStatus::failed && !into.text.empty()) {
        err << unreadableInput(failedSource::standardInput, {}, EIO).message;
        return 1;
      }
      if (into.text.empty()) {
        err << emptyInput(failedSource::standardInput, {}).message;
        return 1;
      }
      // Only a strict reading or a warning reports it, and only then is it
      // looked at.
      if ((readsStrictly(line) || warnsOfLeniency(line, err)) && !in.eof()) {
        into.restOfLine = restOfLine(in, restLooked);
      }
      return 0;
    }
    case inputSource::wholeInput:
      into.name = "<stdin>";
      if (!readWholeInput(in, into.file)) {
        // A closed standard input holds no tree, as at the prompt.
        err << (isClosed(in)
                    ? emptyInput(failedSource::standardInput, {})
                    : unreadableInput(failedSource::standardInput, {}, EIO))
                   .message;
        return 1;
      }
      into.text = into.file.text();
      if (treeStart(into.text, true, true) == std::string_view::npos) {
        err << emptyInput(failedSource::standardInput, {}).message;
        return 1;
      }
      return 0;
    case inputSource::dataFile:
    case inputSource::namedFile: {
      const bool named = line.input == inputSource::namedFile;
      if (named) into.shownPath = shownName(line.path);
      into.name = named ? std::string_view(into.shownPath)
                        : std::string_view(dataFileName);
      const failedSource source =
          named ? failedSource::namedFile : failedSource::dataFile;
      if (!readTextFile(named ? line.path.c_str() : dataFileName, into.file)) {
        err << unreadableInput(source, into.name, errno).message;
        if (named && !line.numberOptionBefore.empty()) {
          err << "tarvok: note: did you mean '--" << line.numberOptionBefore
              << '=' << line.path << "'?\n";
        }
        return 1;
      }
      into.text = into.file.text();
      // The data file's lines are joined as they are: only a FILE's empty
      // lines may end in CR.
      if (treeStart(into.text, true, named) == std::string_view::npos) {
        err << emptyInput(source, into.name).message;
        return 1;
      }
      return 0;
    }
  }
  return 1;
}

// The note for a typed word that ended at a blank with more on its line:
// at that blank, with the whole line as the excerpt.
std::string restOfLineNote(const runText& typed, excerptCharset charset) {
  const std::string whole = typed.word + typed.restOfLine;
  return diagnosticAt(whole, typed.name, typed.word.size(), "note",
                      "the tree ended at this blank, and the rest of the line "
                      "was not read; type the tree without blanks",
                      true, charset);
}

int runUnguarded(const std::vector<std::string>& args, std::istream& in,
                 std::ostream& out, std::ostream& err) {
  const commandLine line = parseCommandLine(args);
  switch (line.what) {
    case commandLine::action::usageError:
      err << "tarvok: " << line.message << '\n' << tryHelp;
      return 2;
    case commandLine::action::help:
      out << helpText();
      return flushed(out, err) ? 0 : 1;
    case commandLine::action::version:
      out << "tarvok " << TARVOK_VERSION << '\n';
      return flushed(out, err) ? 0 : 1;
    case commandLine::action::evaluate:
      break;
  }

  if (line.generate) return generateTrees(line.generation, out, err);

  // One pool for the whole run. --jobs=N counts the threads that evaluate
  // trees: this one, which also reads and writes, and N - 1 workers;
  // --jobs=1 starts none.
  const unsigned jobs =
      line.jobs != 0
          ? line.jobs
          : std::min(availableCores(), static_cast<unsigned>(mostJobs));
  std::optional<workerPool> pool;
  if (isBatch(line)) {
    if (jobs > 1) pool.emplace(jobs - 1);
    return runBatch(line, pool ? &*pool : nullptr, in, out, err);
  }

  runText input;
  if (const int status = readText(line, in, out, err, input)) return status;

  readingRules rules;
  rules.strict = readsStrictly(line);
  rules.leadingEmptyLines = line.input != inputSource::prompt;
  rules.crLineEnds = line.input == inputSource::namedFile ||
                     line.input == inputSource::wholeInput;
  rules.root = line.root;
  if (rules.strict && findStrictProblem(input.text, rules.leadingEmptyLines,
                                        rules.crLineEnds)) {
    // The character set matters only for a message's excerpt.
    rules.charset = utf8Locale() ? excerptCharset::utf8 : excerptCharset::ascii;
    const bool moreOnTheLine =
        input.restOfLine.find_first_not_of(" \t\r\v\f") != std::string::npos;
    err << *rejection(input.text, input.name, rules,
                      moreOnTheLine ? restOfLineNote(input, rules.charset)
                                    : std::string());
    return 1;
  }

  // A tree too small to split is read without starting a thread, and so is
  // one under an address-space limit that may not leave room for threads.
  if (jobs > 1 && input.text.size() >= defaultSplitBytes &&
      roomToSplit(input.text.size())) {
    pool.emplace(jobs - 1);
    rules.pool = &*pool;
  }
  node root;
  try {
    root = evaluateText(input.text, rules);
  } catch (const std::bad_alloc&) {
    if (rules.pool == nullptr) throw;
    // The tree was read again on this thread and memory was refused with
    // the workers' stacks still taken: it fails only if it fails as a run
    // of --jobs=1 reads it, with no pool.
    pool->retire();
    rules.pool = nullptr;
    root = evaluateText(input.text, rules);
  }
  if (!rules.strict && warnsOfLeniency(line, err)) {
    rules.charset = utf8Locale() ? excerptCharset::utf8 : excerptCharset::ascii;
    const bool moreOnTheLine =
        input.restOfLine.find_first_not_of(" \t\r\v\f") != std::string::npos;
    if (auto warning = leniencyWarning(
            input.text, input.name, rules, root.getValue(),
            moreOnTheLine ? restOfLineNote(input, rules.charset)
                          : std::string())) {
      err << *warning;
    }
  }
  writeResult(outputRequestOf(line), root, out);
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
