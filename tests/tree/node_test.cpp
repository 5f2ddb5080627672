#include "tree/tree.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/tree_helpers.h"

namespace {

node leaf(int value) {
  node n;
  n.setValue(value);
  return n;
}

// root -> a -> b -> c (a chain three levels down), with a second child 7.
node chain() {
  node c = leaf(3);
  node b = leaf(2);
  b.addChild(c);
  node a = leaf(1);
  a.addChild(b);
  node root = leaf(0);
  root.addChild(a);
  root.addChild(leaf(7));
  return root;
}

int deepValue(node& root) {
  return root.getChildAt(0)->getChildAt(0)->getChildAt(0)->getValue();
}

TEST(node, StartsEmptyWithTheDocumentedFields) {
  node n;
  EXPECT_EQ(nullptr, n.getParent());
  EXPECT_EQ(0, n.getLevel());
  EXPECT_EQ(0, n.getValue());
  EXPECT_TRUE(n.getChildren().empty());
  EXPECT_EQ(0u, n.getChildCount());
  EXPECT_EQ(INT_MIN, n.getAlpha());
  EXPECT_EQ(INT_MAX, n.getBeta());
}

TEST(node, StoresTheExtremesExactly) {
  node n;
  for (int v : {INT_MIN, INT_MAX}) {
    n.setValue(v);
    n.setLevel(v);
    EXPECT_EQ(v, n.getValue());
    EXPECT_EQ(v, n.getLevel());
  }
}

TEST(node, GetChildAtRejectsEveryIndexOutsideTheList) {
  node empty;
  EXPECT_THROW(empty.getChildAt(0), std::out_of_range);
  node n;
  n.addChild(leaf(10));
  n.addChild(leaf(20));
  n.addChild(leaf(30));
  for (int index : {-1, 3, 4, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(index);
    EXPECT_THROW(n.getChildAt(index), std::out_of_range);
  }
  EXPECT_EQ(30, n.getChildAt(2)->getValue());
}

TEST(node, KeepsChildrenInTheOrderOfTheAppends) {
  node n;
  for (int v : {5, -1, 5, 2}) n.addChild(leaf(v));
  std::vector<int> fromList;
  for (node child : n.getChildren()) fromList.push_back(child.getValue());
  EXPECT_EQ((std::vector<int>{5, -1, 5, 2}), fromList);
  EXPECT_EQ(4u, n.getChildCount());
  EXPECT_EQ(-1, n.getChildAt(1)->getValue());
  // One after another: the evaluator steps from the first.
  EXPECT_EQ(n.getChildAt(0) + 3, n.getChildAt(3));
}

TEST(node, AddChildStoresACopyOfItsOwn) {
  node parent;
  node child = leaf(1);
  parent.addChild(child);
  child.setValue(2);
  child.addChild(leaf(3));
  EXPECT_EQ(1, parent.getChildAt(0)->getValue());
  EXPECT_EQ(0u, parent.getChildAt(0)->getChildCount());

  parent.getChildAt(0)->setValue(4);
  EXPECT_EQ(2, child.getValue());
}

TEST(node, GetChildrenIsACopyButGetChildAtIsTheStoredChild) {
  node parent;
  parent.addChild(leaf(1));
  std::vector<node> copy = parent.getChildren();
  copy[0].setValue(9);
  EXPECT_EQ(1, parent.getChildAt(0)->getValue());

  parent.getChildAt(0)->setValue(5);
  EXPECT_EQ(5, parent.getChildren()[0].getValue());
}

TEST(node, AppendedToItselfStoresASnapshot) {
  node n = leaf(1);
  n.addChild(leaf(2));
  n.addChild(n);
  ASSERT_EQ(2u, n.getChildCount());
  node* snapshot = n.getChildAt(1);
  EXPECT_EQ(1, snapshot->getValue());
  ASSERT_EQ(1u, snapshot->getChildCount());
  EXPECT_EQ(2, snapshot->getChildAt(0)->getValue());
}

TEST(node, ReserveChildrenKeepsChildAddressesAcrossAppends) {
  node n;
  n.addChild(leaf(1));
  n.reserveChildren(3);
  node* first = n.getChildAt(0);
  n.addChild(leaf(2));
  n.addChild(leaf(3));
  EXPECT_EQ(first, n.getChildAt(0));
  n.reserveChildren(0);  // below the count: nothing changes
  EXPECT_EQ(3u, n.getChildCount());
  EXPECT_EQ(1, first->getValue());
}

TEST(node, ValueSemantics) {
  node source = chain();

  // A copy is independent three levels down, both ways.
  node copy = source;
  copy.getChildAt(0)->getChildAt(0)->getChildAt(0)->setValue(30);
  EXPECT_EQ(3, deepValue(source));
  source.getChildAt(0)->getChildAt(0)->getChildAt(0)->setValue(31);
  EXPECT_EQ(30, deepValue(copy));

  // Copy assignment replaces the whole subtree.
  node assigned = leaf(99);
  assigned.addChild(leaf(98));
  assigned = source;
  EXPECT_EQ(2u, assigned.getChildCount());
  EXPECT_EQ(31, deepValue(assigned));

  // Self-assignment changes nothing.
  node& alias = assigned;
  assigned = alias;
  EXPECT_EQ(2u, assigned.getChildCount());
  EXPECT_EQ(31, deepValue(assigned));

  // A move takes the children and leaves the source without any; the
  // source's other fields stay.
  node parentMark;
  source.setParent(&parentMark);
  source.setLevel(4);
  node moved = std::move(source);
  EXPECT_EQ(2u, moved.getChildCount());
  EXPECT_EQ(31, deepValue(moved));
  EXPECT_EQ(0u, source.getChildCount());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(&parentMark, source.getParent());
  EXPECT_EQ(4, source.getLevel());
  EXPECT_EQ(&parentMark, moved.getParent());

  node target = leaf(5);
  target.addChild(leaf(6));
  target = std::move(moved);
  EXPECT_EQ(2u, target.getChildCount());
  EXPECT_EQ(1, target.getChildAt(0)->getValue());
}

TEST(node, CopiesCarryParentAlphaAndBetaUnchanged) {
  node holder;
  node n = chain();
  n.setParent(&holder);
  node copy = n;
  node assigned;
  assigned = n;
  node moved = std::move(copy);
  for (node* each : {&n, &assigned, &moved}) {
    EXPECT_EQ(&holder, each->getParent());
    EXPECT_EQ(INT_MIN, each->getAlpha());
    EXPECT_EQ(INT_MAX, each->getBeta());
    EXPECT_EQ(INT_MIN, each->getChildAt(0)->getAlpha());
    EXPECT_EQ(INT_MAX, each->getChildAt(0)->getBeta());
  }
}

TEST(node, AppendedChildKeepsTheParentLinkItHad) {
  node elsewhere;
  node child = leaf(1);
  child.setParent(&elsewhere);
  node parent;
  parent.addChild(child);
  EXPECT_EQ(&elsewhere, parent.getChildAt(0)->getParent());
  EXPECT_EQ(nullptr, parent.getParent());
}

TEST(node, ConstructorFromAnAddressCopiesTheNode) {
  node grandparent;
  node source = chain();
  source.setParent(&grandparent);
  source.setLevel(6);
  node made(&source);
  EXPECT_EQ(&grandparent, made.getParent());  // the source's link, not &source
  EXPECT_EQ(6, made.getLevel());
  EXPECT_EQ(0, made.getValue());
  EXPECT_EQ(INT_MIN, made.getAlpha());
  EXPECT_EQ(INT_MAX, made.getBeta());
  EXPECT_EQ(3, deepValue(made));
  made.getChildAt(0)->getChildAt(0)->getChildAt(0)->setValue(8);
  EXPECT_EQ(3, deepValue(source));
}

// Lists of `sizes` children each, cut while an arena of `room` children
// is open, in that order; the arena closes before they are returned.
std::vector<node> cutLists(std::size_t room, std::vector<int> sizes) {
  std::vector<node> holders(sizes.size());
  const listArena lists(room * sizeof(node));
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    holders[i].reserveChildren(static_cast<std::size_t>(sizes[i]));
    for (int v = 0; v < sizes[i]; ++v) {
      holders[i].addChild(leaf(10 * static_cast<int>(i) + v));
    }
  }
  return holders;
}

TEST(listArena, CutsListsInTheOrderAskedWithNothingBetween) {
  std::vector<node> lists = cutLists(6, {1, 2, 3});
  EXPECT_EQ(lists[0].getChildAt(0) + 1, lists[1].getChildAt(0));
  EXPECT_EQ(lists[1].getChildAt(0) + 2, lists[2].getChildAt(0));
  EXPECT_EQ(22, lists[2].getChildAt(2)->getValue());
}

TEST(listArena, TakesAListThatNoLongerFitsFromTheHeap) {
  // Room for three: the list of three goes to the heap, and the arena's
  // room left after the first still takes the list of two.
  std::vector<node> lists = cutLists(3, {1, 3, 2});
  EXPECT_EQ(lists[0].getChildAt(0) + 1, lists[2].getChildAt(0));
  EXPECT_NE(lists[0].getChildAt(0) + 1, lists[1].getChildAt(0));
  EXPECT_EQ(12, lists[1].getChildAt(2)->getValue());
  EXPECT_EQ(21, lists[2].getChildAt(1)->getValue());
}

TEST(listArena, TakesNothingOnceClosed) {
  std::vector<node> lists = cutLists(2, {1});
  node later;
  later.addChild(leaf(5));
  // The room left in the block is not handed out after the arena closed.
  EXPECT_NE(lists[0].getChildAt(0) + 1, later.getChildAt(0));
}

TEST(listArena, BlockLivesWhileAnyListCutFromItLives) {
  // Under AddressSanitizer a list read after its block was given back is
  // reported, and a block never given back is reported as a leak.
  node kept;
  node copied;
  {
    std::vector<node> lists = cutLists(4, {1, 3});
    kept.addChild(std::move(*lists[1].getChildAt(0)));  // a leaf: no list
    node holder;
    holder.addChild(std::move(lists[1]));  // the list itself moves
    kept.addChild(std::move(holder));
    copied = lists[0];  // a copy, made from the heap
    // A list cut from the block freed while the arena is long closed.
    lists[0] = node();
  }
  EXPECT_EQ(10, kept.getChildAt(0)->getValue());
  ASSERT_EQ(1u, kept.getChildAt(1)->getChildCount());
  EXPECT_EQ(11, kept.getChildAt(1)->getChildAt(0)->getChildAt(1)->getValue());
  EXPECT_EQ(0, copied.getChildAt(0)->getValue());
}

TEST(listArena, FreesAListGivenUpWhileOpen) {
  node n;
  {
    const listArena lists(8 * sizeof(node));
    // The list of one is cut, then outgrown: the larger one is cut after
    // it and the first is freed, all while the arena is open.
    n.addChild(leaf(1));
    n.addChild(leaf(2));
    n.addChild(leaf(3));
  }
  EXPECT_EQ(3, n.getChildAt(2)->getValue());
  n = node();
  EXPECT_EQ(0u, n.getChildCount());
}

TEST(listArena, OpensOneAtATime) {
  const listArena first(sizeof(node));
  EXPECT_THROW(listArena second(sizeof(node)), std::logic_error);
  node n;
  n.addChild(leaf(4));  // still cut from the first
  EXPECT_EQ(4, n.getChildAt(0)->getValue());
}

TEST(threads, TreesBuiltOnSeveralThreadsAtOnceAreFreedOnAnother) {
  // Each thread builds trees with an arena open on its own thread, as
  // makeTree does for a large tree; the trees are read and freed here.
  // AddressSanitizer and ThreadSanitizer report a list cut twice, freed into
  // the wrong block, or raced on.
  constexpr std::size_t builders = 6;
  std::vector<node> trees(48);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < builders; ++t) {
    threads.emplace_back([&trees, t] {
      for (std::size_t i = t; i < trees.size(); i += builders) {
        std::string text = "(";
        for (std::size_t k = 0; k < 200 + i; ++k) {
          text += "(" + std::to_string(k) + ",(" + std::to_string(i) + ")),";
        }
        text += ")";
        {
          // Four positions a move; every list buildTree cuts, those it
          // outgrows as it appends included, fits in four times as many.
          const listArena lists(16 * (200 + i) * sizeof(node));
          trees[i] = buildTree(text);
        }
        linkChildren(&trees[i]);
        minmax(&trees[i]);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < trees.size(); ++i) {
    // Each move is worth min(k, i); the root takes the largest, i.
    ASSERT_EQ(static_cast<int>(i), trees[i].getValue()) << i;
    ASSERT_EQ(200 + i, trees[i].getChildCount());
  }
  trees.clear();
}

TEST(threads, EachThreadHasAnArenaOfItsOwn) {
  const listArena here(4 * sizeof(node));
  node made;
  std::thread([&made] {
    const listArena there(4 * sizeof(node));  // no other is open there
    made.reserveChildren(2);
    made.addChild(node());
    made.addChild(node());
  }).join();
  node local;
  local.reserveChildren(1);
  local.addChild(node());
  // Cut from different blocks: the thread's list is not beside this one.
  EXPECT_NE(made.getChildAt(0) + 2, local.getChildAt(0));
  EXPECT_NE(local.getChildAt(0) + 1, made.getChildAt(0));
}

}  // namespace
