// The search algorithms and their figures: runAlgorithm, declared in
// algorithms.h. One engine holds what every algorithm shares, the walk
// without recursion, the order of the children, the counts and the
// observer; each algorithm is the four steps of a visit under its rules.
#include "search/algorithms.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>

#include "search/figures.h"

void searchObserver::pass(std::uint64_t, searchWindow) {}
void searchObserver::enter(const searchStep&, searchPlayer, searchWindow,
                           bool) {}
void searchObserver::cut(const searchStep&, const searchCut&) {}
void searchObserver::skip(const searchStep&) {}
void searchObserver::leave(const searchStep&, const searchOutcome&) {}

namespace {

// A choice and the word that names it.
template <class Choice>
struct named {
  Choice choice;
  std::string_view name;
};

constexpr named<searchAlgorithm> algorithmNames[] = {
    {searchAlgorithm::minimax, "minimax"},
    {searchAlgorithm::alphabeta, "alphabeta"},
    {searchAlgorithm::pvs, "pvs"},
    {searchAlgorithm::mtdf, "mtdf"},
    {searchAlgorithm::sss, "sss"}};

constexpr named<moveOrder> orderNames[] = {{moveOrder::asWritten, "as-written"},
                                           {moveOrder::best, "best"},
                                           {moveOrder::worst, "worst"},
                                           {moveOrder::shuffle, "shuffle"}};

template <class Choice, std::size_t n>
std::string_view nameIn(const named<Choice> (&table)[n], Choice choice) {
  for (const auto& entry : table) {
    if (entry.choice == choice) return entry.name;
  }
  return {};
}

template <class Choice, std::size_t n>
std::optional<Choice> choiceIn(const named<Choice> (&table)[n],
                               std::string_view name) {
  for (const auto& entry : table) {
    if (entry.name == name) return entry.choice;
  }
  return std::nullopt;
}

}  // namespace

std::string_view algorithmName(searchAlgorithm algorithm) {
  return nameIn(algorithmNames, algorithm);
}

std::optional<searchAlgorithm> algorithmNamed(std::string_view name) {
  return choiceIn(algorithmNames, name);
}

std::string_view orderName(moveOrder order) {
  return nameIn(orderNames, order);
}

std::optional<moveOrder> orderNamed(std::string_view name) {
  return choiceIn(orderNames, name);
}

