#include "outputs/names.h"

#include <algorithm>
#include <utility>

char* putName(char* at, std::uint64_t number) {
  // Bijective base 26, each letter a digit from 1 ("A") to 26 ("Z"), of
  // number + 1; worked on `number` itself so that the largest cannot wrap.
  char letters[longestName];
  std::size_t count = 0;
  std::uint64_t rest = number;
  letters[count++] = static_cast<char>('A' + rest % 26);
  rest /= 26;
  while (rest != 0) {
    --rest;
    letters[count++] = static_cast<char>('A' + rest % 26);
    rest /= 26;
  }
  std::reverse_copy(letters, letters + count, at);
  return at + count;
}

breadthFirstNumbers::breadthFirstNumbers(node& root, bool byPosition)
    : byPosition_(byPosition), root_(&root) {
  // First each level's count, in next_, then the sums before each level.
  count(root, 0);
  std::uint64_t before = 0;
  for (std::uint64_t& count : next_) {
    const std::uint64_t here = count;
    count = before;
    before += here;
  }
  if (!byPosition_) return;
  // A walk in text order meets each level's positions in breadth-first
  // order, so taking the level's next number numbers each as written; a
  // first child is met just after its parent, so its number is its level's
  // next when the parent is met. next_ is left as it started.
  std::vector<std::uint64_t> numbers = next_;
  std::vector<std::pair<node*, std::size_t>> open;
  auto meet = [&](node& position, std::size_t level) {
    if (position.getChildCount() == 0) return;
    lists_.push_back({reinterpret_cast<std::uintptr_t>(position.getChildAt(0)),
                      numbers[level + 1]});
    open.emplace_back(&position, 0);
  };
  ++numbers[0];
  meet(root, 0);
  while (!open.empty()) {
    auto& [parent, index] = open.back();
    if (index == parent->getChildCount()) {
      open.pop_back();
      continue;
    }
    node* child = parent->getChildAt(static_cast<int>(index++));
    const std::size_t level = open.size();
    ++numbers[level];
    meet(*child, level);
  }
  std::sort(lists_.begin(), lists_.end(),
            [](const childList& a, const childList& b) {
              return a.first < b.first;
            });
}

std::uint64_t breadthFirstNumbers::numberOf(const node& position) const {
  if (&position == root_) return 0;
  // The list that holds it: the last one that starts at or before it.
  const auto at = reinterpret_cast<std::uintptr_t>(&position);
  auto list = std::upper_bound(
      lists_.begin(), lists_.end(), at,
      [](std::uintptr_t address, const childList& l) {
        return address < l.first;
      });
  --list;
  return list->number + (at - list->first) / sizeof(node);
}

void breadthFirstNumbers::count(node& position, int depth) {
  const auto top = static_cast<std::size_t>(depth);
  if (next_.size() <= top) next_.resize(top + 1);
  ++next_[top];
  if (position.getChildCount() == 0) return;
  open_.clear();
  open_.emplace_back(&position, 0);
  while (!open_.empty()) {
    auto& [parent, index] = open_.back();
    if (index == parent->getChildCount()) {
      open_.pop_back();
      continue;
    }
    node* child = parent->getChildAt(static_cast<int>(index++));
    const std::size_t level = top + open_.size();
    if (next_.size() <= level) next_.resize(level + 1);
    ++next_[level];
    if (child->getChildCount() != 0) open_.emplace_back(child, 0);
  }
}
