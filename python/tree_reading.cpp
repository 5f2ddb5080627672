// One tree text read and evaluated for the module: readOne, the evaluated
// tree and its figures, declared in binding.h.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "binding.h"

namespace {

// The most threads a run takes, as --jobs counts them: a larger N counts
// as this.
constexpr unsigned mostJobs = 1024;

// How many levels of nesting the calling thread's stack is trusted with:
// those that fit in 256 KiB at the rate largeStackBytes() allows a level.
// A deeper tree is read, searched and destroyed on a large stack.
std::size_t shallowLevels() {
  static const std::size_t levels =
      (std::size_t{256} << 10) * static_cast<std::size_t>(maxDepth) /
      largeStackBytes();
  return levels;
}

// A text longer than this is taken to be deep without looking: starting
// a thread costs little beside reading it.
constexpr std::size_t scannedBytes = std::size_t{64} << 10;

// Whether the tree of `text` may nest deeper than shallowLevels(): the
// most groups open at once, the root's counted, bounds its height.
bool mayBeDeep(std::string_view text) {
  const std::size_t shallow = shallowLevels();
  if (text.size() <= shallow) return false;
  if (text.size() > scannedBytes) return true;
  std::size_t open = 1;
  std::size_t most = 1;
  for (const char c : text) {
    if (c == '(') {
      most = std::max(most, ++open);
    } else if (c == ')' && open > 0) {
      --open;
    }
  }
  return most > shallow;
}

void runDeep(bool deep, const std::function<void()>& work) {
  if (deep) {
    runOnLargeStack(work);
  } else {
    work();
  }
}

}  // namespace

unsigned jobsOf(const treeOptions& options) {
  if (options.jobs != 0) return std::min(options.jobs, mostJobs);
  cpu_set_t cores;
  CPU_ZERO(&cores);
  unsigned available = 1;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
    available = std::max(1, CPU_COUNT(&cores));
  }
  return std::min(available, mostJobs);
}

evaluatedTree::~evaluatedTree() {
  // Destroying a tree recurses once a level.
  if (deep_) runOnLargeStack([this] { node gone = std::move(root_); });
}

namespace {

// The trees handed on by treeDeleter while a batch runs.
std::mutex graveyardMutex;
std::vector<evaluatedTree*> graveyard;
std::atomic<int> batchesRunning{0};

}  // namespace

void treeDeleter::operator()(evaluatedTree* tree) const noexcept {
  if (batchesRunning.load(std::memory_order_relaxed) > 0) {
    try {
      const std::lock_guard<std::mutex> lock(graveyardMutex);
      graveyard.push_back(tree);
      return;
    } catch (...) {
      // No room to hand it on: destroyed here instead.
    }
  }
  delete tree;
}

void batchStarted() { batchesRunning.fetch_add(1); }

void batchEnded() {
  if (batchesRunning.fetch_sub(1) == 1) freeTrees();
}

void freeTrees() {
  std::vector<evaluatedTree*> dead;
  {
    const std::lock_guard<std::mutex> lock(graveyardMutex);
    if (graveyard.empty()) return;
    // The graveyard keeps its room, which the calling thread allocated.
    dead.assign(graveyard.begin(), graveyard.end());
    graveyard.clear();
  }
  for (evaluatedTree* tree : dead) delete tree;
}

void evaluatedTree::onStack(const std::function<void()>& work) const {
  runDeep(deep_, work);
}

namespace {

// Keeps the pruned paths as the search meets them, and the leaves of each
// pruned subtree, in written order: a walk without recursion, whose stack
// holds the positions still to be seen.
struct prunedPaths {
  pathTracker tracker;
  std::vector<std::size_t>& kept;
  std::vector<int>& leaves;
  std::vector<node*> open;
  void enter(const searchStep& step) { tracker.at(step); }
  void skip(const searchStep& step) {
    tracker.at(step);
    const pathTracker::view path = tracker.path();
    kept.push_back(path.size());
    kept.insert(kept.end(), path.begin(), path.end());
    open.assign(1, step.position);
    while (!open.empty()) {
      node* n = open.back();
      open.pop_back();
      const std::size_t count = n->getChildCount();
      if (count == 0) leaves.push_back(n->getValue());
      for (std::size_t i = count; i-- > 0;) {
        open.push_back(n->getChildAt(static_cast<int>(i)));
      }
    }
  }
  void leave(const searchStep&, int) {}
};

}  // namespace

