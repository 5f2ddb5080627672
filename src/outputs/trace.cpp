/*
 * Turns the events of a search into indented text lines, streamed through a blockWriter. Entering
 * a position records its path, player and, on request, its number by level; the cut and leave
 * lines of that position read them back, so an enter must come before both. Numbering goes on
 * below the depth limit, while lines stop there. Plain alpha-beta drives the visitor directly, and
 * other algorithms reach it through an observer.
 */
#include "outputs/trace.h"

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
#include "outputs/search_text.h"
#include "search/search.h"

namespace {

// A searchTree visitor that follows the window and writes each event as a
// line.
class tracer {
 public:
  static constexpr bool followsWindow = true;

  // A negative depth becomes the largest int, so the limit tests need no special case. The writer
  // and the names are borrowed and must outlive the tracer.
  tracer(blockWriter& out, int depth, bool ascii, breadthFirstNumbers* names)
      : out_(out),
        limit_(depth < 0 ? std::numeric_limits<int>::max() : depth),
        signs_(ascii ? asciiSigns : unicodeSigns),
        names_(names) {}

  // A pass of MTD: a line of its own.
  void pass(std::uint64_t number, searchWindow window) {
    char* at = out_.reserve(lineRoom);
    at = putText(at, "pass ");
    at = putDecimal(at, number);
    at = putText(at, ": ");
    out_.commit(putText(putWindow(at, window), "\n"));
  }

  void enter(const searchStep& step, searchPlayer player, searchWindow window,
             bool research = false) {
    const auto level = static_cast<std::size_t>(step.depth);
    // The number is taken before the depth test: a cut on the last level shown names children one
    // level deeper, so the count there must stay right.
    if (names_ != nullptr) {
      if (level >= name_.size()) name_.resize(2 * level + 2);
      name_[level] = names_->take(*step.position, step.depth);
    }
    if (step.depth > limit_) return;
    if (level >= maximizing_.size()) maximizing_.resize(2 * level + 2);
    // Kept because a cut is not told the player, and its line needs it to choose between alpha and
    // beta.
    maximizing_[level] = player == searchPlayer::max;
    path_.extend(step);
    start(step, "enter ");
    char* at = out_.reserve(lineRoom);
    at = putText(at, player == searchPlayer::max   ? ": max "
                     : player == searchPlayer::min ? ": min "
                                                   : ": leaf ");
    at = putWindow(at, window);
    out_.commit(putText(at, research ? ", re-search\n" : "\n"));
  }

  void cut(const searchStep& step, const searchCut& cut) {
    if (step.depth > limit_) return;
    start(step, "cut ");
    const bool maximizing =
        maximizing_[static_cast<std::size_t>(step.depth)] != 0;
    char* at = out_.reserve(lineRoom);
    at = putText(at, ": ");
    at = putDecimal(at, cut.value);
    at = putText(at, " ");
    // Under the strict rule a cut passes the bound: "<", ">".
    const bool strict = cut.rule == cutRule::strict;
    // A maximizing position with value 6 and beta 5 gives "6 ≥ beta 5", or "6 > beta 5" under the
    // strict rule.
    if (maximizing) {
      at = putText(at, strict ? std::string_view("> ") : signs_.atLeast);
      at = putText(at, "beta ");
      at = putWindowEnd(at, cut.window.beta);
    } else {
      at = putText(at, strict ? std::string_view("< ") : signs_.atMost);
      at = putText(at, "alpha ");
      at = putWindowEnd(at, cut.window.alpha);
    }
    out_.commit(putText(at, ", skips "));
    // The children visited before the cut have overwritten only the text after this path, so it
    // can still be read. The next number on the level below must also be read before skip() moves
    // the count past these children.
    const std::string_view own = path_.at(step.depth);
    // As written the skipped children are the next on their level, in
    // order; in another order each is asked for by position.
    const std::uint64_t firstName =
        names_ != nullptr && !names_->byPosition()
            ? names_->next(step.depth + 1)
            : 0;
    bool first = true;
    forEachSkipped(cut, step.children, [&](std::size_t move) {
      if (!first) out_ << ", ";
      first = false;
      // The root's path is empty, so its children are listed as "2, 3" without a leading dot.
      if (step.depth != 0) out_ << own << '.';
      char* end = out_.reserve(lineRoom);
      end = putDecimal(end, std::uint64_t{move});
      if (names_ != nullptr) {
        end = putText(end, " ");
        // Moves count from 1 and getChildAt from 0, hence the subtraction. As written, with
        // firstSkipped 2, move 3 takes firstName + 1.
        end = putName(
            end, names_->byPosition()
                     ? names_->numberOf(*step.position->getChildAt(
                           static_cast<int>(move - 1)))
                     : firstName + (move - cut.firstSkipped));
      }
      out_.commit(end);
    });
    out_ << '\n';
  }

