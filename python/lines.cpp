// read_lines: one tree a line, evaluated on a pool in blocks of consecutive
// lines and yielded in input order, as the program's --lines batch does.
// The calling thread reads the input (which is Python's, so it holds the
// GIL for that) and makes the Python objects; the pool's workers read and
// evaluate the trees, and so does the calling thread, with the GIL
// released, whenever the block it waits for is not ready.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "binding.h"

namespace py = pybind11;

namespace {

// A block is at most this many trees, or this many bytes of text once past
// its first tree, as in the program's batch; at most blocksPerThread
// blocks a thread are in flight, a quarter of the program's count, since
// their results wait for Python, and four keep every worker busy.
constexpr std::size_t blockTrees = 4096;
constexpr std::size_t blockText = std::size_t{256} << 10;
constexpr std::size_t blocksPerThread = 4;

// A tree whose line is this long or shorter is not kept by the worker that
// reads it: its Tree keeps the line, and reads it again only if asked for
// more than its value (see binding.h).
constexpr std::size_t lazyTextBytes = 4096;

// How much of a file read_lines asks for at a time.
constexpr long chunkBytes = 1 << 20;

struct lineText {
  std::size_t offset;
  std::size_t size;
  std::size_t lineNumber;
};

// Consecutive trees of the input, and once done, their results.
struct batchBlock {
  std::string bytes;  // the lines, one after another
  std::vector<lineText> lines;
  std::vector<readResult> results;
  std::exception_ptr thrown;  // memory refused
  std::atomic<bool> claimed{false};
  std::atomic<bool> done{false};
  // Its task on the pool has run, and touches it no more: the calling
  // thread, which allocated its room, may free it.
  std::atomic<bool> released{false};
};

// What every block's task needs: the same for the whole batch.
struct batchSettings {
  treeOptions options;
  std::shared_ptr<const std::string> name;
  workerPool* pool = nullptr;
  std::mutex mutex;
  std::condition_variable ready;
  // The block the calling thread sleeps on, under `mutex`: only its end
  // wakes it, not every block's.
  const batchBlock* awaited = nullptr;
};

// Reads and evaluates every tree of `b`. Never throws.
void evaluateBlock(batchSettings& s, batchBlock& b) {
  try {
    freeTrees();
    b.results.reserve(b.lines.size());
    // One placing a block: the name's count is shared by every thread.
    textPlacing placing;
    placing.name = s.name;
    placing.crLineEnds = false;
    for (const lineText& line : b.lines) {
      placing.lineNumber = line.lineNumber;
      b.results.push_back(readOne({b.bytes.data() + line.offset, line.size},
                                  placing, s.options, s.pool,
                                  line.size > lazyTextBytes));
    }
  } catch (...) {
    b.results.clear();
    b.thrown = std::current_exception();
  }
}

void finish(batchSettings& s, batchBlock& b) {
  bool awaited = false;
  {
    const std::lock_guard<std::mutex> lock(s.mutex);
    b.done.store(true, std::memory_order_release);
    awaited = s.awaited == &b;
  }
  if (awaited) s.ready.notify_one();
}

// Whether `line` holds only white space: blank, tab, CR, VT, FF.
bool blankLine(std::string_view line) {
  return line.find_first_not_of(" \t\r\v\f") == std::string_view::npos;
}

class lineBatch {
 public:
  lineBatch(py::object source, const treeOptions& options, std::string name)
      : settings_(std::make_shared<batchSettings>()) {
    batchStarted();
    settings_->options = options;
    settings_->name = std::make_shared<const std::string>(std::move(name));
    placing_.name = settings_->name;
    placing_.crLineEnds = false;
    const unsigned jobs = jobsOf(options);
    if (jobs > 1) {
      pool_.emplace(jobs - 1);
      if (pool_->workers() != 0) {
        group_.emplace(*pool_);
        settings_->pool = &*pool_;
      }
    }
    window_ = blocksPerThread * jobs;
    if (PyUnicode_Check(source.ptr()) || PyBytes_Check(source.ptr()) ||
        PyByteArray_Check(source.ptr())) {
      // One whole text: its lines.
      py::list one;
      one.append(source);
      items_ = py::iter(one);
    } else if (py::hasattr(source, "read")) {
      read_ = source.attr("read");
    } else {
      items_ = py::iter(source);
    }
  }

