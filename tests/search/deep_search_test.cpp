// Every algorithm under every order on a tree nested as deeply as the
// notation allows, run on a thread whose stack is far too small for a
// search that recurses a level a frame: the searches must walk without
// recursion. The tree is made and evaluated (minmax recurses) on the test's
// own thread, which has room for that.
#include "search/search.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/tree_helpers.h"
#include "tree/tree.h"

namespace {

// 64 KiB: a recursive search of 256 bytes a level would need 2.5 MB here.
constexpr std::size_t smallStack = 64 * 1024;

// Runs `work` on a new thread with a stack of `bytes`, and waits for it.
void runOnSmallStack(const std::function<void()>& work,
                     std::size_t bytes = smallStack) {
  pthread_attr_t attributes;
  ASSERT_EQ(0, pthread_attr_init(&attributes));
  ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, bytes));
  pthread_t thread;
  auto body = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(0, pthread_create(&thread, &attributes, body,
                              const_cast<std::function<void()>*>(&work)));
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(0, pthread_join(thread, nullptr));
}

// A comb `depth` groups deep: each group holds a leaf and the next group,
// the leaf first on even levels and last on odd ones, the deepest group
// holding a 7 besides. Every side leaf is worse than 7 for the mover
// there (from -50 to 6 for the maximizer of even levels, 8 to 60 for the
// minimizer), so the value is 7 and no search can find it without going
// down to the bottom; the side leaves vary so that some positions cut and
// some PVS probes fall inside their window.
std::string comb(int depth) {
  std::string text;
  std::string closing;
  for (int level = 0; level < depth; ++level) {
    const std::string leaf = std::to_string(
        level % 2 == 0 ? -50 + (level * 37) % 57 : 8 + (level * 37) % 53);
    if (level % 2 == 0) {
      text += "(" + leaf + ",";
      closing.insert(0, ")");
    } else {
      text += "(";
      closing.insert(0, "," + leaf + ")");
    }
  }
  return text + "7" + closing;
}

// Counts what an observer is told, and checks that each leave closes the
// last enter still open.
struct balance : searchObserver {
  std::uint64_t enters = 0;
  std::uint64_t leaves = 0;
  std::uint64_t passes = 0;
  std::uint64_t researches = 0;
  int deepest = 0;
  std::vector<node*> open;
  bool nested = true;
  void pass(std::uint64_t, searchWindow) override { ++passes; }
  void enter(const searchStep& step, searchPlayer, searchWindow,
             bool research) override {
    ++enters;
    if (research) ++researches;
    if (step.depth != static_cast<int>(open.size())) nested = false;
    deepest = std::max(deepest, step.depth);
    open.push_back(step.position);
  }
  void leave(const searchStep& step, const searchOutcome&) override {
    ++leaves;
    if (open.empty() || open.back() != step.position) nested = false;
    if (!open.empty()) open.pop_back();
  }
};

TEST(runAlgorithm, EveryAlgorithmWalksTheDeepestTreeOnASmallStack) {
  node root = buildTree(comb(maxDepth));
  minmax(&root);
  const int height = measureTree(root).height;
  ASSERT_EQ(maxDepth, height);
  for (const searchAlgorithm algorithm :
       {searchAlgorithm::minimax, searchAlgorithm::alphabeta,
        searchAlgorithm::pvs, searchAlgorithm::mtdf, searchAlgorithm::sss}) {
    for (const moveOrder order : {moveOrder::asWritten, moveOrder::best,
                                  moveOrder::worst, moveOrder::shuffle}) {
      SCOPED_TRACE(testing::Message() << algorithmName(algorithm) << " "
                                      << orderName(order));
      searchRules rules;
      rules.order = order;
      rules.seed = 7;
      const algorithmRules asked{rules, algorithm, 0};
      algorithmFigures quiet;
      algorithmFigures told;
      balance observer;
      runOnSmallStack([&] {
        quiet = runAlgorithm(root, asked);
        told = runAlgorithm(root, asked, &observer);
      });
      EXPECT_EQ(7, quiet.value);
      ASSERT_EQ(static_cast<std::size_t>(height) + 1, quiet.depths.size());
      EXPECT_GE(quiet.depths.back().visited, 1u);
      // An observer changes nothing the search does, and is told every
      // visit, nested as the tree is.
      EXPECT_EQ(quiet.visited, told.visited);
      EXPECT_EQ(quiet.leavesVisited, told.leavesVisited);
      EXPECT_EQ(quiet.cuts, told.cuts);
      EXPECT_EQ(quiet.visited, observer.enters);
      EXPECT_EQ(observer.enters, observer.leaves);
      EXPECT_EQ(quiet.researches, observer.researches);
      EXPECT_TRUE(observer.nested);
      EXPECT_EQ(height, observer.deepest);
      if (algorithm == searchAlgorithm::mtdf ||
          algorithm == searchAlgorithm::sss) {
        EXPECT_EQ(quiet.passes, observer.passes);
      }
    }
  }
}

// The comb's figures as worked out from its shape, for the searches whose
// counts follow from it alone: minimax visits both children everywhere, so
// each level but the root's has two positions and the last two leaves.
TEST(runAlgorithm, MinimaxCountsEveryLevelOfTheDeepestTree) {
  node root = buildTree(comb(maxDepth));
  minmax(&root);
  algorithmFigures figures;
  runOnSmallStack([&] {
    figures = runAlgorithm(
        root, algorithmRules{searchRules{}, searchAlgorithm::minimax, 0});
  });
  EXPECT_EQ(1u + 2u * maxDepth, figures.visited);
  EXPECT_EQ(std::uint64_t{maxDepth} + 1, figures.leavesVisited);
  EXPECT_EQ(1u, figures.depths.front().visited);
  for (std::size_t depth = 1; depth < figures.depths.size(); ++depth) {
    ASSERT_EQ(2u, figures.depths[depth].visited) << "depth " << depth;
  }
}

}  // namespace
