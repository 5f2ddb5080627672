// The batch's pipeline: blocks of consecutive trees, evaluated on the
// threads of a pool and written in input order, each as soon as it and
// every block before it are done. Internal to the run layer (batch.cpp,
// line_reader.cpp).
#ifndef TARVOK_RUN_BLOCK_PIPELINE_H_
#define TARVOK_RUN_BLOCK_PIPELINE_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "run/batch_records.h"
#include "threads/threads.h"

// A block of --lines is the text of consecutive lines of one input, cut
// after the first line end past this many bytes, and split into its trees
// by the thread that evaluates it, so that the thread that reads the input
// only finds where blocks end and counts their lines. Large enough that a
// block of small trees costs the pool one task, and the threads do not
// spend their time waking each other (a small tree read in one pass takes a
// few hundred nanoseconds: at 256 trees a block, --jobs=8 ran 1.7 times as
// fast as --jobs=1 on a million of them, at 4,096 three times), small
// enough that a few blocks a thread keep every thread busy.
constexpr std::size_t blockText = std::size_t{256} << 10;

// Consecutive trees of one input, or the failure of the input itself, and
// once done, what they write.
struct block {
  const inputName* name = nullptr;
  std::shared_ptr<const void> keep;  // holds the bytes the texts point into
  std::vector<treeText> trees;
  std::size_t textBytes = 0;
  // With --lines, instead of trees until the block is evaluated: the text
  // of its lines, each ended by "\n" but perhaps the last, and the number
  // of the first. What splitLines() makes of them is `trees`.
  std::string_view lines;
  std::size_t firstLine = 0;
  // For an input that cannot be read or holds no tree, instead of trees:
  // the message, and the error's record.
  std::optional<std::string> inputFailure;
  std::string jsonMessage;  // the failure's "message" for --json

  records output;
  std::exception_ptr thrown;  // from outside any one tree: memory refused

  std::atomic<bool> claimed{false};  // some thread evaluates it
  std::atomic<bool> done{false};
  // Evaluated on the calling thread with no other block being evaluated:
  // a tree's memory refused is then its own, as with --jobs=1.
  bool alone = false;
};

// How many "\n" `text` holds; sixteen bytes at a time where there is SSE2.
std::size_t countLineEnds(std::string_view text);

// Makes the trees of b.lines, if any: each line that holds more than
// white space (blank, tab, CR, VT, FF), its "\r" before "\n" left out,
// numbered from b.firstLine among all the lines. Throws std::bad_alloc.
void splitLines(block& b);

// blockPipeline
//
// The blocks in flight, in input order, and the writing of each as soon as
// it and every block before it are done. The calling thread adds blocks
// and writes them; the pool's workers, if any, evaluate them, and the
// calling thread evaluates those no worker has taken whenever the one it
// waits for is not ready. At most blocksPerThread blocks a thread are in
// flight: add() waits for the oldest while the window is full. A record
// left out of its block for its size (recordEnd::deferred) is made again
// on the calling thread when its turn comes, and written to `out` as it is
// made. Each tree's message goes to `err` before its record goes to `out`,
// `out` flushed first; "tarvok: cannot write to standard output" goes to `err` once
// `out` fails, after which the run should stop reading (stopped()). The
// settings and streams must outlive the pipeline. `pool` may be null: the
// blocks are then evaluated on the calling thread.
//
// Short of memory, the pipeline gives back its parallel work rather than
// fail a tree: a block in which memory was refused, evaluated while other
// blocks were, is evaluated again on the calling thread once every block
// begun is done and the pool retired (workerPool::retire), and only that
// result is written; the rest of the run goes block by block on the
// calling thread, as with no pool. So what is written is what a run
// without a pool writes, however memory runs out.
class blockPipeline {
 public:
  blockPipeline(const recordSettings& settings, workerPool* pool,
                std::ostream& out, std::ostream& err);
  // Waits for the tasks that hold blocks, without writing them.
  ~blockPipeline();
  blockPipeline(const blockPipeline&) = delete;
  blockPipeline& operator=(const blockPipeline&) = delete;

  // Whether the run must stop reading: standard output cannot be written.
  bool stopped() const { return writeFailed_; }
  // Whether any tree failed, or standard output could not be written.
  bool anyFailed() const { return anyFailed_ || writeFailed_; }

  // Hands `b` on to be evaluated, then writes what is done; waits for the
  // oldest block while the window is full. Rethrows what a block's
  // evaluation threw outside any one tree (memory for its output refused).
  void add(std::shared_ptr<block> b);

  // Writes every block in flight, waiting for each, and flushes `out`.
  void drain();

  // Runs `make`, what the caller allocates for the batch (a buffer, a
  // block), and returns what it returns. When memory is refused and the
  // pipeline has parallel work or blocks in flight to give back, gives
  // them back (see above: every block in flight is written) and runs
  // `make` once more; otherwise, or if it fails again, std::bad_alloc
  // leaves.
  template <class Make>
  auto evenShortOfMemory(Make make) -> decltype(make()) {
    try {
      return make();
    } catch (const std::bad_alloc&) {
      if (inFlight_.empty() && (serial_ || !group_)) throw;
    }
    runAlone();
    while (!inFlight_.empty()) writeOldest();
    return make();
  }

 private:
  void runAlone();
  void evaluateHere(block& b);
  void finish(block& b);
  void writeOldest();
  void noteWrite();
  void write(const block& done);
  bool separated() const;  // records are parted by an empty line
  void writeRecord(std::string_view message, std::string_view record,
                   bool failed);
  void writeDeferred(const inputName& name, const treeText& tree);

  const recordSettings& settings_;
  workerPool* const pool_;
  std::ostream& out_;
  std::ostream& err_;
  std::size_t window_;
  std::optional<taskGroup> group_;
  // Memory was refused: no block goes to the pool any more.
  std::atomic<bool> serial_{false};
  std::deque<std::shared_ptr<block>> inFlight_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool written_ = false;  // a record is on `out`
  bool anyFailed_ = false;
  bool writeFailed_ = false;
};

#endif  // TARVOK_RUN_BLOCK_PIPELINE_H_
