// The batch's pipeline: blockPipeline, declared in block_pipeline.h.
#include "run/block_pipeline.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <string_view>
#include <vector>
#include <utility>

#include "outputs/outputs.h"

namespace {

// How many blocks may be in flight for each thread that evaluates.
constexpr std::size_t blocksPerThread = 16;

// The most bytes of output a block is given room for ahead.
constexpr std::size_t reservedOutput = std::size_t{4} << 20;

// Gives the output of `b` room ahead for about what its trees write in the
// forms whose records are close to proportional to their text (a value, a
// JSON object: about three bytes for each byte of a small random tree),
// so that it is not copied again and again as it grows. Only a hint: when
// the memory is refused, the output grows as it goes.
void reserveOutput(const recordSettings& settings, block& b) {
  std::size_t bytes = 0;
  switch (settings.line->output) {
    case outputFormat::value:
      bytes = 16 * b.trees.size();
      break;
    case outputFormat::json:
      bytes = 4 * b.textBytes + 128 * b.trees.size();
      break;
    default:
      return;
  }
  try {
    b.output.out.reserve(std::min(bytes, reservedOutput));
  } catch (const std::bad_alloc&) {
  }
}

// Whether `line` holds only white space: blank, tab, CR, VT, FF.
bool blankLine(std::string_view line) {
  return line.find_first_not_of(" \t\r\v\f") == std::string_view::npos;
}

}  // namespace

std::size_t countLineEnds(std::string_view text) {
  const char* at = text.data();
  std::size_t left = text.size();
  std::size_t count = 0;
#if defined(__SSE2__)
  // Each byte of `counts` counts the line ends in its lane, up to 255
  // vectors before they are summed.
  const __m128i newline = _mm_set1_epi8('\n');
  while (left >= 16) {
    const std::size_t vectors = std::min<std::size_t>(left / 16, 255);
    __m128i counts = _mm_setzero_si128();
    for (std::size_t i = 0; i < vectors; ++i, at += 16) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(bytes, newline));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(
                 _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    left -= 16 * vectors;
  }
#endif
  return count + static_cast<std::size_t>(std::count(at, at + left, '\n'));
}

void splitLines(block& b) {
  b.trees.clear();
  b.textBytes = 0;
  std::string_view rest = b.lines;
  b.trees.reserve(countLineEnds(rest) + 1);
  std::size_t lineNumber = b.firstLine;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!blankLine(line)) {
      b.trees.push_back({line, lineNumber});
      b.textBytes += line.size();
    }
    ++lineNumber;
  }
}

namespace {

// Evaluates every tree of `b` into its output. Never throws: what leaves
// the work is kept in b.thrown for the writer.
void evaluateBlock(const recordSettings& settings, block& b) {
  try {
    recordWriter records(settings, *b.name, b.output);
    if (b.inputFailure) {
      records.inputFailure(*b.inputFailure, b.jsonMessage);
      return;
    }
    if (!b.lines.empty()) splitLines(b);
    b.output.ends.reserve(b.trees.size());
    reserveOutput(settings, b);
    for (const treeText& tree : b.trees) records.tree(tree);
  } catch (...) {
    b.thrown = std::current_exception();
  }
}

// Where a deferred record goes as it is made: `out`, after the empty line
// that separates it from the record before it, if it needs one.
class outputSink : public recordSink {
 public:
  outputSink(std::ostream& out, bool separate)
      : out_(out), separate_(separate) {}

  bool take(std::string_view bytes) override {
    if (bytes.empty()) return bool(out_);
    if (!started_ && separate_) out_ << '\n';
    started_ = true;
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    last_ = bytes.back();
    return bool(out_);
  }

  // Whether any of the record is on `out`, and the last byte written.
  bool started() const { return started_; }
  char last() const { return last_; }

