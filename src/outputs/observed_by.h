// A searchObserver (search/algorithms.h) that hands each step to a
// searchTree visitor that follows the window and knows passes and
// re-searches too, as the traces do: observedBy.
#ifndef TARVOK_OUTPUTS_OBSERVED_BY_H_
#define TARVOK_OUTPUTS_OBSERVED_BY_H_

#include <cstdint>

#include "search/search.h"

template <class Visitor>
class observedBy : public searchObserver {
 public:
  explicit observedBy(Visitor& visitor) : visitor_(visitor) {}
  void pass(std::uint64_t number, searchWindow window) override {
    visitor_.pass(number, window);
  }
  void enter(const searchStep& step, searchPlayer player, searchWindow window,
             bool research) override {
    visitor_.enter(step, player, window, research);
  }
  void cut(const searchStep& step, const searchCut& cut) override {
    visitor_.cut(step, cut);
  }
  void skip(const searchStep& step) override { visitor_.skip(step); }
  void leave(const searchStep& step, const searchOutcome& outcome) override {
    visitor_.leave(step, outcome);
  }

 private:
  Visitor& visitor_;
};

#endif  // TARVOK_OUTPUTS_OBSERVED_BY_H_
