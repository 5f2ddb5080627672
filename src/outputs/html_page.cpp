#include "outputs/html_page.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "outputs/block_writer.h"
#include "outputs/names.h"
#include "outputs/pruned_walk.h"
#include "search/search.h"
#include "tree/tree.h"

// The page around the data, made from src/outputs/page/ at build time
// (cmake/embed_page.cmake).
extern const char pageHead[];
extern const std::size_t pageHeadSize;
extern const char pageTail[];
extern const std::size_t pageTailSize;

int pageDepth(node& root, int limit) {
  // counts[l]: positions met on level l; inner[l]: those with children.
  // The cap is the deepest level that may still fit; `total` counts the
  // positions met on the levels up to it. The walk goes below no position
  // on the cap's level, and a deeper drawing holds at least as much: each
  // position with children on level l has one on level l + 1 in place of
  // its box.
  constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
  std::vector<std::uint64_t> counts{1}, inner{root.getChildCount() != 0};
  const auto fits = static_cast<std::uint64_t>(limit);
  std::size_t cap = none;
  std::uint64_t total = 1;
  struct openPosition {
    node* position;
    std::size_t next;
  };
  std::vector<openPosition> open{{&root, 0}};
  while (!open.empty()) {
    openPosition& top = open.back();
    const std::size_t level = open.size();  // of top's children
    if (level > cap || top.next == top.position->getChildCount()) {
      open.pop_back();
      continue;
    }
    node* child = top.position->getChildAt(static_cast<int>(top.next++));
    if (level == counts.size()) {
      counts.push_back(0);
      inner.push_back(0);
    }
    ++counts[level];
    ++total;
    const bool children = child->getChildCount() != 0;
    if (children) ++inner[level];
    while (total + (cap < inner.size() ? inner[cap] : 0) > fits) {
      if (cap == none) cap = counts.size();  // past the deepest level met
      if (cap < counts.size()) total -= counts[cap];
      --cap;  // never below the root: a root and its box fit
    }
    if (children && level < cap) open.push_back({child, 0});
  }
  return cap == none ? noDepthLimit : static_cast<int>(cap);
}

namespace {

constexpr int boxKind = 3;
constexpr int onLineKind = 4;

// A searchTree visitor that follows the window and writes the log of the
// page's data: the drawn positions and the events, to the depth limit,
// walking itself through the subtrees the search skips. Counts the
// figures of the result as it goes.
class pageLog {
 public:
  static constexpr bool followsWindow = true;

  // `ordered`: the search takes the children in another order than as
  // written, and the log says where each drawn position is written.
  pageLog(blockWriter& out, int depth, breadthFirstNumbers* names,
          player root, bool ordered)
      : out_(out),
        limit_(depth),
        names_(names),
        root_(root),
        ordered_(ordered) {}

  void enter(const searchStep& step, searchPlayer player, searchWindow window) {
    ++visited_;
    if (player == searchPlayer::leaf) {
      ++leavesVisited_;
      if (step.depth > height_) height_ = step.depth;
    }
    // Every visited position takes its name, drawn or not, so that the
    // next one on each level is known at a cut (see names.h).
    const std::uint64_t name =
        names_ != nullptr ? names_->take(*step.position, step.depth) : 0;
    if (step.depth > limit_) {
      ++hidden_;
      return;
    }
    const auto level = static_cast<std::size_t>(step.depth);
    if (level >= idAt_.size()) idAt_.resize(2 * level + 2);
    const std::int64_t id = next_;
    idAt_[level] = id;
    position(*step.position, level == 0 ? -1 : idAt_[level - 1], step.onLine,
             name, step.move);
    char* at = out_.reserve(room);
    at = putText(at, ",[0,");
    at = putDecimal(at, static_cast<std::uint64_t>(id));
    at = putWindow(at, window);
    at = putText(at, "]");
    out_.commit(at);
    if (step.depth == limit_) hidden_ = 0;
  }

  void cut(const searchStep& step, const searchCut& cut) {
    if (step.depth > limit_) return;
    char* at = out_.reserve(room);
    at = putText(at, ",[1,");
    at = putDecimal(at, idOf(step));
    at = putText(at, ",");
    at = putDecimal(at, cut.value);
    at = putWindow(at, cut.window);
    if (ordered_) {
      out_.commit(at);
      orderedSkips(step, cut);
      return;
    }
    at = putText(at, ",");
    at = putDecimal(at, static_cast<std::uint64_t>(cut.firstSkipped));
    at = putText(at, ",");
    at = putDecimal(at, static_cast<std::uint64_t>(step.children));
    if (names_ != nullptr) {
      at = putText(at, ",");
      at = putDecimal(at, names_->next(step.depth + 1));
    }
    at = putText(at, "]");
    out_.commit(at);
  }

  void skip(const searchStep& step) {
    ++pruned_;
    const treeSize below = measureTree(*step.position);
    skippedPositions_ += below.positions;
    skippedLeaves_ += below.leaves;
    if (step.depth + below.height > height_) {
      height_ = step.depth + below.height;
    }
    if (step.depth > limit_) {
      hidden_ += below.positions;
    } else {
      prunedSubtree(step, below.positions);
    }
    if (names_ != nullptr) names_->pass(*step.position, step.depth);
  }

