#include "batch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <istream>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input.h"
#include "reading.h"
#include "records.h"
#include "strict.h"
#include "tarvok.h"

namespace {

// A block is consecutive trees of one input, handed to one thread: at most
// this many trees, or this many bytes of text once past the first tree.
// Large enough that a block of small trees costs the pool one task, small
// enough that a few blocks a thread keep every thread busy.
constexpr std::size_t blockTrees = 256;
constexpr std::size_t blockText = std::size_t{256} << 10;
// How many blocks may be in flight for each thread that evaluates.
constexpr std::size_t blocksPerThread = 16;
// The first buffer that --lines reads an input into; a line longer than a
// buffer gets one twice as large.
constexpr std::size_t firstChunk = std::size_t{1} << 20;

// Consecutive trees of one input, or the failure of the input itself, and
// once done, what they write.
struct block {
  const inputName* name = nullptr;
  std::shared_ptr<const void> keep;  // holds the bytes the texts point into
  std::vector<treeText> trees;
  std::size_t textBytes = 0;
  // For an input that cannot be read or holds no tree, instead of trees:
  // the message, and the error's record.
  std::optional<std::string> inputFailure;
  std::string jsonMessage;  // the failure's "message" for --json

  records output;
  std::exception_ptr thrown;  // from outside any one tree: memory refused

  std::atomic<bool> claimed{false};  // some thread evaluates it
  std::atomic<bool> done{false};
};

// Evaluates every tree of `b` into its output. Never throws: what leaves
// the work is kept in b.thrown for the writer.
void evaluateBlock(const recordSettings& settings, block& b) {
  try {
    recordWriter records(settings, *b.name, b.output);
    if (b.inputFailure) {
      records.inputFailure(*b.inputFailure, b.jsonMessage);
      return;
    }
    b.output.ends.reserve(b.trees.size());
    for (const treeText& tree : b.trees) records.tree(tree);
  } catch (...) {
    b.thrown = std::current_exception();
  }
}

// The blocks in flight, in input order, and the writing of each as soon as
// it and every block before it are done.
class batchRun {
 public:
  batchRun(const recordSettings& settings, workerPool* pool, std::ostream& out,
           std::ostream& err)
      : settings_(settings),
        out_(out),
        err_(err),
        window_(pool != nullptr ? blocksPerThread * (pool->workers() + 1) : 1) {
    if (pool != nullptr && pool->workers() != 0) group_.emplace(*pool);
  }
  ~batchRun() {
    // Tasks whose block another thread took end at once; wait for them,
    // since they hold the state.
    if (group_) group_->wait();
  }

  // Whether the run must stop reading: standard output cannot be written.
  bool stopped() const { return writeFailed_; }
  bool anyFailed() const { return anyFailed_ || writeFailed_; }

  // Hands `b` on to be evaluated, then writes what is done; waits for the
  // oldest block while the window is full.
  void add(std::shared_ptr<block> b) {
    inFlight_.push_back(b);
    if (group_) {
      group_->run([this, b] {
        if (b->claimed.exchange(true)) return;
        evaluateBlock(settings_, *b);
        finish(*b);
      });
    }
    while (!inFlight_.empty() &&
           (inFlight_.size() >= window_ || inFlight_.front()->done.load())) {
      writeOldest();
    }
  }

  // Writes every block in flight, waiting for each, and flushes `out`.
  void drain() {
    while (!inFlight_.empty()) writeOldest();
    if (!writeFailed_) {
      out_.flush();
      noteWrite();
    }
  }