  ~lineBatch() {
    // The blocks no thread has taken are not wanted any more.
    for (const auto& b : inFlight_) b->claimed.store(true);
    py::gil_scoped_release released;
    if (group_) group_->wait();
    current_.reset();
    inFlight_.clear();
    retired_.clear();
    batchEnded();
  }

  py::object next() {
    for (;;) {
      if (current_ && taken_ < current_->results.size()) {
        return py::reinterpret_steal<py::object>(made(*current_, taken_++));
      }
      retire(std::move(current_));
      current_.reset();
      fill();
      if (inFlight_.empty()) {
        if (failure_) {
          py::error_already_set failure = std::move(*failure_);
          failure_.reset();
          throw failure;
        }
        throw py::stop_iteration();
      }
      std::shared_ptr<batchBlock> b = std::move(inFlight_.front());
      inFlight_.pop_front();
      {
        py::gil_scoped_release released;
        awaitBlock(*b);
      }
      if (b->thrown) std::rethrow_exception(b->thrown);
      current_ = std::move(b);
      taken_ = 0;
    }
  }

  // The results of the next block, all at once, after those next() has
  // left of the current one; empty at the end of the input. One call a
  // block, so that a loop over a batch pays Python's call for each block
  // rather than for each tree.
  py::list nextBlock() {
    py::list out;
    if (current_) {
      while (taken_ < current_->results.size()) {
        out.append(py::reinterpret_steal<py::object>(made(*current_, taken_++)));
      }
      retire(std::move(current_));
      current_.reset();
      if (out.size() != 0) return out;
    }
    fill();
    if (inFlight_.empty()) {
      if (failure_) {
        py::error_already_set failure = std::move(*failure_);
        failure_.reset();
        throw failure;
      }
      return out;
    }
    std::shared_ptr<batchBlock> b = std::move(inFlight_.front());
    inFlight_.pop_front();
    {
      py::gil_scoped_release released;
      awaitBlock(*b);
    }
    if (b->thrown) std::rethrow_exception(b->thrown);
    const std::size_t count = b->results.size();
    out = py::list(count);
    for (std::size_t i = 0; i < count; ++i) {
      PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), made(*b, i));
    }
    retire(std::move(b));
    return out;
  }

 private:
  // The Tree or TreeError of result `i` of `b`, a new reference.
  PyObject* made(batchBlock& b, std::size_t i) {
    readResult& result = b.results[i];
    if (result.failure) return treeErrorOf(*result.failure).release().ptr();
    const lineText& line = b.lines[i];
    placing_.lineNumber = line.lineNumber;
    PyObject* tree = newTree(std::move(result),
                             {b.bytes.data() + line.offset, line.size},
                             placing_, settings_->options);
    if (tree == nullptr) throw py::error_already_set();
    return tree;
  }

  // Reads input until the window is full or the input has ended.
  void fill() {
    while (!ended_ && inFlight_.size() < window_) {
      try {
        if (read_) {
          readChunk();
        } else {
          readItem();
        }
      } catch (py::error_already_set& e) {
        // The lines read before it are yielded first.
        failure_.emplace(std::move(e));
        ended_ = true;
      } catch (py::builtin_exception& e) {
        e.set_error();
        failure_.emplace();
        ended_ = true;
      }
      if (ended_) {
        if (read_ && !pending_.empty()) {
          addLine(pending_);
          pending_.clear();
        }
        submit();
      }
    }
  }

  void readItem() {
    PyObject* item = PyIter_Next(items_.ptr());
    if (item == nullptr) {
      if (PyErr_Occurred()) throw py::error_already_set();
      ended_ = true;
      return;
    }
    py::object owned = py::reinterpret_steal<py::object>(item);
    py::object keep;
    std::string_view text = bytesOf(owned, keep);
    // Each "\n" ends a line, and so does the item's end, unless a "\n"
    // ended it.
    for (;;) {
      const std::size_t end = text.find('\n');
      if (end == std::string_view::npos) {
        addLine(text);
        return;
      }
      addLine(text.substr(0, end));
      text.remove_prefix(end + 1);
      if (text.empty()) return;
    }
  }

  void readChunk() {
    py::object chunk = read_(chunkBytes);
    py::object keep;
    std::string_view text = bytesOf(chunk, keep);
    if (text.empty()) {
      ended_ = true;
      return;
    }
    for (;;) {
      const std::size_t end = text.find('\n');
      if (end == std::string_view::npos) {
        pending_.append(text);
        return;
      }
      if (pending_.empty()) {
        addLine(text.substr(0, end));
      } else {
        pending_.append(text.substr(0, end));
        addLine(pending_);
        pending_.clear();
      }
      text.remove_prefix(end + 1);
    }
  }

  void addLine(std::string_view line) {
    ++lineNumber_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (blankLine(line)) return;
    if (open_ && (open_->lines.size() >= blockTrees ||
                  open_->bytes.size() >= blockText)) {
      submit();
    }
    if (!open_) {
      open_ = std::make_shared<batchBlock>();
      open_->lines.reserve(blockTrees);
      open_->bytes.reserve(std::min(blockText, blockTrees * 256) + line.size());
    }
    open_->lines.push_back({open_->bytes.size(), line.size(), lineNumber_});
    open_->bytes.append(line);
  }

  // Hands the open block to the pool.
  void submit() {
    if (!open_) return;
    std::shared_ptr<batchBlock> b = std::move(open_);
    open_.reset();
    inFlight_.push_back(b);
    if (!group_) {
      b->released.store(true);
      return;
    }
    // The task holds no share of the block: the calling thread frees every
    // block (retire), so that the room it allocated is not freed on a
    // worker while it allocates more.
    group_->run([s = settings_.get(), block = b.get()] {
      if (!block->claimed.exchange(true)) {
        evaluateBlock(*s, *block);
        finish(*s, *block);
      }
      block->released.store(true, std::memory_order_release);
    });
  }

  // Keeps `b`, whose results are taken, until its task has run; frees the
  // blocks whose tasks have.
  void retire(std::shared_ptr<batchBlock> b) {
    if (b) retired_.push_back(std::move(b));
    while (!retired_.empty() &&
           retired_.front()->released.load(std::memory_order_acquire)) {
      retired_.pop_front();
    }
  }

  // Waits until `b` is done, evaluating it, or blocks no thread has taken,
  // meanwhile.
  void awaitBlock(batchBlock& b) {
    batchSettings& s = *settings_;
    if (!b.claimed.exchange(true)) {
      evaluateBlock(s, b);
      return;
    }
    while (!b.done.load(std::memory_order_acquire)) {
      const auto untaken = std::find_if(
          inFlight_.begin(), inFlight_.end(), [](const auto& other) {
            return !other->claimed.load() && !other->claimed.exchange(true);
          });
      if (untaken != inFlight_.end()) {
        evaluateBlock(s, **untaken);
        finish(s, **untaken);
        continue;
      }
      std::unique_lock<std::mutex> lock(s.mutex);
      s.awaited = &b;
      s.ready.wait(lock,
                   [&] { return b.done.load(std::memory_order_acquire); });
      s.awaited = nullptr;
    }
  }

  std::shared_ptr<batchSettings> settings_;
  textPlacing placing_;  // of the result made last
  std::optional<workerPool> pool_;
  std::optional<taskGroup> group_;  // after pool_: ends first
  std::size_t window_ = blocksPerThread;
  std::deque<std::shared_ptr<batchBlock>> inFlight_;
  std::shared_ptr<batchBlock> open_;
  std::shared_ptr<batchBlock> current_;
  std::deque<std::shared_ptr<batchBlock>> retired_;  // tasks yet to run
  std::size_t taken_ = 0;
  // The input: an iterator of items, or a file's read method.
  py::object items_;
  py::object read_;
  std::string pending_;  // a line begun in one chunk, not yet ended
  std::size_t lineNumber_ = 0;
  bool ended_ = false;
  std::optional<py::error_already_set> failure_;
};

}  // namespace

void defineLineBatch(py::module_& module) {
  py::class_<lineBatch>(module, "_LineBatch",
                        "The iterator read_lines returns.")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &lineBatch::next)
      .def("_next_block", &lineBatch::nextBlock);
}

py::object startLineBatch(py::object lines, const treeOptions& options,
                          py::object name) {
  std::string shown = "<string>";
  py::object given = name;
  if (!given && !PyUnicode_Check(lines.ptr()) && py::hasattr(lines, "name")) {
    py::object fileName = lines.attr("name");
    if (PyUnicode_Check(fileName.ptr()) || PyBytes_Check(fileName.ptr())) {
      given = fileName;
    }
  }
  if (given && !given.is_none()) {
    py::object keep;
    shown = shownName(bytesOf(given, keep));
  }
  return py::cast(
      std::make_unique<lineBatch>(std::move(lines), options, shown));
}