  void leave(const searchStep& step, const searchOutcome& outcome) {
    if (step.depth > limit_) return;
    const std::uint64_t id = idOf(step);
    char* at = out_.reserve(room);
    at = putText(at, ",[2,");
    at = putDecimal(at, id);
    at = putText(at, ",");
    at = putDecimal(at, outcome.value);
    at = outcome.bound == searchBound::exact   ? putText(at, ",0")
         : outcome.bound == searchBound::upper ? putText(at, ",1")
                                               : putText(at, ",2");
    at = putWindow(at, outcome.window);
    at = putText(at, "]");
    out_.commit(at);
    if (step.depth == limit_ && step.children != 0) {
      box(static_cast<std::int64_t>(id), hidden_, step.onLine);
    }
  }

  // The figures for the result, once the search is done.
  treeSize size() const {
    return {visited_ + skippedPositions_, leavesVisited_ + skippedLeaves_,
            height_};
  }
  searchFigures figures(int value) const {
    return {value, visited_, leavesVisited_, pruned_};
  }

 private:
  // The end of a cut's entry in another order: the moves skipped as
  // written, in the order the search would have taken them, the count of
  // children, and with names the skipped positions' names' numbers.
  void orderedSkips(const searchStep& step, const searchCut& cut) {
    const char* separator = ",[";
    forEachSkipped(cut, step.children, [&](std::size_t move) {
      char* at = out_.reserve(room);
      at = putText(at, separator);
      out_.commit(putDecimal(at, std::uint64_t{move}));
      separator = ",";
    });
    char* at = out_.reserve(room);
    at = putText(at, "],");
    out_.commit(putDecimal(at, static_cast<std::uint64_t>(step.children)));
    if (names_ != nullptr) {
      separator = ",[";
      forEachSkipped(cut, step.children, [&](std::size_t move) {
        char* end = out_.reserve(room);
        end = putText(end, separator);
        out_.commit(putDecimal(
            end, names_->numberOf(*step.position->getChildAt(
                     static_cast<int>(move - 1)))));
        separator = ",";
      });
      out_ << "]";
    }
    out_ << "]";
  }

  std::uint64_t idOf(const searchStep& step) const {
    return static_cast<std::uint64_t>(
        idAt_[static_cast<std::size_t>(step.depth)]);
  }

  // Draws the subtree the search skips at `step`, of `positions`
  // positions, to the depth limit.
  // With names, a drawn position of it on level L takes the next name
  // there as counted before the subtree, plus those of the subtree's
  // positions met on L before it; the subtree is passed whole after.
  void prunedSubtree(const searchStep& step, std::uint64_t positions) {
    prunedTop_ = step.depth;
    prunedMove_ = step.move;
    firstName_.clear();
    prunedWalk_.walk(*step.position,
                 idAt_[static_cast<std::size_t>(step.depth) - 1], step.depth,
                 step.onLine, limit_, positions, *this);
  }

 public:
  // For prunedWalk: a position of a skipped subtree, and what lies below
  // one on the last drawn level.
  std::int64_t draw(node& drawn, std::int64_t parent, int depth,
                    bool onLine) {
    const std::int64_t id = next_;
    const auto below = static_cast<std::size_t>(depth - prunedTop_);
    // The walk goes in list order: a position's move is one more than its
    // sibling's drawn before it.
    std::size_t move = prunedMove_;
    if (ordered_) {
      if (below + 1 >= prunedMoves_.size()) prunedMoves_.resize(below + 2);
      if (below != 0) move = ++prunedMoves_[below];
      prunedMoves_[below + 1] = 0;
    }
    position(drawn, parent, onLine,
             names_ != nullptr && names_->byPosition()
                 ? names_->numberOf(drawn)
                 : prunedName(below),
             move);
    return id;
  }
  void fold(std::int64_t id, std::uint64_t hidden, bool onLine) {
    box(id, hidden, onLine);
  }

 private:
  // The name number of the next position drawn `below` levels under the
  // root of the pruned subtree being drawn.
  std::uint64_t prunedName(std::size_t below) {
    if (names_ == nullptr) return 0;
    if (below >= firstName_.size()) firstName_.resize(below + 1, unset);
    if (firstName_[below] == unset) {
      firstName_[below] = names_->next(prunedTop_ + static_cast<int>(below));
    }
    return firstName_[below]++;
  }