 private:
  void finish(block& b) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      b.done.store(true, std::memory_order_release);
    }
    ready_.notify_all();
  }

  void writeOldest() {
    const std::shared_ptr<block> b = std::move(inFlight_.front());
    inFlight_.pop_front();
    if (!b->claimed.exchange(true)) {
      evaluateBlock(settings_, *b);
    } else {
      // Another thread has it: evaluate the oldest block no thread has
      // taken yet while it works, and wait only when every one is taken.
      while (!b->done.load(std::memory_order_acquire)) {
        const auto untaken = std::find_if(
            inFlight_.begin(), inFlight_.end(), [](const auto& other) {
              return !other->claimed.load() && !other->claimed.exchange(true);
            });
        if (untaken != inFlight_.end()) {
          evaluateBlock(settings_, **untaken);
          finish(**untaken);
          continue;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock,
                    [&] { return b->done.load(std::memory_order_acquire); });
      }
    }
    if (b->thrown) std::rethrow_exception(b->thrown);
    if (!writeFailed_) write(*b);
  }

  void noteWrite() {
    if (!out_) {
      err_ << "tarvok: cannot write to standard output\n";
      writeFailed_ = true;
    }
  }

  // Writes `b`'s records and messages, each tree's message before its
  // record, `out` flushed first so that a terminal shows them in turn.
  void write(const block& done) {
    const records& b = done.output;
    const outputFormat form = settings_.line->output;
    const bool separated = form != outputFormat::value &&
                           form != outputFormat::json &&
                           form != outputFormat::jsonTrace;
    std::size_t outFrom = 0;
    std::size_t errFrom = 0;
    for (const recordEnd& end : b.ends) {
      if (end.err != errFrom) {
        out_.flush();
        err_.write(b.err.data() + errFrom,
                   static_cast<std::streamsize>(end.err - errFrom));
        err_.flush();
      }
      if (end.out != outFrom) {
        if (separated && written_) out_ << '\n';
        out_.write(b.out.data() + outFrom,
                   static_cast<std::streamsize>(end.out - outFrom));
        written_ = true;
      }
      anyFailed_ = anyFailed_ || end.failed;
      outFrom = end.out;
      errFrom = end.err;
    }
    noteWrite();
  }

  const recordSettings& settings_;
  std::ostream& out_;
  std::ostream& err_;
  const std::size_t window_;
  std::optional<taskGroup> group_;
  std::deque<std::shared_ptr<block>> inFlight_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool written_ = false;  // a record is on `out`
  bool anyFailed_ = false;
  bool writeFailed_ = false;
};

// Where --lines reads an input from: a descriptor, or a stream buffer that
// reads none (a string stream in a test).
class byteSource {
 public:
  static byteSource ofDescriptor(int fd) {
    byteSource s;
    s.fd_ = fd;
    return s;
  }
  // A descriptorInput's buffer is emptied first, then its descriptor read.
  static byteSource ofStream(std::istream& in) {
    byteSource s;
    s.buffer_ = in.rdbuf();
    if (const auto* d = dynamic_cast<const descriptorInput*>(s.buffer_)) {
      s.fd_ = d->fd();
    }
    return s;
  }

  // Whether bytes can be read at once, without waiting.
  bool waiting() {
    if (buffer_ != nullptr && buffer_->in_avail() > 0) return true;
    if (fd_ < 0) return true;  // a stream buffer never makes one wait
    pollfd p{fd_, POLLIN, 0};
    int got;
    do {
      got = ::poll(&p, 1, 0);
    } while (got < 0 && errno == EINTR);
    return got != 0;
  }

  // Reads up to `room` bytes into `to`, waiting for the first; 0 at the
  // end of the input, -1 after a read error with errno set.
  long read(char* to, std::size_t room) {
    if (buffer_ != nullptr) {
      const std::streamsize held = buffer_->in_avail();
      if (held > 0 || fd_ < 0) {
        const std::streamsize wanted = std::min<std::streamsize>(
            held > 0 ? held : static_cast<std::streamsize>(room),
            static_cast<std::streamsize>(room));
        try {
          return static_cast<long>(buffer_->sgetn(to, wanted));
        } catch (...) {
          errno = EIO;
          return -1;
        }
      }
    }
    for (;;) {
      const ssize_t got = ::read(fd_, to, room);
      if (got < 0 && errno == EINTR) continue;
      return static_cast<long>(got);
    }
  }

 private:
  int fd_ = -1;
  std::streambuf* buffer_ = nullptr;
};

// Whether `line` holds only white space: blank, tab, CR, VT, FF.
bool blankLine(std::string_view line) {
  return line.find_first_not_of(" \t\r\v\f") == std::string_view::npos;
}

