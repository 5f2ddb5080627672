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

breadthFirstNumbers::breadthFirstNumbers(node& root) {
  // First each level's count, in next_, then the sums before each level.
  pass(root, 0);
  std::uint64_t before = 0;
  for (std::uint64_t& count : next_) {
    const std::uint64_t here = count;
    count = before;
    before += here;
  }
}

void breadthFirstNumbers::pass(node& position, int depth) {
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