  // The entry of a drawn position, named `name` with names, move `move` of
  // its parent as written (0 for the root), which it shows in another
  // order.
  void position(node& drawn, std::int64_t parent, bool onLine,
                std::uint64_t name, std::size_t move) {
    const bool leaf = drawn.getChildCount() == 0;
    const int kind = (leaf ? 2 : maximizes(drawn.getLevel(), root_) ? 0 : 1) +
                     (onLine ? onLineKind : 0);
    char* at = out_.reserve(room);
    at = putText(at, next_ == 0 ? "[3," : ",[3,");
    at = putDecimal(at, parent);
    at = putText(at, ",");
    at = putDecimal(at, kind);
    at = putText(at, ",");
    at = putDecimal(at, leaf ? drawn.getValue() : 0);
    if (names_ != nullptr) {
      at = putText(at, ",\"");
      at = putName(at, name);
      at = putText(at, "\"");
    }
    if (ordered_) {
      at = putText(at, ",");
      at = putDecimal(at, std::uint64_t{move});
    }
    at = putText(at, "]");
    out_.commit(at);
    ++next_;
  }

  // The entry of a box for the `hidden` positions below drawn position
  // `parent`.
  void box(std::int64_t parent, std::uint64_t hidden, bool onLine) {
    char* at = out_.reserve(room);
    at = putText(at, ",[3,");
    at = putDecimal(at, parent);
    at = putText(at, ",");
    at = putDecimal(at, boxKind + (onLine ? onLineKind : 0));
    at = putText(at, ",");
    at = putDecimal(at, hidden);
    at = putText(at, "]");
    out_.commit(at);
    ++next_;
  }

  static char* putWindow(char* at, searchWindow window) {
    at = putText(at, ",");
    at = putDecimal(at, window.alpha);
    at = putText(at, ",");
    return putDecimal(at, window.beta);
  }

  // Enough for any one entry: a tag, up to three counts and four values,
  // a name, and what putDecimal writes past its ends.
  static constexpr std::size_t room = 160;

  blockWriter& out_;
  const int limit_;
  breadthFirstNumbers* names_;
  std::int64_t next_ = 0;            // the next drawn position's number
  std::vector<std::int64_t> idAt_;   // the open visited positions', a level
  prunedWalk<std::int64_t> prunedWalk_;  // through the skipped subtrees
  // With names, the next name on each level of that subtree, from its top
  // level down; unset until a position there is drawn.
  static constexpr std::uint64_t unset = ~std::uint64_t{0};
  std::vector<std::uint64_t> firstName_;
  const player root_;
  const bool ordered_;
  int prunedTop_ = 0;
  std::size_t prunedMove_ = 0;  // the move of the pruned subtree's top
  // In another order, the moves drawn so far under the open position on
  // each level of the pruned subtree, from its top down.
  std::vector<std::size_t> prunedMoves_;
  std::uint64_t hidden_ = 0;  // below the last drawn level, under its open one
  std::uint64_t visited_ = 0, leavesVisited_ = 0, pruned_ = 0;
  std::uint64_t skippedPositions_ = 0, skippedLeaves_ = 0;
  int height_ = 0;
};

}  // namespace

void writePage(node& root, std::ostream& stream, int depth, bool names,
               searchRules rules, bool practice) {
  const bool chosen = depth < 0;
  if (chosen) depth = pageDepth(root, pageDrawnLimit);
  const int limit = depth < 0 ? std::numeric_limits<int>::max() : depth;
  std::unique_ptr<breadthFirstNumbers> numbers;
  const bool ordered = rules.order != moveOrder::asWritten;
  if (names) {
    numbers =
        std::make_unique<breadthFirstNumbers>(root, namesByPosition(rules));
  }

  blockWriter out(stream);
  out << std::string_view(pageHead, pageHeadSize);
  out << "{\"format\": 1, \"depth\": " << depth << ", \"auto\": "
      << (chosen && depth >= 0 ? "true" : "false")
      << ", \"limit\": " << pageDrawnLimit
      << (practice ? ", \"practice\": true" : "")
      << (rules.cut == cutRule::strict ? ", \"cut\": \"strict\"" : "");
  if (ordered) out << ", \"order\": \"" << orderName(rules.order) << '"';
  out << ", \"log\": [";
  pageLog log(out, limit, numbers.get(), rules.root, ordered);
  const int value = searchTree(root, log, rules);
  const treeSize size = log.size();
  const searchFigures figures = log.figures(value);

  out << "],\n\"result\": {\"value\": " << root.getValue()
      << ", \"best_moves\": [";
  const std::size_t moves = root.getChildCount();
  std::uint64_t best = 0;
  for (std::size_t move = 0; move < moves; ++move) {
    if (root.getChildAt(static_cast<int>(move))->getValue() != root.getValue()) {
      continue;
    }
    if (best < 5) out << (best == 0 ? "" : ", ") << std::uint64_t{move + 1};
    ++best;
  }
  out << "], \"best_count\": " << best << ", \"line\": [";
  const char* separator = "";
  for (const lineStep& step : lineOfPlay(root)) {
    out << separator << '[' << std::uint64_t{step.move} << ", " << step.value
        << ']';
    separator = ", ";
  }
  out << "], \"positions\": " << size.positions
      << ", \"leaves\": " << size.leaves << ", \"height\": " << size.height
      << ", \"visited\": " << figures.visited
      << ", \"leaves_visited\": " << figures.leavesVisited
      << ", \"pruned\": " << figures.pruned << "}}";
  out << std::string_view(pageTail, pageTailSize);
}
