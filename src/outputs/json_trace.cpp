/*
 * Turns the callbacks of a running search into JSON lines, each written as its event arrives. For
 * alpha-beta, searchTree calls the tracer directly; another algorithm runs under runAlgorithm and
 * reaches the same tracer through a forwarding observer. Entering a position records its path and
 * number by level, and its later cut and leave read them back, so they rely on that enter having
 * come first. Text of bounded length goes through reserve and commit, while record keys and paths,
 * whose length has no fixed bound here, are streamed with <<.
 */
#include "outputs/json_trace.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "outputs/block_writer.h"
#include "outputs/names.h"
#include "outputs/observed_by.h"
#include "outputs/search_path.h"
#include "search/search.h"

namespace {

// A searchTree visitor that follows the window and writes each event as a
// line.
class jsonTracer {
 public:
  static constexpr bool followsWindow = true;

  // A negative depth becomes the largest int, so the one test `step.depth > limit_` covers the
  // unlimited case too.
  jsonTracer(blockWriter& out, int depth, std::string_view recordKeys,
             breadthFirstNumbers* names)
      : out_(out),
        limit_(depth < 0 ? std::numeric_limits<int>::max() : depth),
        keys_(recordKeys),
        names_(names) {}

  // A pass of MTD: an event of its own.
  void pass(std::uint64_t number, searchWindow window) {
    // A pass belongs to no position, so it has no path, no name and no depth test.
    open("{\"event\": \"pass\", \"number\": ");
    char* at = out_.reserve(lineRoom);
    at = putDecimal(at, number);
    at = putText(at, ", \"alpha\": ");
    at = putDecimal(at, window.alpha);
    at = putText(at, ", \"beta\": ");
    at = putDecimal(at, window.beta);
    out_.commit(putText(at, "}\n"));
  }

  void enter(const searchStep& step, searchPlayer player, searchWindow window,
             bool research = false) {
    // Kept by level because cut and leave come after children have been entered: those write only
    // deeper entries, so this position's number is still there.
    if (names_ != nullptr) {
      const auto level = static_cast<std::size_t>(step.depth);
      if (level >= name_.size()) name_.resize(2 * level + 2);
      name_[level] = names_->take(*step.position, step.depth);
    }
    if (step.depth > limit_) return;
    // Past the depth test, every ancestor is within the limit as well and has already extended the
    // path, so no level of it is missing.
    path_.extend(step);
    open("{\"event\": \"enter\", \"path\": [");
    out_ << path_.at(step.depth);
    char* at = out_.reserve(lineRoom);
    at = putText(at, player == searchPlayer::max   ? "], \"player\": \"max\""
                     : player == searchPlayer::min ? "], \"player\": \"min\""
                                                   : "], \"player\": \"leaf\"");
    if (research) at = putText(at, ", \"research\": true");
    out_.commit(windowEnd(at, window, step.depth));
  }

  void cut(const searchStep& step, const searchCut& cut) {
    if (step.depth > limit_) return;
    const std::string_view own = path_.at(step.depth);
    open("{\"event\": \"cut\", \"path\": [");
    out_ << own;
    char* at = out_.reserve(lineRoom);
    at = putText(at, "], \"value\": ");
    at = putDecimal(at, cut.value);
    at = putText(at, ", \"alpha\": ");
    at = putDecimal(at, cut.window.alpha);
    at = putText(at, ", \"beta\": ");
    at = putDecimal(at, cut.window.beta);
    out_.commit(putText(at, ", \"skipped\": ["));
    bool first = true;
    // Each skipped child is its parent's path plus its move: under [2], moves 2 and 3 give [2, 2],
    // [2, 3]. The root's path is empty, so there the ", " is left out. Room is reserved anew for
    // each child, since their number has no fixed bound.
    forEachSkipped(cut, step.children, [&](std::size_t move) {
      out_ << (first ? "[" : ", [") << own;
      first = false;
      char* end = out_.reserve(lineRoom);
      if (!own.empty()) end = putText(end, ", ");
      end = putDecimal(end, std::uint64_t{move});
      out_.commit(putText(end, "]"));
    });
    out_ << "]";
    out_.commit(nameEnd(out_.reserve(lineRoom), step.depth));
  }

  // Keeps later names right when numbers are counted in text order. In
  // "((3,12,8),(2,4,6),(14,5,2))" the skipped 4 and 6 use up numbers 8 and 9, so the leaf 14 gets
  // 10, "K"; uncounted, it would get 8, "I".
  void skip(const searchStep& step) {
    if (names_ != nullptr) names_->pass(*step.position, step.depth);
  }

  void leave(const searchStep& step, const searchOutcome& outcome) {
    if (step.depth > limit_) return;
    open("{\"event\": \"leave\", \"path\": [");
    out_ << path_.at(step.depth);
    char* at = out_.reserve(lineRoom);
    at = putText(at, "], \"value\": ");
    at = putDecimal(at, outcome.value);
    at = putText(
        at, outcome.bound == searchBound::exact   ? ", \"bound\": \"exact\""
            : outcome.bound == searchBound::lower ? ", \"bound\": \"lower\""
                                                  : ", \"bound\": \"upper\"");
    out_.commit(windowEnd(at, outcome.window, step.depth));
  }

 private:
  // Enough for the fixed text of a line after its path, with its numbers
  // and what putDecimal writes past them.
  static constexpr std::size_t lineRoom = 128;

  // Starts an event's line: `opening`, which begins with its "{", with the
  // record's keys after the "{" where there are any.
  void open(std::string_view opening) {
    // The keys end in ", ", so they join straight onto the opening once its own "{" is dropped by
    // substr(1).
    if (keys_.empty()) {
      out_ << opening;
      return;
    }
    out_ << '{' << keys_ << opening.substr(1);
  }

  char* windowEnd(char* at, searchWindow window, int depth) const {
    at = putText(at, ", \"alpha\": ");
    at = putDecimal(at, window.alpha);
    at = putText(at, ", \"beta\": ");
    at = putDecimal(at, window.beta);
    return nameEnd(at, depth);
  }

  // Ends an event: its position's name, with names, then "}".
  char* nameEnd(char* at, int depth) const {
    // putName writes only the letters A to Z, so the name needs no JSON escaping.
    if (names_ != nullptr) {
      at = putText(at, ", \"name\": \"");
      at = putName(at, name_[static_cast<std::size_t>(depth)]);
      at = putText(at, "\"");
    }
    return putText(at, "}\n");
  }

  blockWriter& out_;
  const int limit_;
  // A view, not a copy: the caller's text must outlive the tracer.
  const std::string_view keys_;
  searchPath<',', ' '> path_;
  breadthFirstNumbers* names_;  // null without names
  // The number of the open position on each level, with names.
  std::vector<std::uint64_t> name_;
};

}  // namespace

void writeJsonTrace(node& root, std::ostream& out, int depth,
                    searchRules rules, std::string_view recordKeys,
                    bool names, const algorithmRules* algorithm) {
  std::optional<breadthFirstNumbers> numbers;
  if (names) numbers.emplace(root, namesByPosition(rules, algorithm));
  blockWriter writer(out);
  jsonTracer tracer(writer, depth, recordKeys, numbers ? &*numbers : nullptr);
  // No algorithm and alphabeta take the same path, the only one that hands `rules` to the search;
  // the other is driven by `*algorithm`.
  if (algorithm == nullptr ||
      algorithm->algorithm == searchAlgorithm::alphabeta) {
    searchTree(root, tracer, rules);
    return;
  }
  observedBy<jsonTracer> observer(tracer);
  runAlgorithm(root, *algorithm, &observer);
}
