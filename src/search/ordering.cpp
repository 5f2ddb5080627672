// The order of a position's children: orderChildren, declared in
// ordering.h.
#include "search/ordering.h"

#include <algorithm>
#include <utility>

void orderChildren(node& position, bool maximizing, moveOrder order,
                   std::uint64_t key, std::vector<std::uint32_t>& out) {
  const std::size_t count = position.getChildCount();
  const std::size_t from = out.size();
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(static_cast<std::uint32_t>(i));
  }
  if (count < 2 || order == moveOrder::asWritten) return;
  const auto begin = out.begin() + static_cast<std::ptrdiff_t>(from);
  if (order == moveOrder::shuffle) {
    seededRandom random(key);
    for (std::size_t i = count - 1; i > 0; --i) {
      const auto j = static_cast<std::size_t>(random.below(i + 1));
      std::swap(begin[static_cast<std::ptrdiff_t>(i)],
                begin[static_cast<std::ptrdiff_t>(j)]);
    }
    return;
  }
  node* first = position.getChildAt(0);
  // Larger first when the mover maximizes and wants the best, or minimizes
  // and wants the worst.
  const bool largerFirst = maximizing == (order == moveOrder::best);
  std::stable_sort(begin, out.end(),
                   [first, largerFirst](std::uint32_t a, std::uint32_t b) {
                     const int va = first[a].getValue();
                     const int vb = first[b].getValue();
                     return largerFirst ? va > vb : va < vb;
                   });
}
