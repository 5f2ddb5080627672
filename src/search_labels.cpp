#include "search_labels.h"

namespace {

// Takes a label for each position with children as the search enters it,
// and fills it in as the search leaves.
struct labelRecorder {
  static constexpr bool followsWindow = true;
  std::vector<searchLabel> labels;
  std::vector<std::size_t> open;  // the open positions' labels
  void enter(const searchStep&, searchPlayer player, searchWindow) {
    if (player == searchPlayer::leaf) return;
    open.push_back(labels.size());
    labels.emplace_back();
  }
  void cut(const searchStep&, const searchCut&) {}
  void skip(const searchStep&) {}
  void leave(const searchStep& step, const searchOutcome& outcome) {
    if (step.children == 0) return;
    labels[open.back()] = {outcome.value, outcome.window, outcome.bound};
    open.pop_back();
  }
};

}  // namespace

std::vector<searchLabel> searchLabelsOf(node& root) {
  labelRecorder recorder;
  searchTree(root, recorder);
  return std::move(recorder.labels);
}