const evaluatedTree::analysis& evaluatedTree::figures() {
  std::call_once(counted_, [this] {
    prunedPaths paths{{}, figures_.pruned, figures_.prunedLeaves, {}};
    figures_.figures = analyzeTree(root_, paths, rulesOf(request_));
    figures_.line = lineOfPlay(root_);
  });
  return figures_;
}

std::string shownName(std::string_view name) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(name.size());
  for (const char byte : name) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += byte;
    }
  }
  return out;
}

readResult readOne(std::string_view text, const textPlacing& placing,
                   const treeOptions& options, workerPool* pool,
                   bool keepTree) {
  readingRules rules = options.reading;
  rules.leadingEmptyLines = true;
  // -f joins the data file's lines as they are: only a strict whole text
  // may open with empty lines ending in CR.
  rules.crLineEnds = placing.crLineEnds && rules.strict;
  rules.charset = excerptCharset::utf8;
  rules.firstLine = placing.lineNumber;
  rules.pool = pool;
  const std::string_view name = *placing.name;
  readResult result;
  const std::size_t start =
      treeStart(text, rules.leadingEmptyLines, rules.crLineEnds);
  if (start == std::string_view::npos) {
    treeFailure failure;
    failure.name = std::string(name);
    failure.problem = "holds no tree";
    failure.message = "tarvok: " + shownName(name) + " holds no tree";
    result.failure = std::make_unique<treeFailure>(std::move(failure));
    return result;
  }
  const bool deep = mayBeDeep(text);
  runDeep(deep, [&] {
    if (rules.strict) {
      if (const std::optional<strictProblemAt> problem =
              findStrictProblem(text, rules.leadingEmptyLines,
                                rules.crLineEnds)) {
        treeFailure failure;
        failure.name = std::string(name);
        failure.problem = problem->message;
        failure.message = *rejection(text, name, rules);
        const textPlace at =
            placeIn(text, problem->offset, rules.firstLine);
        failure.line = at.line;
        failure.column = at.column;
        if (problem->openAt) {
          failure.notes.push_back(diagnosticAt(
              text, name, *problem->openAt, "note", "to match this '('",
              true, rules.charset, rules.firstLine));
        }
        // What rejection adds to the message with its notes: the lenient
        // reading's value.
        const std::size_t own =
            strictMessage(text, name, *problem, rules.charset,
                          rules.firstLine)
                .size();
        if (failure.message.size() > own) {
          failure.notes.push_back(failure.message.substr(own));
        }
        result.failure = std::make_unique<treeFailure>(std::move(failure));
        return;
      }
    }
    try {
      std::optional<int> plain;
      if (!keepTree && rules.strict) {
        plain = plainValue(text.substr(start), rules.root);
      }
      if (plain) {
        result.value = *plain;
      } else {
        node root = evaluateText(text, rules);
        result.value = root.getValue();
        if (keepTree) {
          result.tree = treeHolder(new evaluatedTree(
              std::move(root), options.request, placing.name,
              placing.lineNumber, deep));
        }
      }
      if (!rules.strict) {
        if (std::optional<std::string> warning =
                leniencyWarning(text, name, rules, result.value)) {
          result.warnings.push_back(std::move(*warning));
        }
      }
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      // A leaf out of range, nesting too deep, a group too large: placed
      // at the tree's first line, as a batch places it.
      treeFailure failure;
      failure.name = std::string(name);
      failure.problem = e.what();
      failure.line = placeIn(text, start, rules.firstLine).line;
      failure.message = std::string(name) + ':' +
                        std::to_string(*failure.line) +
                        ": error: " + failure.problem;
      result.failure = std::make_unique<treeFailure>(std::move(failure));
    }
  });
  // Messages end in a line end on standard error, not in Python.
  if (result.failure) {
    auto trim = [](std::string& text) {
      while (!text.empty() && text.back() == '\n') text.pop_back();
    };
    trim(result.failure->message);
    for (std::string& note : result.failure->notes) trim(note);
  }
  for (std::string& warning : result.warnings) {
    while (!warning.empty() && warning.back() == '\n') warning.pop_back();
  }
  return result;
}