  void skip(const searchStep& step) {
    // Writes nothing, as the cut line has already listed the move, but moves the numbering past
    // the skipped subtree, at any depth, so that later positions keep their own numbers.
    if (names_ != nullptr) names_->pass(*step.position, step.depth);
  }

  void leave(const searchStep& step, const searchOutcome& outcome) {
    if (step.depth > limit_) return;
    start(step, "leave ");
    char* at = out_.reserve(lineRoom);
    at = putText(at, ": ");
    // The sign shows what the value proves, so a bound is not mistaken for an exact value.
    at = putBounded(at, outcome.value, outcome.bound, signs_);
    at = putText(at, " ");
    out_.commit(putText(putWindow(at, outcome.window), "\n"));
  }

 private:
  // Enough for a line's indentation and the text after its path, with its
  // numbers and what putDecimal writes past them.
  static constexpr std::size_t lineRoom = 160;

  // A line's indentation, event, path and name.
  void start(const searchStep& step, std::string_view event) {
    char* at = out_.reserve(lineRoom);
    if (step.depth != 0) {
      // Level 16 gives 15 / 16 * 16 = 0 and is indented by 16 steps; level 17 gives 16, so its
      // line starts with "[16] " and one step.
      const int leftOut = (step.depth - 1) / drawnLevels * drawnLevels;
      if (leftOut != 0) {
        at = putText(at, "[");
        at = putDecimal(at, std::uint64_t(leftOut));
        at = putText(at, "] ");
      }
      for (int i = leftOut; i < step.depth; ++i) at = putText(at, "  ");
    }
    at = putText(at, event);
    if (step.depth == 0) at = putText(at, "root");
    out_.commit(at);
    // The path grows with depth and so has no fixed bound; it is streamed by itself instead of
    // going into the reserved room.
    out_ << path_.at(step.depth);
    if (names_ != nullptr) {
      at = out_.reserve(lineRoom);
      at = putText(at, " ");
      out_.commit(putName(at, name_[static_cast<std::size_t>(step.depth)]));
    }
  }

  blockWriter& out_;
  const int limit_;
  const boundSigns signs_;
  breadthFirstNumbers* names_;  // null without names
  searchPath<'.'> path_;
  // The number of the open position on each level, with names.
  std::vector<std::uint64_t> name_;
  // Whether the open position on each level maximizes.
  std::vector<char> maximizing_;
};

}  // namespace

void writeTrace(node& root, std::ostream& out, int depth, bool ascii,
                bool names, searchRules rules,
                const algorithmRules* algorithm) {
  // Declared ahead of the tracer, which keeps a pointer to it, and left empty without names, so
  // that no numbering is set up.
  std::optional<breadthFirstNumbers> numbers;
  if (names) numbers.emplace(root, namesByPosition(rules, algorithm));
  blockWriter writer(out);
  tracer lines(writer, depth, ascii, numbers ? &*numbers : nullptr);
  // No algorithm and alphabeta both come down to searchTree under `rules`; the others run under
  // the rules held in `algorithm`.
  if (algorithm == nullptr ||
      algorithm->algorithm == searchAlgorithm::alphabeta) {
    searchTree(root, lines, rules);
    return;
  }
  observedBy<tracer> observer(lines);
  runAlgorithm(root, *algorithm, &observer);
}
