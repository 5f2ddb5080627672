// The labels of --search: searchLabelsOf, declared in labels.h.
#include "search/labels.h"

#include <limits>

namespace {

// Takes a label for each position with children as the search enters it,
// and fills it in as the search leaves.
struct labelRecorder {
  static constexpr bool followsWindow = true;
  int limit;
  searchLabels labels;
  // The label of the open position on each level.
  std::vector<std::size_t> open = std::vector<std::size_t>(64);
  void enter(const searchStep& step, searchPlayer, searchWindow) {
    if (step.children == 0 || step.depth > limit) return;
    const auto level = static_cast<std::size_t>(step.depth);
    if (level >= open.size()) open.resize(2 * level);
    open[level] = labels.size();
    labels.emplace_back();
  }
  void cut(const searchStep&, const searchCut&) {}
  void skip(const searchStep&) {}
  void leave(const searchStep& step, const searchOutcome& outcome) {
    if (step.children == 0 || step.depth > limit) return;
    labels[open[static_cast<std::size_t>(step.depth)]] = {
        outcome.value, outcome.window, outcome.bound};
  }
};

}  // namespace

searchLabels searchLabelsOf(node& root, int depth, searchRules rules) {
  labelRecorder recorder{depth < 0 ? std::numeric_limits<int>::max() : depth,
                         {}};
  searchTree(root, recorder, rules);
  return std::move(recorder.labels);
}