// Reads `source` line by line, each line that holds more than white space
// a tree, into blocks for `batch`. Returns 0, or errno after a read error.
int readLines(byteSource& source, const inputName& name, batchRun& batch) {
  std::size_t capacity = firstChunk;
  std::shared_ptr<char> chunk(new char[capacity], std::default_delete<char[]>());
  std::size_t filled = 0;     // bytes read into chunk
  std::size_t lineStart = 0;  // where the line being read begins
  std::size_t lineNumber = 0;
  std::shared_ptr<block> open;

  auto submit = [&] {
    if (open && !open->trees.empty()) batch.add(std::move(open));
    open.reset();
  };
  auto addLine = [&](std::string_view line) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (blankLine(line)) return;
    if (open && (open->trees.size() >= blockTrees ||
                 open->textBytes >= blockText)) {
      submit();
    }
    if (!open) {
      open = std::make_shared<block>();
      open->name = &name;
      open->keep = chunk;
    }
    open->trees.push_back({line, lineNumber});
    open->textBytes += line.size();
  };

  for (;;) {
    if (filled == capacity) {
      // A new buffer, the line begun carried over: twice as large when
      // that line fills the whole of this one.
      submit();
      if (lineStart == 0) capacity *= 2;
      std::shared_ptr<char> next(new char[capacity],
                                 std::default_delete<char[]>());
      std::memcpy(next.get(), chunk.get() + lineStart, filled - lineStart);
      filled -= lineStart;
      lineStart = 0;
      chunk = std::move(next);
    }
    if (!source.waiting()) {
      // Nothing more to read yet: whoever writes the input may wait for
      // the answers to what it wrote.
      submit();
      batch.drain();
      if (batch.stopped()) return 0;
    }
    const long got = source.read(chunk.get() + filled, capacity - filled);
    if (got < 0) {
      const int error = errno;
      submit();
      return error;
    }
    if (got == 0) {
      if (lineStart != filled) {
        addLine({chunk.get() + lineStart, filled - lineStart});
      }
      submit();
      return 0;
    }
    const char* const base = chunk.get();
    std::size_t scan = filled;
    filled += static_cast<std::size_t>(got);
    while (const void* end =
               std::memchr(base + scan, '\n', filled - scan)) {
      const std::size_t at = static_cast<std::size_t>(
          static_cast<const char*>(end) - base);
      addLine({base + lineStart, at - lineStart});
      lineStart = at + 1;
      scan = lineStart;
    }
    submit();
    if (batch.stopped()) return 0;
  }
}

// Closes a descriptor on every way out.
struct closer {
  int fd;
  ~closer() {
    if (fd >= 0) ::close(fd);
  }
};

std::shared_ptr<block> failedInput(const inputName& name, std::string message,
                                   std::string jsonMessage) {
  auto b = std::make_shared<block>();
  b->name = &name;
  b->inputFailure = std::move(message);
  b->jsonMessage = std::move(jsonMessage);
  return b;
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
  settings.rules.root = line.root;
  settings.rules.pool = pool;
  settings.rules.charset =
      utf8Locale() ? excerptCharset::utf8 : excerptCharset::ascii;
  settings.severalInputs = line.operands.size() > 1;

  std::vector<inputName> names;
  names.reserve(line.operands.size());
  for (const std::string& operand : line.operands) {
    names.push_back({operand, operand == "-" && !dataFile ? "<stdin>" : operand});
  }

  batchRun batch(settings, pool, out, err);
  for (const inputName& name : names) {
    if (batch.stopped()) break;
    const bool standardInput = name.shown == "-" && !dataFile;
    // An input that cannot be read: -f says so as the run of one tree does.
    auto unreadable = [&](int error) {
      const std::string reason = std::strerror(error);
      batch.add(dataFile ? failedInput(name,
                                       "File not found, or could not be "
                                       "opened.\n",
                                       reason)
                : standardInput
                    ? failedInput(name, "tarvok: cannot read standard input\n",
                                  "cannot read standard input")
                    : failedInput(name,
                                  "tarvok: " + name.shown + ": " + reason +
                                      "\n",
                                  reason));
    };
    if (line.lines) {
      std::optional<byteSource> source;
      closer file{-1};
      if (standardInput) {
        source = byteSource::ofStream(in);
      } else {
        file.fd = ::open(name.shown.c_str(), O_RDONLY | O_CLOEXEC);
        if (file.fd < 0) {
          unreadable(errno);
          continue;
        }
        source = byteSource::ofDescriptor(file.fd);
      }
      if (const int error = readLines(*source, name, batch)) unreadable(error);
      continue;
    }
    // Without --lines: each operand read whole, as one tree.
    auto bytes = std::make_shared<fileBytes>();
    if (standardInput ? !readWholeInput(in, *bytes)
                      : !readTextFile(name.shown.c_str(), *bytes)) {
      unreadable(errno);
      continue;
    }
    const std::string_view text = bytes->text();
    if (treeStart(text, true) == std::string_view::npos) {
      batch.add(standardInput
                    ? failedInput(name,
                                  "tarvok: no tree given on standard input\n",
                                  "no tree given on standard input")
                    : failedInput(name, "tarvok: " + name.shown +
                                            " holds no tree\n",
                                  "holds no tree"));
      continue;
    }
    auto b = std::make_shared<block>();
    b->name = &name;
    b->trees.push_back({text, 0});
    b->textBytes = text.size();
    b->keep = std::move(bytes);
    batch.add(std::move(b));
  }
  batch.drain();
  return batch.anyFailed() ? 1 : 0;
}
