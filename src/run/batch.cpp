// A batch: runBatch, declared in batch.h. Each operand is read here, whole
// or line by line (line_reader.h), and its trees go through the pipeline
// (block_pipeline.h) in blocks.
#include "run/batch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reading/reading.h"
#include "run/batch_records.h"
#include "run/block_pipeline.h"
#include "run/environment.h"
#include "run/input_failures.h"
#include "run/input_sources.h"
#include "run/line_reader.h"

namespace {

std::shared_ptr<block> failedInput(const inputName& name,
                                   inputFailure failure) {
  auto b = std::make_shared<block>();
  b->name = &name;
  b->inputFailure = std::move(failure.message);
  b->jsonMessage = std::move(failure.jsonMessage);
  return b;
}

// Whether the operand `path` reads the same bytes when read again from its
// start: a regular file (a FIFO or a device gives what it has not given).
bool readsAgain(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

int runBatch(const commandLine& given, workerPool* pool, std::istream& in,
             std::ostream& out, std::ostream& err) {
  commandLine line = given;
  // With --lines and no operand, standard input is the one.
  if (line.input == inputSource::prompt) {
    line.input = inputSource::wholeInput;
    line.operands = {"-"};
  }
  const bool dataFile = line.input == inputSource::dataFile;
  if (dataFile) line.operands = {dataFileName};

  recordSettings settings;
  settings.line = &line;
  settings.rules.strict = readsStrictly(line);
  settings.rules.leadingEmptyLines = true;
  // A FILE or standard input read whole may open with empty lines that end
  // in CR; the data file's lines are joined as they are, and a line of
  // --lines has its own line end stripped already.
  settings.rules.crLineEnds = !line.lines && !dataFile;
  settings.rules.root = line.root;
  settings.rules.pool = pool;
  settings.rules.charset =
      utf8Locale() ? excerptCharset::utf8 : excerptCharset::ascii;
  settings.severalInputs = line.operands.size() > 1;

  std::vector<inputName> names;
  names.reserve(line.operands.size());
  for (const std::string& operand : line.operands) {
    names.push_back({operand, operand == "-" && !dataFile
                                  ? std::string("<stdin>")
                                  : shownName(operand)});
  }

  blockPipeline batch(settings, pool, out, err);
  for (const inputName& name : names) {
    if (batch.stopped()) break;
    const bool standardInput = name.shown == "-" && !dataFile;
    const failedSource source = dataFile        ? failedSource::dataFile
                                : standardInput ? failedSource::standardInput
                                                : failedSource::namedFile;
    // An input that cannot be read: -f says so as the run of one tree does.
    auto unreadable = [&](int error) {
      batch.add(failedInput(name, unreadableInput(source, name.shown, error)));
    };
    if (line.lines) {
      std::optional<byteSource> lines;
      descriptorCloser file{-1};
      if (standardInput) {
        lines = byteSource::ofStream(in);
      } else {
        file.fd = ::open(name.shown.c_str(), O_RDONLY | O_CLOEXEC);
        if (file.fd < 0) {
          unreadable(errno);
          continue;
        }
        lines = byteSource::ofDescriptor(file.fd);
      }
      if (const int error = readLines(*lines, name, batch)) unreadable(error);
      continue;
    }
    // Without --lines: each operand read whole, as one tree. What this
    // allocates may be refused for the blocks in flight, as what readLines
    // allocates may: the pipeline then gives them back and it is made
    // again. The read itself is made again only where it starts over from
    // the same bytes, a regular file by its name; standard input or a pipe
    // read part way cannot be read again.
    auto bytes =
        batch.evenShortOfMemory([] { return std::make_shared<fileBytes>(); });
    const bool read =
        standardInput ? readWholeInput(in, *bytes)
        : readsAgain(name.shown)
            ? batch.evenShortOfMemory(
                  [&] { return readTextFile(name.shown.c_str(), *bytes); })
            : readTextFile(name.shown.c_str(), *bytes);
    if (!read) {
      unreadable(errno);
      continue;
    }
    const std::string_view text = bytes->text();
    if (treeStart(text, true, !dataFile) == std::string_view::npos) {
      batch.add(failedInput(name, emptyInput(source, name.shown)));
      continue;
    }
    auto b = batch.evenShortOfMemory([] { return std::make_shared<block>(); });
    b->name = &name;
    batch.evenShortOfMemory([&] { b->trees.push_back({text, 0}); });
    b->textBytes = text.size();
    b->keep = std::move(bytes);
    batch.add(std::move(b));
  }
  batch.drain();
  return batch.anyFailed() ? 1 : 0;
}