 private:
  std::ostream& out_;
  const bool separate_;
  bool started_ = false;
  char last_ = '\n';
};

// Whether memory was refused in `b`: to one of its trees, or to its output.
bool memoryRefused(const block& b) {
  if (b.output.outOfMemory) return true;
  if (!b.thrown) return false;
  try {
    std::rethrow_exception(b.thrown);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

blockPipeline::blockPipeline(const recordSettings& settings,
                             workerPool* pool, std::ostream& out,
                             std::ostream& err)
    : settings_(settings),
      pool_(pool),
      out_(out),
      err_(err),
      // A pool without workers evaluates as none does: one block at a time.
      window_(pool != nullptr && pool->workers() != 0
                  ? blocksPerThread * (pool->workers() + 1)
                  : 1) {
  if (pool != nullptr && pool->workers() != 0) group_.emplace(*pool);
}

blockPipeline::~blockPipeline() {
  // Tasks whose block another thread took end at once; wait for them,
  // since they hold the state.
  if (group_) group_->wait();
}

void blockPipeline::add(std::shared_ptr<block> b) {
  evenShortOfMemory([&] { inFlight_.push_back(b); });
  if (group_ && !serial_) {
    try {
      group_->run([this, b] {
        // Once the run goes on alone, the calling thread takes the block.
        if (serial_.load() || b->claimed.exchange(true)) return;
        evaluateBlock(settings_, *b);
        finish(*b);
      });
    } catch (const std::bad_alloc&) {
      runAlone();  // `b` is evaluated on this thread, as it is written
    }
  }
  while (!inFlight_.empty() &&
         (inFlight_.size() >= window_ || inFlight_.front()->done.load())) {
    writeOldest();
  }
}

void blockPipeline::drain() {
  while (!inFlight_.empty()) writeOldest();
  if (!writeFailed_) {
    out_.flush();
    noteWrite();
  }
}

void blockPipeline::runAlone() {
  if (serial_) return;
  serial_ = true;
  if (group_) {
    // The tasks not begun return at once; those begun finish their blocks.
    try {
      group_->wait();
    } catch (...) {
      // The tasks keep what goes wrong in their blocks.
    }
  }
  // The workers' stacks are what a run with no pool does not have.
  if (pool_ != nullptr) pool_->retire();
  window_ = 1;
}

void blockPipeline::evaluateHere(block& b) {
  b.alone = serial_ || !group_;
  evaluateBlock(settings_, b);
}

void blockPipeline::finish(block& b) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    b.done.store(true, std::memory_order_release);
  }
  ready_.notify_all();
}

void blockPipeline::writeOldest() {
  const std::shared_ptr<block> b = std::move(inFlight_.front());
  inFlight_.pop_front();
  if (!b->claimed.exchange(true)) {
    evaluateHere(*b);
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
  if (!b->alone && memoryRefused(*b)) {
    // Refused while other blocks were evaluated: the tree's own failure
    // only if it fails again with the run on this thread alone.
    runAlone();
    b->output = records();
    b->thrown = nullptr;
    evaluateHere(*b);
  }
  if (b->thrown) std::rethrow_exception(b->thrown);
  if (!writeFailed_) write(*b);
}

void blockPipeline::noteWrite() {
  if (!out_) {
    err_ << "tarvok: cannot write to standard output\n";
    writeFailed_ = true;
  }
}

bool blockPipeline::separated() const {
  const outputFormat form = settings_.line->output;
  return form != outputFormat::value && form != outputFormat::json &&
         form != outputFormat::jsonTrace;
}

void blockPipeline::writeRecord(std::string_view message,
                                std::string_view record, bool failed) {
  if (!message.empty()) {
    out_.flush();
    err_.write(message.data(), static_cast<std::streamsize>(message.size()));
    err_.flush();
  }
  if (!record.empty()) {
    if (separated() && written_) out_ << '\n';
    out_.write(record.data(), static_cast<std::streamsize>(record.size()));
    written_ = true;
  }
  anyFailed_ = anyFailed_ || failed;
}

void blockPipeline::writeDeferred(const inputName& name,
                                  const treeText& tree) {
  // Once `out` has failed, nothing more of it is made; noteWrite says so.
  if (!out_) return;
  outputSink sink(out_, separated() && written_);
  records once;
  recordWriter(settings_, name, once, &sink).tree(tree);
  const recordEnd& end = once.ends.back();
  if (!sink.started()) {
    writeRecord(once.err, once.out, end.failed);
    return;
  }
  written_ = true;
  if (!out_) return;
  if (once.err.empty()) {
    out_.write(once.out.data(), static_cast<std::streamsize>(once.out.size()));
    return;
  }
  // It failed part-way, memory refused: the line begun ended, then its
  // message and the failure's record, as the next record.
  if (sink.last() != '\n') out_ << '\n';
  writeRecord(once.err, once.out, true);
}

void blockPipeline::write(const block& done) {
  const records& b = done.output;
  const bool separate = separated();
  std::size_t outFrom = 0;
  std::size_t errFrom = 0;
  // Consecutive records with no message and no empty line between them go
  // to `out` in one write: [runFrom, outFrom) of b.out.
  std::size_t runFrom = 0;
  auto writeRun = [&] {
    if (outFrom == runFrom) return;
    out_.write(b.out.data() + runFrom,
               static_cast<std::streamsize>(outFrom - runFrom));
    written_ = true;
  };
  for (std::size_t i = 0; i < b.ends.size(); ++i) {
    const recordEnd& end = b.ends[i];
    if (end.deferred) {
      // Its turn: every record before it is written.
      writeRun();
      writeDeferred(*done.name, done.trees[i]);
      runFrom = outFrom;
      continue;
    }
    if (separate || end.failed || end.err != errFrom) {
      writeRun();
      writeRecord({b.err.data() + errFrom, end.err - errFrom},
                  {b.out.data() + outFrom, end.out - outFrom}, end.failed);
      runFrom = end.out;
    }
    outFrom = end.out;
    errFrom = end.err;
  }
  writeRun();
  noteWrite();
}
