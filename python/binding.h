// What the module's two halves share: one tree text read and evaluated as
// the program reads it (readOne), the evaluated tree the Python object
// holds, the failure a TreeError is made from, and the options that every
// reading takes. The module (module.cpp) makes the Python objects; the
// batch of read_lines (lines.cpp) reads many texts on a pool with it. Only
// the layers' public headers are used.
#ifndef TARVOK_PYTHON_BINDING_H_
#define TARVOK_PYTHON_BINDING_H_

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reading/reading.h"
#include "search/search.h"
#include "threads/threads.h"
#include "tree/tree.h"

// How a tree is read and searched: the keywords of read, read_file and
// read_lines, each standing for the long option of the same name
// (module.cpp's readingKeywords sets them). `jobs` is 0 for every core.
struct treeOptions {
  bool strict = true;
  player root = player::max;
  unsigned jobs = 0;
};

// The threads a run with `options` evaluates on: --jobs's N, or every core
// available, at most mostJobs (1024), as the program counts them.
unsigned jobsOf(const treeOptions& options);

// One tree read and evaluated, with what its outputs have asked so far.
// Destroying it destroys the tree, on a large stack when it is deep.
class evaluatedTree {
 public:
  evaluatedTree(node root, player mover, std::shared_ptr<const std::string> name,
                std::size_t lineNumber, bool deep)
      : root_(std::move(root)),
        mover_(mover),
        name_(std::move(name)),
        lineNumber_(lineNumber),
        deep_(deep) {}
  ~evaluatedTree();
  evaluatedTree(const evaluatedTree&) = delete;
  evaluatedTree& operator=(const evaluatedTree&) = delete;

  node& root() { return root_; }
  player mover() const { return mover_; }
  const std::string& name() const { return *name_; }
  std::size_t lineNumber() const { return lineNumber_; }

  // Runs `work`, which reads the tree, on a stack deep enough for it.
  void onStack(const std::function<void()>& work) const;

  // The figures of --json, counted once by one search, on first use.
  // Thread-safe.
  struct analysis {
    treeAnalysis figures;
    std::vector<lineStep> line;
    // The pruned paths, each its length followed by its moves.
    std::vector<std::size_t> pruned;
    // The values of the positions without children inside the pruned
    // subtrees, in written order.
    std::vector<int> prunedLeaves;
  };
  const analysis& figures();

 private:
  node root_;
  player mover_;
  std::shared_ptr<const std::string> name_;  // shared by a batch's trees
  std::size_t lineNumber_;
  bool deep_;
  std::once_flag counted_;
  analysis figures_;
};

// How a Tree's evaluated tree is destroyed when Python lets go of it:
// at once, except while a read_lines batch runs, when it is handed to the
// batch's workers to destroy (freeTrees), so that the calling thread,
// which makes every Tree of the batch, does not also take every tree
// apart, in memory that the workers' threads allocated.
struct treeDeleter {
  void operator()(evaluatedTree* tree) const noexcept;
};
using treeHolder = std::unique_ptr<evaluatedTree, treeDeleter>;

// Batches in progress: while any is, treeDeleter hands trees on.
void batchStarted();
// The last batch to end destroys what is still handed on.
void batchEnded();
// Destroys the trees handed on so far; for a batch's workers.
void freeTrees();

// What a TreeError carries: the program's whole diagnostic, the problem
// alone, where it is, and the notes that follow it.
struct treeFailure {
  std::string message;  // every line, as standard error would get them
  std::string problem;  // "expected ',' or ')' after the leaf 2, found '4'"
  std::string name;
  std::optional<std::size_t> line;
  std::optional<std::size_t> column;
  std::vector<std::string> notes;  // each a diagnostic of its own
};

// Thrown by the module's functions for a text that is rejected; the module
// makes a TreeError of it.
struct treeRejected {
  treeFailure failure;
};

// How one text stands in its input.
struct textPlacing {
  std::shared_ptr<const std::string> name;  // as messages show it
  std::size_t lineNumber = 1;
  // A whole text (read, read_file) read strictly may open with empty
  // lines that end in CR too; a line of read_lines has had its own line
  // end taken off.
  bool crLineEnds = true;
};

// The result of reading one text: the tree, or why there is none.
struct readResult {
  treeHolder tree;
  std::optional<treeFailure> failure;
};

// readOne()
//
// Reads `text` as the program reads a FILE (strictly) or -f (with
// options.strict false): the strict check first, with the message and
// notes of reading.h's rejection; then the lenient reading, evaluated with
// options.root at the root, on `pool` where it is large. A leaf out of
// range, nesting too deep or a group too large fail as in a batch,
// "NAME:LINE: error: MESSAGE", at the tree's first line. Runs on a large
// stack where the text may nest deeper than the caller's stack holds.
// Throws std::bad_alloc when memory runs out; needs no Python and no GIL.
readResult readOne(std::string_view text, const textPlacing& placing,
                   const treeOptions& options, workerPool* pool);

// The name as messages show it: control bytes as \xHH, as the program
// shows a file's name.
std::string shownName(std::string_view name);

// The bytes of a text given as str, bytes or any bytes-like object: a str
// as UTF-8 (with surrogateescape, so that bytes decoded that way come back
// as they were). `keep` holds what the view points into. Raises TypeError
// for anything else.
std::string_view bytesOf(pybind11::handle text, pybind11::object& keep);

// The Python side of read_lines (lines.cpp): a class `_LineBatch` in
// `module`, an iterator over the results, and the function that starts one.
// `makeResult` turns a readResult into the Python object to yield.
void defineLineBatch(
    pybind11::module_& module,
    std::function<pybind11::object(readResult&&)> makeResult);

// Starts read_lines over `lines` (see module.cpp's docstring).
pybind11::object startLineBatch(pybind11::object lines,
                                const treeOptions& options,
                                pybind11::object name);

#endif  // TARVOK_PYTHON_BINDING_H_