namespace {

// Beyond every 32-bit value, on either side.
constexpr std::int64_t belowEvery = std::int64_t{INT_MIN} - 1;
constexpr std::int64_t aboveEvery = std::int64_t{INT_MAX} + 1;

int clamped(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// What a search has proved of each position with children it has met, and
// how many of its children it has taken at most: an open-addressed table
// keyed by the position's address, twice as large as what it holds at
// most. A bound nobody has proved is the end of the 32-bit range, which is
// true of every position. Every search here takes a position's children
// from the first on until it stops, so the children it has ever visited
// are the first `reached` in its order: a leaf needs no slot to say
// whether it was met before, and a leaf's value is exact.
class positionMemory {
 public:
  struct slot {
    node* position;
    int lower;
    int upper;
    std::size_t reached;
  };

  positionMemory() = default;

  // The slot of `position`, made if it has none; `added` says whether it
  // was. Valid until the next call.
  slot& at(node* position, bool& added) {
    if (2 * (count_ + 1) > size_) grow();
    slot* found = find(slots_.get(), mask_, position);
    added = found->position == nullptr;
    if (added) {
      *found = slot{position, INT_MIN, INT_MAX, 0};
      ++count_;
    }
    return *found;
  }

  std::size_t count() const { return count_; }
  std::size_t bytes() const { return size_ * sizeof(slot); }

 private:
  static constexpr std::size_t minimumSize = 1024;

  static slot* find(slot* slots, std::size_t mask, node* position) {
    // The high bits of a multiplicative hash: addresses a node apart
    // spread over the whole table.
    const std::uint64_t mixed =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(position)) *
        0x9e3779b97f4a7c15u;
    std::size_t at = static_cast<std::size_t>(mixed >> 32) & mask;
    for (;; at = (at + 1) & mask) {
      slot* s = slots + at;
      if (s->position == position || s->position == nullptr) return s;
    }
  }

  // Made on the first call, so that a search that needs no memory pays
  // nothing for it.
  void grow() {
    const std::size_t size = size_ == 0 ? minimumSize : 2 * size_;
    auto slots = std::make_unique<slot[]>(size);
    for (std::size_t i = 0; i < size_; ++i) {
      if (slots_[i].position != nullptr) {
        *find(slots.get(), size - 1, slots_[i].position) = slots_[i];
      }
    }
    slots_ = std::move(slots);
    size_ = size;
    mask_ = size - 1;
  }

  std::unique_ptr<slot[]> slots_;  // value-initialized: every slot empty
  std::size_t size_ = 0;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

// The algorithms, each the rules of one step of the walk below.
enum class walkRules : unsigned char { minimax, alphaBeta, principal, remembering };

// Every search here is one walk over the tree without recursion: a stack
// of frames, one a position with children that the walk has opened and
// not yet left, grown as it goes deeper and kept from one walk (one MTD
// pass) to the next. What a recursive search would keep in a call's locals
// a frame keeps; what it would pass a call is a visit (below). So a tree
// nested maxDepth deep needs no more of the thread's stack than a leaf.
class engine {
 public:
  engine(const algorithmRules& rules, searchObserver* observer,
         algorithmFigures& figures)
      : rules_(rules.rules),
        observer_(observer),
        figures_(figures),
        strict_(rules.algorithm == searchAlgorithm::alphabeta &&
                rules.rules.cut == cutRule::strict),
        ordered_(rules.rules.order != moveOrder::asWritten) {}

  // Searches the position of `step` with the window (alpha, beta) by the
  // rules of `algorithm` and returns its value. `first`: the position has
  // not been visited before (pvs, mtdf and sss count distinct positions).
  template <walkRules algorithm>
  std::int64_t walk(const searchStep& step, std::int64_t alpha,
                    std::int64_t beta, std::uint64_t key, bool first);

  positionMemory& memory() { return memory_; }
  searchObserver* observer() { return observer_; }

 private:
  // A visit asked for: a position, the window it is searched with, its
  // shuffle key, whether it is a PVS re-search and whether it is its first
  // visit.
  struct visit {
    searchStep step;
    std::int64_t alpha;
    std::int64_t beta;
    std::uint64_t key;
    bool research;
    bool first;
  };

  // A position with children, open: where its children's order starts,
  // what its children's steps need, and the state of its search.
  struct frame {
    searchStep step;
    std::size_t orderAt;
    std::size_t lineIndex;
    std::uint64_t key;
    // The window it was entered with, and the one it has narrowed to.
    std::int64_t entryAlpha;
    std::int64_t entryBeta;
    std::int64_t alpha;
    std::int64_t beta;
    std::int64_t value;
    std::size_t taken;    // children taken so far
    std::size_t reached;  // children a search of it took before (pvs, MTD)
    bool maximizing;
    bool first;     // entered for the first time (MTD's single child)
    bool done;      // stopped with children left
    bool probed;    // PVS: the child just taken came back from its probe
    // PVS: the child just taken must be searched again, from this value.
    bool researching;
    std::int64_t probe;
  };

  // The first half of a visit: counts it, tells the observer and, when the
  // position's value is known without its children (a leaf, or a bound in
  // MTD's memory), sets `value` and returns false; else opens a frame for
  // it on the stack and returns true.
  template <walkRules algorithm>
  bool begin(const visit& v, std::int64_t& value);
  // The next child `at` takes, as a visit; false when it takes no more.
  template <walkRules algorithm>
  bool next(frame& at, visit& v);
  // Folds the value of the child `at` took last.
  template <walkRules algorithm>
  void found(frame& at, std::int64_t value);
  // The second half of a visit: the position's value, after its children.
  template <walkRules algorithm>
  std::int64_t finish(frame& at);

  frame& opened(const searchStep& step, std::uint64_t key, std::int64_t alpha,
                std::int64_t beta) {
    // The frames above the open ones are kept as they were left: a frame
    // is set here, field by field, not made afresh.
    if (open_ == frames_.size()) frames_.resize(2 * frames_.size() + 8);
    frame& at = frames_[open_++];
    at.step = step;
    at.orderAt = orders_.size();
    at.lineIndex = step.children;
    at.key = key;
    at.entryAlpha = at.alpha = alpha;
    at.entryBeta = at.beta = beta;
    at.taken = 0;
    at.reached = 0;
    at.maximizing = maximizes(step.position->getLevel(), rules_.root);
    at.first = false;
    at.done = false;
    at.probed = false;
    at.researching = false;
    at.probe = 0;
    if (ordered_) {
      orderChildren(*step.position, at.maximizing, rules_.order, key,
                    orders_);
    }
    if (observer_ != nullptr && step.onLine) {
      node* first = step.position->getChildAt(0);
      at.lineIndex = 0;
      while (at.lineIndex < step.children &&
             first[at.lineIndex].getValue() != step.position->getValue()) {
        ++at.lineIndex;
      }
    }
    return at;
  }

  void closed(const frame& at) { orders_.resize(at.orderAt); }

  // The step of the child the search takes `index`th at `at`.
  searchStep child(const frame& at, std::size_t index) const {
    const std::size_t written =
        ordered_ ? orders_[at.orderAt + index] : index;
    searchStep step;
    step.position = at.step.position->getChildAt(0) + written;
    step.children = step.position->getChildCount();
    step.depth = at.step.depth + 1;
    step.move = written + 1;
    step.last = index + 1 == at.step.children;
    step.onLine = at.step.onLine && written == at.lineIndex;
    return step;
  }

  std::uint64_t childKey(const frame& at, const searchStep& step) const {
    return ordered_ ? childOrderKey(at.key, step.move - 1) : 0;
  }

  // The visit of the child the search takes next at `at`, with a window.
  visit childVisit(frame& at, std::int64_t alpha, std::int64_t beta,
                   bool research, bool first) {
    visit v{child(at, at.taken), alpha, beta, 0, research, first};
    v.key = childKey(at, v.step);
    return v;
  }

  // Counts the visit of a step and tells the observer. This and the other
  // helpers that tell the observer stay out of line, off the walk's own
  // loop.
  [[gnu::noinline]] void entered(const searchStep& step, std::int64_t alpha,
                                 std::int64_t beta, bool research = false) {
    ++figures_.visited;
    ++figures_.depths[static_cast<std::size_t>(step.depth)].visited;
    if (observer_ != nullptr) {
      const searchPlayer mover =
          step.children == 0 ? searchPlayer::leaf
          : maximizes(step.position->getLevel(), rules_.root)
              ? searchPlayer::max
              : searchPlayer::min;
      observer_->enter(step, mover, window(alpha, beta), research);
    }
  }

  // Tells the observer of the value backed up from `step`, entered with
  // the window (alpha, beta) and left with (leftAlpha, leftBeta): what it
  // proves follows from the window it was searched with.
  [[gnu::noinline]] std::int64_t left(const searchStep& step,
                                      std::int64_t value, std::int64_t alpha,
                                      std::int64_t beta,
                                      std::int64_t leftAlpha,
                                      std::int64_t leftBeta) {
    if (observer_ != nullptr) {
      const int shown = clamped(value);
      searchOutcome outcome{shown, searchBound::exact,
                            window(leftAlpha, leftBeta), shown, shown};
      if (step.children != 0 && value <= alpha) {
        outcome.bound = searchBound::upper;
        outcome.low = noLowerEnd;
      } else if (step.children != 0 && value >= beta) {
        outcome.bound = searchBound::lower;
        outcome.high = noUpperEnd;
      }
      observer_->leave(step, outcome);
    }
    return value;
  }
  std::int64_t left(const searchStep& step, std::int64_t value,
                    std::int64_t alpha, std::int64_t beta) {
    return left(step, value, alpha, beta, alpha, beta);
  }

  // A stop at `at` after its `taken` first children with some left.
  [[gnu::noinline]] void stopped(const frame& at, std::size_t taken,
                                 std::int64_t value, std::int64_t alpha,
                                 std::int64_t beta) {
    if (taken == at.step.children) return;
    ++figures_.cuts;
    ++figures_.depths[static_cast<std::size_t>(at.step.depth)].cuts;
    if (taken == 1) ++figures_.firstChildCuts;
    if (observer_ == nullptr) return;
    searchCut made{clamped(value), window(alpha, beta), child(at, taken).move,
                   strict_ ? cutRule::strict : cutRule::equal};
    if (ordered_) {
      made.skipped = orders_.data() + at.orderAt + taken;
      made.skippedCount = at.step.children - taken;
    }
    observer_->cut(at.step, made);
    for (std::size_t i = taken; i < at.step.children; ++i) {
      observer_->skip(child(at, i));
    }
  }

  // Folds a child's value into `at`'s value, and stops `at` or narrows its
  // window, as alpha-beta does.
  void folded(frame& at, std::int64_t found) {
    at.value = at.maximizing ? std::max(at.value, found)
                             : std::min(at.value, found);
    if (stops(at.maximizing, at.value, at.alpha, at.beta)) {
      stopped(at, at.taken, at.value, at.alpha, at.beta);
      at.done = true;
    } else if (at.maximizing) {
      at.alpha = std::max(at.alpha, at.value);
    } else {
      at.beta = std::min(at.beta, at.value);
    }
  }

  // Whether a value stops a position with that window.
  bool stops(bool maximizing, std::int64_t value, std::int64_t alpha,
             std::int64_t beta) const {
    if (maximizing) return strict_ ? value > beta : value >= beta;
    return strict_ ? value < alpha : value <= alpha;
  }

  static searchWindow window(std::int64_t alpha, std::int64_t beta) {
    return searchWindow{clamped(alpha), clamped(beta)};
  }

  searchRules rules_;
  searchObserver* observer_;
  algorithmFigures& figures_;
  bool strict_;
  bool ordered_;
  // The open positions, the root's first; kept from one walk to the next.
  std::vector<frame> frames_;
  std::size_t open_ = 0;  // how many of frames_ are open
  // The children's order of every open position, one after another.
  std::vector<std::uint32_t> orders_;
  positionMemory memory_;
};

template <walkRules algorithm>
std::int64_t engine::walk(const searchStep& step, std::int64_t alpha,
                          std::int64_t beta, std::uint64_t key, bool first) {
  open_ = 0;
  std::int64_t value = 0;
  if (!begin<algorithm>(visit{step, alpha, beta, key, false, first}, value)) {
    return value;
  }
  visit v;
  for (;;) {
    // A visit may open a frame, which may move the others: each turn
    // takes the deepest afresh.
    if (next<algorithm>(frames_[open_ - 1], v)) {
      if (!begin<algorithm>(v, value)) found<algorithm>(frames_[open_ - 1], value);
      continue;
    }
    value = finish<algorithm>(frames_[open_ - 1]);
    if (--open_ == 0) return value;
    found<algorithm>(frames_[open_ - 1], value);
  }
}

// minimax: every child of every position, with the whole window.

template <>
bool engine::begin<walkRules::minimax>(const visit& v, std::int64_t& value) {
  entered(v.step, INT_MIN, INT_MAX);
  if (v.step.children == 0) {
    ++figures_.leavesVisited;
    value = left(v.step, v.step.position->getValue(), INT_MIN, INT_MAX);
    return false;
  }
  frame& at = opened(v.step, v.key, INT_MIN, INT_MAX);
  at.value = at.maximizing ? belowEvery : aboveEvery;
  return true;
}

template <>
bool engine::next<walkRules::minimax>(frame& at, visit& v) {
  if (at.taken == at.step.children) return false;
  v = childVisit(at, INT_MIN, INT_MAX, false, false);
  ++at.taken;
  return true;
}

template <>
void engine::found<walkRules::minimax>(frame& at, std::int64_t value) {
  at.value = at.maximizing ? std::max(at.value, value)
                           : std::min(at.value, value);
}

template <>
std::int64_t engine::finish<walkRules::minimax>(frame& at) {
  closed(at);
  return left(at.step, at.value, INT_MIN, INT_MAX);
}

// alphabeta: searchTree's rules, from the level's start value.

template <>
bool engine::begin<walkRules::alphaBeta>(const visit& v, std::int64_t& value) {
  entered(v.step, v.alpha, v.beta);
  if (v.step.children == 0) {
    ++figures_.leavesVisited;
    value = left(v.step, v.step.position->getValue(), v.alpha, v.beta);
    return false;
  }
  frame& at = opened(v.step, v.key, v.alpha, v.beta);
  at.value = at.maximizing ? INT_MIN : INT_MAX;
  return true;
}

template <>
bool engine::next<walkRules::alphaBeta>(frame& at, visit& v) {
  if (at.done || at.taken == at.step.children) return false;
  v = childVisit(at, at.alpha, at.beta, false, false);
  ++at.taken;
  return true;
}

template <>
void engine::found<walkRules::alphaBeta>(frame& at, std::int64_t value) {
  folded(at, value);
}

template <>
std::int64_t engine::finish<walkRules::alphaBeta>(frame& at) {
  closed(at);
  return left(at.step, at.value, at.entryAlpha, at.entryBeta, at.alpha,
              at.beta);
}

// pvs: the first child with the window, each later one with a null window
// first, and again when the probe's value falls inside the window.

template <>
bool engine::begin<walkRules::principal>(const visit& v, std::int64_t& value) {
  entered(v.step, v.alpha, v.beta, v.research);
  if (v.first) {
    ++figures_.distinctVisited;
    if (v.step.children == 0) ++figures_.distinctLeavesVisited;
  }
  if (v.step.children == 0) {
    ++figures_.leavesVisited;
    value = left(v.step, v.step.position->getValue(), v.alpha, v.beta);
    return false;
  }
  // A position with one child needs no slot: its child was met before
  // exactly when it was.
  bool added = false;
  const std::size_t reached =
      v.step.children == 1 ? (v.first ? 0 : 1)
                           : memory_.at(v.step.position, added).reached;
  frame& at = opened(v.step, v.key, v.alpha, v.beta);
  at.reached = reached;
  at.value = at.maximizing ? belowEvery : aboveEvery;
  return true;
}

template <>
bool engine::next<walkRules::principal>(frame& at, visit& v) {
  if (at.researching) {
    // The child taken last, again: taken counts it already.
    at.researching = false;
    ++figures_.researches;
    --at.taken;
    v = at.maximizing ? childVisit(at, at.probe, at.beta, true, false)
                      : childVisit(at, at.alpha, at.probe, true, false);
    ++at.taken;
    return true;
  }
  if (at.done || at.taken == at.step.children) return false;
  const bool fresh = at.taken + 1 > at.reached;
  if (at.taken == 0) {
    v = childVisit(at, at.alpha, at.beta, false, fresh);
  } else {
    v = at.maximizing ? childVisit(at, at.alpha, at.alpha + 1, false, fresh)
                      : childVisit(at, at.beta - 1, at.beta, false, fresh);
    at.probed = true;
  }
  ++at.taken;
  return true;
}

template <>
void engine::found<walkRules::principal>(frame& at, std::int64_t value) {
  if (at.probed) {
    at.probed = false;
    if (value > at.alpha && value < at.beta &&
        child(at, at.taken - 1).children != 0) {
      at.researching = true;
      at.probe = value;
      return;
    }
  }
  folded(at, value);
}

template <>
std::int64_t engine::finish<walkRules::principal>(frame& at) {
  closed(at);
  if (at.step.children != 1) {
    bool added = false;
    positionMemory::slot& seen = memory_.at(at.step.position, added);
    seen.reached = std::max(seen.reached, at.taken);
  }
  return left(at.step, at.value, at.entryAlpha, at.entryBeta, at.alpha,
              at.beta);
}

// mtdf and sss: alpha-beta that remembers the bounds it proves.

template <>
bool engine::begin<walkRules::remembering>(const visit& v,
                                           std::int64_t& value) {
  entered(v.step, v.alpha, v.beta);
  if (v.first) {
    ++figures_.distinctVisited;
    if (v.step.children == 0) ++figures_.distinctLeavesVisited;
  }
  if (v.step.children == 0) {
    // Its value is exact, evaluated on the first visit; a later one is
    // answered by the memory.
    if (v.first) ++figures_.leavesVisited;
    value = left(v.step, v.step.position->getValue(), v.alpha, v.beta);
    return false;
  }
  // A position with one child is worth its child, whose slot, or whose
  // value as a leaf, answers for it: it takes no slot of its own.
  if (v.step.children == 1) {
    frame& at = opened(v.step, v.key, v.alpha, v.beta);
    at.first = v.first;
    return true;
  }
  bool added = false;
  const positionMemory::slot& known = memory_.at(v.step.position, added);
  // A new slot's bounds are true of every position, but it has proved
  // nothing yet: it is searched.
  if (!added && known.lower >= v.beta) {
    value = left(v.step, known.lower, v.alpha, v.beta);
    return false;
  }
  if (!added && known.upper <= v.alpha) {
    value = left(v.step, known.upper, v.alpha, v.beta);
    return false;
  }
  const std::size_t reached = known.reached;
  frame& at = opened(v.step, v.key, v.alpha, v.beta);
  at.reached = reached;
  at.value = at.maximizing ? belowEvery : aboveEvery;
  return true;
}

template <>
bool engine::next<walkRules::remembering>(frame& at, visit& v) {
  if (at.done || at.taken == at.step.children) return false;
  // The single child of a position inherits its first visit.
  const bool fresh =
      at.step.children == 1 ? at.first : at.taken + 1 > at.reached;
  v = childVisit(at, at.alpha, at.beta, false, fresh);
  ++at.taken;
  return true;
}

template <>
void engine::found<walkRules::remembering>(frame& at, std::int64_t value) {
  if (at.step.children == 1) {
    at.value = value;
    return;
  }
  folded(at, value);
}

template <>
std::int64_t engine::finish<walkRules::remembering>(frame& at) {
  closed(at);
  if (at.step.children == 1) {
    return left(at.step, at.value, at.entryAlpha, at.entryBeta);
  }
  // The children have moved the memory: find the slot again.
  bool added = false;
  positionMemory::slot& proved = memory_.at(at.step.position, added);
  proved.reached = std::max(proved.reached, at.taken);
  const int shown = static_cast<int>(at.value);  // a child's value or bound
  if (at.value <= at.entryAlpha) {
    proved.upper = std::min(proved.upper, shown);
  } else if (at.value >= at.entryBeta) {
    proved.lower = std::max(proved.lower, shown);
  } else {
    proved.lower = proved.upper = shown;
  }
  return left(at.step, at.value, at.entryAlpha, at.entryBeta, at.alpha,
              at.beta);
}

}  // namespace

algorithmFigures runAlgorithm(node& root, const algorithmRules& rules,
                              searchObserver* observer) {
  algorithmFigures figures;
  figures.algorithm = rules.algorithm;
  figures.order = rules.rules.order;
  figures.height = measureTree(root).height;
  figures.depths.resize(static_cast<std::size_t>(figures.height) + 1);
  engine search(rules, observer, figures);
  searchStep step;
  step.position = &root;
  step.children = root.getChildCount();
  step.onLine = true;
  const std::uint64_t key = rootOrderKey(rules.rules.seed);
  std::int64_t value = 0;
  bool counted = true;  // each position is met at most once
  switch (rules.algorithm) {
    case searchAlgorithm::minimax:
      value = search.walk<walkRules::minimax>(step, INT_MIN, INT_MAX, key,
                                            true);
      break;
    case searchAlgorithm::alphabeta:
      value = search.walk<walkRules::alphaBeta>(step, INT_MIN, INT_MAX, key,
                                              true);
      break;
    case searchAlgorithm::pvs:
      value = search.walk<walkRules::principal>(step, INT_MIN, INT_MAX, key,
                                              true);
      counted = false;
      break;
    case searchAlgorithm::mtdf:
    case searchAlgorithm::sss: {
      counted = false;
      figures.passes = 0;
      std::int64_t guess = rules.algorithm == searchAlgorithm::sss
                               ? aboveEvery
                               : std::int64_t{rules.guess};
      std::int64_t lower = belowEvery;
      std::int64_t upper = aboveEvery;
      while (lower < upper) {
        const std::int64_t beta = guess == lower ? guess + 1 : guess;
        ++figures.passes;
        if (observer != nullptr) {
          observer->pass(figures.passes,
                         searchWindow{clamped(beta - 1), clamped(beta)});
        }
        guess = search.walk<walkRules::remembering>(step, beta - 1, beta, key,
                                                    figures.passes == 1);
        if (guess < beta) {
          upper = guess;
        } else {
          lower = guess;
        }
      }
      value = guess;
      figures.memoryEntries = search.memory().count();
      figures.memoryBytes = search.memory().bytes();
      break;
    }
  }
  if (rules.algorithm == searchAlgorithm::pvs) {
    figures.memoryEntries = search.memory().count();
    figures.memoryBytes = search.memory().bytes();
  }
  if (counted) {
    figures.distinctVisited = figures.visited;
    figures.distinctLeavesVisited = figures.leavesVisited;
  }
  figures.value = static_cast<int>(value);
  if (figures.height > 0) {
    figures.effectiveBranching =
        std::pow(static_cast<double>(figures.distinctLeavesVisited),
                 1.0 / figures.height);
  }
  return figures;
}
