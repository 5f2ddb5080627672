// The tree in the plain notation: writeNotation, declared in notation.h.
#include "outputs/notation.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "outputs/block_writer.h"

void writeNotation(node& root, std::ostream& stream, searchRules rules) {
  blockWriter out(stream);
  struct open {
    node* position;
    std::size_t orderAt;  // where its children's order starts in `orders`
    std::size_t next;     // the next of them to write
    std::uint64_t key;
  };
  // The child orders of all open positions, end to end with the deepest last, so closing a
  // position just cuts back to its orderAt.
  std::vector<std::uint32_t> orders;
  std::vector<open> stack;
  // orderAt must be taken before orderChildren appends this position's order.
  auto opened = [&](node* position, std::uint64_t key) {
    stack.push_back({position, orders.size(), 0, key});
    orderChildren(*position, maximizes(position->getLevel(), rules.root),
                  rules.order, key, orders);
    out << '(';
  };
  opened(&root, rootOrderKey(rules.seed));
  while (!stack.empty()) {
    // This reference dies when opened() grows the stack, so `next` is advanced first and `at` is
    // not used afterwards.
    open& at = stack.back();
    const std::size_t count = at.position->getChildCount();
    if (at.next == count) {
      orders.resize(at.orderAt);
      stack.pop_back();
      out << ')';
      continue;
    }
    if (at.next != 0) out << ',';
    const std::uint32_t written = orders[at.orderAt + at.next++];
    node* child = at.position->getChildAt(0) + written;
    if (child->getChildCount() != 0) {
      // The key comes from the child's index as written, not from its turn in the output.
      opened(child, childOrderKey(at.key, written));
    } else if (child->getValue() ==
               startValue(child->getLevel(), rules.root)) {
      out << "()";
    } else {
      out << child->getValue();
    }
  }
  out << '\n';
}
