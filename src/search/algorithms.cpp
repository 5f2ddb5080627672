// The search algorithms and their figures: runAlgorithm, declared in
// algorithms.h. One recursive engine holds what every algorithm shares, the
// order of the children, the counts and the observer; each algorithm is one
// member function of it.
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

  std::int64_t minimax(const searchStep& step, std::uint64_t key);
  std::int64_t alphaBeta(const searchStep& step, std::int64_t alpha,
                         std::int64_t beta, std::uint64_t key);
  // `first`: the position has not been visited before.
  std::int64_t principal(const searchStep& step, std::int64_t alpha,
                         std::int64_t beta, std::uint64_t key, bool research,
                         bool first);
  std::int64_t remembering(const searchStep& step, std::int64_t alpha,
                           std::int64_t beta, std::uint64_t key, bool first);

  positionMemory& memory() { return memory_; }
  searchObserver* observer() { return observer_; }

 private:
  // A position with children, open: where its children's order starts, and
  // what its children's steps need.
  struct open {
    const searchStep& step;
    std::size_t orderAt;
    std::size_t lineIndex;
    std::uint64_t key;
    bool maximizing;
  };

  [[gnu::noinline]] open opened(const searchStep& step, std::uint64_t key) {
    open at{step, orders_.size(), step.children, key,
            maximizes(step.position->getLevel(), rules_.root)};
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

  void closed(const open& at) { orders_.resize(at.orderAt); }

  // The step of the child the search takes `index`th at `at`.
  searchStep child(const open& at, std::size_t index) const {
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

  std::uint64_t childKey(const open& at, const searchStep& step) const {
    return ordered_ ? childOrderKey(at.key, step.move - 1) : 0;
  }

  // Counts the visit of a step and tells the observer. This and the other
  // helpers that tell the observer stay out of line: the searches recurse
  // a level a frame, and a run's stack holds 256 bytes a level (threads.h).
  [[gnu::noinline]] void entered(const searchStep& step, std::int64_t alpha, std::int64_t beta,
               bool research = false) {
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
  [[gnu::noinline]] void stopped(const open& at, std::size_t taken, std::int64_t value,
               std::int64_t alpha, std::int64_t beta) {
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
  // The children's order of every open position, one after another.
  std::vector<std::uint32_t> orders_;
  positionMemory memory_;
};

std::int64_t engine::minimax(const searchStep& step, std::uint64_t key) {
  entered(step, INT_MIN, INT_MAX);
  if (step.children == 0) {
    ++figures_.leavesVisited;
    return left(step, step.position->getValue(), INT_MIN, INT_MAX);
  }
  const open at = opened(step, key);
  std::int64_t value = at.maximizing ? belowEvery : aboveEvery;
  for (std::size_t i = 0; i < step.children; ++i) {
    const searchStep next = child(at, i);
    const std::int64_t found = minimax(next, childKey(at, next));
    value = at.maximizing ? std::max(value, found) : std::min(value, found);
  }
  closed(at);
  return left(step, value, INT_MIN, INT_MAX);
}

std::int64_t engine::alphaBeta(const searchStep& step, std::int64_t alpha,
                               std::int64_t beta, std::uint64_t key) {
  entered(step, alpha, beta);
  if (step.children == 0) {
    ++figures_.leavesVisited;
    return left(step, step.position->getValue(), alpha, beta);
  }
  const open at = opened(step, key);
  const std::int64_t entryAlpha = alpha;
  const std::int64_t entryBeta = beta;
  // searchTree's start: the level's start value.
  std::int64_t value = at.maximizing ? INT_MIN : INT_MAX;
  std::size_t taken = 0;
  while (taken < step.children) {
    const searchStep next = child(at, taken++);
    const std::int64_t found = alphaBeta(next, alpha, beta, childKey(at, next));
    value = at.maximizing ? std::max(value, found) : std::min(value, found);
    if (stops(at.maximizing, value, alpha, beta)) {
      stopped(at, taken, value, alpha, beta);
      break;
    }
    if (at.maximizing) {
      alpha = std::max(alpha, value);
    } else {
      beta = std::min(beta, value);
    }
  }
  closed(at);
  return left(step, value, entryAlpha, entryBeta, alpha, beta);
}

std::int64_t engine::principal(const searchStep& step, std::int64_t alpha,
                               std::int64_t beta, std::uint64_t key,
                               bool research, bool first) {
  entered(step, alpha, beta, research);
  if (first) {
    ++figures_.distinctVisited;
    if (step.children == 0) ++figures_.distinctLeavesVisited;
  }
  if (step.children == 0) {
    ++figures_.leavesVisited;
    return left(step, step.position->getValue(), alpha, beta);
  }
  // A position with one child needs no slot: its child was met before
  // exactly when it was.
  const bool single = step.children == 1;
  bool added = false;
  const std::size_t reached =
      single ? (first ? 0 : 1) : memory_.at(step.position, added).reached;
  const open at = opened(step, key);
  const std::int64_t entryAlpha = alpha;
  const std::int64_t entryBeta = beta;
  std::int64_t value = at.maximizing ? belowEvery : aboveEvery;
  std::size_t taken = 0;
  while (taken < step.children) {
    const searchStep next = child(at, taken++);
    const std::uint64_t nextKey = childKey(at, next);
    std::int64_t found;
    const bool fresh = taken > reached;
    if (taken == 1) {
      found = principal(next, alpha, beta, nextKey, false, fresh);
    } else if (at.maximizing) {
      found = principal(next, alpha, alpha + 1, nextKey, false, fresh);
      if (found > alpha && found < beta && next.children != 0) {
        ++figures_.researches;
        found = principal(next, found, beta, nextKey, true, false);
      }
    } else {
      found = principal(next, beta - 1, beta, nextKey, false, fresh);
      if (found > alpha && found < beta && next.children != 0) {
        ++figures_.researches;
        found = principal(next, alpha, found, nextKey, true, false);
      }
    }
    value = at.maximizing ? std::max(value, found) : std::min(value, found);
    if (stops(at.maximizing, value, alpha, beta)) {
      stopped(at, taken, value, alpha, beta);
      break;
    }
    if (at.maximizing) {
      alpha = std::max(alpha, value);
    } else {
      beta = std::min(beta, value);
    }
  }
  closed(at);
  if (!single) {
    positionMemory::slot& seen = memory_.at(step.position, added);
    seen.reached = std::max(seen.reached, taken);
  }
  return left(step, value, entryAlpha, entryBeta, alpha, beta);
}

std::int64_t engine::remembering(const searchStep& step, std::int64_t alpha,
                                 std::int64_t beta, std::uint64_t key,
                                 bool first) {
  entered(step, alpha, beta);
  if (first) {
    ++figures_.distinctVisited;
    if (step.children == 0) ++figures_.distinctLeavesVisited;
  }
  if (step.children == 0) {
    // Its value is exact, evaluated on the first visit; a later one is
    // answered by the memory.
    if (first) ++figures_.leavesVisited;
    return left(step, step.position->getValue(), alpha, beta);
  }
  // A position with one child is worth its child, whose slot, or whose
  // value as a leaf, answers for it: it takes no slot of its own.
  const bool single = step.children == 1;
  if (single) {
    const open at = opened(step, key);
    const searchStep next = child(at, 0);
    const std::int64_t value =
        remembering(next, alpha, beta, childKey(at, next), first);
    closed(at);
    return left(step, value, alpha, beta);
  }
  bool added = false;
  const positionMemory::slot& known = memory_.at(step.position, added);
  // A new slot's bounds are true of every position, but it has proved
  // nothing yet: it is searched.
  if (!added && known.lower >= beta) {
    return left(step, known.lower, alpha, beta);
  }
  if (!added && known.upper <= alpha) {
    return left(step, known.upper, alpha, beta);
  }
  const std::size_t reached = known.reached;
  const open at = opened(step, key);
  std::int64_t value = at.maximizing ? belowEvery : aboveEvery;
  std::int64_t low = alpha;
  std::int64_t high = beta;
  std::size_t taken = 0;
  while (taken < step.children) {
    const searchStep next = child(at, taken++);
    const std::int64_t found =
        remembering(next, low, high, childKey(at, next), taken > reached);
    value = at.maximizing ? std::max(value, found) : std::min(value, found);
    if (stops(at.maximizing, value, low, high)) {
      stopped(at, taken, value, low, high);
      break;
    }
    if (at.maximizing) {
      low = std::max(low, value);
    } else {
      high = std::min(high, value);
    }
  }
  closed(at);
  // The children have moved the memory: find the slot again.
  positionMemory::slot& proved = memory_.at(step.position, added);
  proved.reached = std::max(proved.reached, taken);
  const int shown = static_cast<int>(value);  // a child's value or bound
  if (value <= alpha) {
    proved.upper = std::min(proved.upper, shown);
  } else if (value >= beta) {
    proved.lower = std::max(proved.lower, shown);
  } else {
    proved.lower = proved.upper = shown;
  }
  return left(step, value, alpha, beta, low, high);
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
      value = search.minimax(step, key);
      break;
    case searchAlgorithm::alphabeta:
      value = search.alphaBeta(step, INT_MIN, INT_MAX, key);
      break;
    case searchAlgorithm::pvs:
      value = search.principal(step, INT_MIN, INT_MAX, key, false, true);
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
        guess = search.remembering(step, beta - 1, beta, key,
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
