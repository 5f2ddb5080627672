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

#include "outputs/outputs.h"
#include "reading/reading.h"
#include "search/search.h"
#include "threads/threads.h"
#include "tree/tree.h"

// How a tree is read and searched: the keywords of read, read_file and
// read_lines, each standing for the long option of the same name
// (module.cpp's readingKeywords sets them), held in the program's own
// descriptions: `reading`, how the text is read (strict, root; readOne
// sets the rest for each text), and `request`, what every figure and
// output of the tree is asked with (root, cut; each output sets its form
// and labels). `jobs` is 0 for every core.
struct treeOptions {
  unsigned jobs = 0;
  bool guessGiven = false;  // guess=, which goes with algorithm='mtdf'
  bool seedGiven = false;   // seed=, which goes with order='shuffle'
  readingRules reading = strictReading();
  outputRequest request;

 private:
  static readingRules strictReading() {
    readingRules rules;
    rules.strict = true;
    return rules;
  }
};

// The rules of every search of a tree asked for with `request`.
inline searchRules rulesOf(const outputRequest& request) {
  searchRules rules{request.root, request.cut};
  rules.order = request.order;
  rules.seed = request.seed;
  return rules;
}

// What the algorithm and order of `request` are asked to do, as the
// program's writeResult asks it of --json and --explain.
inline algorithmRules algorithmRulesOf(const outputRequest& request) {
  return algorithmRules{rulesOf(request), request.algorithm, request.guess};
}

// The threads a run with `options` evaluates on: --jobs's N, or every core
// available, at most mostJobs (1024), as the program counts them.
unsigned jobsOf(const treeOptions& options);

// One tree read and evaluated, with what its outputs have asked so far.
// Destroying it destroys the tree, on a large stack when it is deep.
class evaluatedTree {
 public:
  evaluatedTree(node root, const outputRequest& request,
                std::shared_ptr<const std::string> name,
                std::size_t lineNumber, bool deep)
      : root_(std::move(root)),
        request_(request),
        name_(std::move(name)),
        lineNumber_(lineNumber),
        deep_(deep) {}
  ~evaluatedTree();
  evaluatedTree(const evaluatedTree&) = delete;
  evaluatedTree& operator=(const evaluatedTree&) = delete;

  node& root() { return root_; }
  player mover() const { return request_.root; }
  // What every output of the tree starts from: the root and the search's
  // rules it was read with.
  const outputRequest& request() const { return request_; }
  const std::string& name() const { return *name_; }
  std::size_t lineNumber() const { return lineNumber_; }

  // Runs `work`, which reads the tree, on a stack deep enough for it.
  void onStack(const std::function<void()>& work) const;

  // The figures of --json, counted once by one search under request()'s
  // rules, on first use.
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
  outputRequest request_;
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

// The result of reading one text: the tree, or why there is none. A
// reading that was not asked to keep its tree leaves `tree` null and
// gives its value alone.
struct readResult {
  treeHolder tree;
  std::unique_ptr<treeFailure> failure;  // small, as most results have none
  int value = 0;  // the root's, when there is no failure
  // What reading leniently would warn of (leniencyWarning), when the
  // reading was lenient: none, or one message with its notes.
  std::vector<std::string> warnings;
};

// readOne()
//
// Reads `text` as the program reads a FILE (strictly) or -f (with
// options.strict false): the strict check first, with the message and
// notes of reading.h's rejection; then the lenient reading, evaluated with
// options.root at the root, on `pool` where it is large. A leaf out of
// range, nesting too deep or a group too large fail as in a batch,
// "NAME:LINE: error: MESSAGE", at the tree's first line. Read leniently,
// the result carries what the program's -f would warn of. With keepTree
// false the tree is not kept (nor, for a small plain text, even built):
// the result has its value alone. Runs on a large stack where the text
// may nest deeper than the caller's stack holds. Throws std::bad_alloc
// when memory runs out; needs no Python and no GIL.
readResult readOne(std::string_view text, const textPlacing& placing,
                   const treeOptions& options, workerPool* pool,
                   bool keepTree = true);

// The name as messages show it: control bytes as \xHH, as the program
// shows a file's name.
std::string shownName(std::string_view name);

// The bytes of a text given as str, bytes or any bytes-like object: a str
// as UTF-8 (with surrogateescape, so that bytes decoded that way come back
// as they were). `keep` holds what the view points into. Raises TypeError
// for anything else.
std::string_view bytesOf(pybind11::handle text, pybind11::object& keep);

// ---------------------------------------------------------------------------
// The Python type Tree (tree_type.cpp): a plain object of Python's C API,
// since pybind11's instances cost a batch of small trees more on the
// calling thread than reading them costs the workers. A Tree holds its
// evaluated tree, or, when made from a small text of read_lines, that text
// and its value: the tree is read again from it the first time anything
// but the value, the name, the line number or the root is asked for, the
// same tree, with the GIL held. The module's other members are pybind11's,
// and take a Tree as `evaluatedTree&` through the caster below.

// What a Tree knows without its evaluated tree.
struct treeState {
  treeHolder tree;  // null until needed, for a Tree made from its text
  std::shared_ptr<const std::string> name;
  treeOptions options;
  std::size_t lineNumber = 1;
  int value = 0;
  std::vector<std::string> warnings;
};

// Makes the type, with `doc`, and adds it to `module` as Tree.
void defineTreeType(pybind11::module_& module, const char* doc);

// A new Tree for a successful `result` (no failure), as a new reference;
// null with Python's error set when memory runs out. Without result.tree,
// the Tree keeps a copy of `text` and reads it again when its tree is
// needed; `placing` and `options` are those `result` was read with.
PyObject* newTree(readResult&& result, std::string_view text,
                  const textPlacing& placing, const treeOptions& options);

// Whether `object` is a Tree.
bool isTree(PyObject* object);

// The state of the Tree `tree`. REQUIRES: isTree(tree).
treeState& stateOf(PyObject* tree);

// The evaluated tree of the Tree `tree`, read again from its text the
// first time where it was not kept. Throws std::bad_alloc when memory runs
// out. REQUIRES: isTree(tree).
evaluatedTree& evaluatedOf(PyObject* tree);

namespace pybind11::detail {
// A Tree argument, as the `self` of the methods module.cpp attaches.
template <>
struct type_caster<evaluatedTree> {
  static constexpr auto name = const_name("tarvok.Tree");
  template <typename T>
  using cast_op_type = evaluatedTree&;
  bool load(handle source, bool) {
    if (!isTree(source.ptr())) return false;
    tree_ = &evaluatedOf(source.ptr());
    return true;
  }
  operator evaluatedTree&() { return *tree_; }

 private:
  evaluatedTree* tree_ = nullptr;
};
}  // namespace pybind11::detail

// The TreeError for `failure`, made and not raised.
pybind11::object treeErrorOf(const treeFailure& failure);

// The Python side of read_lines (lines.cpp): a class `_LineBatch` in
// `module`, an iterator over the results, and the function that starts one.
void defineLineBatch(pybind11::module_& module);

// Starts read_lines over `lines` (see module.cpp's docstring).
pybind11::object startLineBatch(pybind11::object lines,
                                const treeOptions& options,
                                pybind11::object name);

#endif  // TARVOK_PYTHON_BINDING_H_
