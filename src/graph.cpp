#include "graph.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

#include "analysis.h"
#include "block_writer.h"

namespace {

// A node identifier with its decimal digits, written once and copied into
// every statement that names it: a node's own and the edges from it.
struct identifier {
  static constexpr std::size_t room = 20;  // the digits of any 64-bit id

  explicit identifier(std::uint64_t number = 0) : value(number) {
    size = static_cast<std::size_t>(putDecimal(digits, number) - digits);
  }

  // The next identifier, counted on in its digits: cheaper than writing
  // them afresh.
  identifier following() const {
    identifier next = *this;
    ++next.value;
    for (std::size_t i = next.size; i-- > 0;) {
      if (next.digits[i] != '9') {
        ++next.digits[i];
        return next;
      }
      next.digits[i] = '0';
    }
    next.digits[0] = '1';  // all nines: one digit more
    next.digits[next.size++] = '0';
    return next;
  }

  // Copies the digits to `at`, in reserved room: a copy of fixed size, so
  // that the bytes after them are written too, and then overwritten.
  char* put(char* at) const {
    std::memcpy(at, digits, room);
    return at + size;
  }

  std::uint64_t value;
  std::size_t size;
  char digits[room + 1];  // putDecimal may use a sign's place
};

// A searchTree visitor that writes the node and the edge of each drawn
// position, walking itself through the subtrees the search skips.
class grapher {
 public:
  grapher(blockWriter& out, int depth)
      : out_(out),
        limit_(depth < 0 ? std::numeric_limits<int>::max() : depth) {}

  void enter(const searchStep& step) {
    if (step.depth > limit_) {
      ++hidden_;
      return;
    }
    const auto level = static_cast<std::size_t>(step.depth);
    if (level >= idAt_.size()) idAt_.resize(level + 1);
    idAt_[level] = take();
    const identifier& id = idAt_[level];
    position(id, *step.position, false);
    if (level != 0) edge(idAt_[level - 1], id, step.onLine, false);
    if (step.depth == limit_) hidden_ = 0;
  }

  void skip(const searchStep& step) {
    if (step.depth > limit_) {
      hidden_ += measureTree(*step.position).positions;
      return;
    }
    prunedSubtree(step);
  }

  void leave(const searchStep& step, int) {
    if (step.depth != limit_ || step.position->getChildCount() == 0) return;
    rest(idAt_[static_cast<std::size_t>(step.depth)], hidden_, step.onLine,
         false);
  }

 private:
  identifier take() {
    const identifier id = next_;
    next_ = next_.following();
    return id;
  }

  // A position of a skipped subtree, with the next child to draw.
  struct openPosition {
    node* position;
    std::size_t next;
    identifier id;
    bool onLine;
    bool lineTaken;  // a child on the line of play has been met
  };

  // Draws the subtree the search skips at `step`, to the depth limit.
  void prunedSubtree(const searchStep& step) {
    const identifier id = take();
    position(id, *step.position, true);
    edge(idAt_[static_cast<std::size_t>(step.depth) - 1], id, step.onLine,
         true);
    if (step.position->getChildCount() == 0) return;
    if (step.depth == limit_) {
      rest(id, measureTree(*step.position).positions - 1, step.onLine, true);
      return;
    }
    open_.clear();
    open_.push_back({step.position, 0, id, step.onLine, false});
    while (!open_.empty()) {
      openPosition& top = open_.back();
      if (top.next == top.position->getChildCount()) {
        open_.pop_back();
        continue;
      }
      node* child = top.position->getChildAt(static_cast<int>(top.next++));
      const bool onLine = top.onLine && !top.lineTaken &&
                          child->getValue() == top.position->getValue();
      if (onLine) top.lineTaken = true;
      const identifier childId = take();
      position(childId, *child, true);
      edge(top.id, childId, onLine, true);
      if (child->getChildCount() == 0) continue;
      if (step.depth + static_cast<int>(open_.size()) == limit_) {
        rest(childId, measureTree(*child).positions - 1, onLine, true);
        continue;
      }
      open_.push_back({child, 0, childId, onLine, false});
    }
  }

  // The node for the `hidden` positions below the drawn position `parent`,
  // which are the next identifiers in depth-first order.
  void rest(const identifier& parent, std::uint64_t hidden, bool onLine,
            bool pruned) {
    const identifier id = parent.following();
    char* at = out_.reserve(statementRoom);
    at = putText(at, "  ");
    at = id.put(at);
    at = putText(at, " [shape=plaintext, label=\"");
    at = putDecimal(at, hidden);
    at = hidden == 1 ? putText(at, " position\"") : putText(at, " positions\"");
    at = pruned ? putText(at, ", color=grey, fontcolor=grey];\n")
                : putText(at, "];\n");
    out_.commit(at);
    edge(parent, id, onLine, pruned);
    next_ = identifier(id.value + hidden);
  }

  void position(const identifier& id, node& drawn, bool pruned) {
    char* at = out_.reserve(statementRoom);
    at = putText(at, "  ");
    at = id.put(at);
    if (drawn.getChildCount() == 0) {
      at = putText(at, " [shape=box, label=\"");
    } else if (drawn.getLevel() % 2 == 0) {
      at = putText(at, " [shape=triangle, label=\"");
    } else {
      at = putText(at, " [shape=invtriangle, label=\"");
    }
    at = putDecimal(at, drawn.getValue());
    at = pruned ? putText(at, "\", color=grey, fontcolor=grey];\n")
                : putText(at, "\"];\n");
    out_.commit(at);
  }

  void edge(const identifier& from, const identifier& to, bool onLine,
            bool pruned) {
    char* at = out_.reserve(statementRoom);
    at = putText(at, "  ");
    at = from.put(at);
    at = putText(at, " -> ");
    at = to.put(at);
    if (pruned) {
      at = onLine ? putText(at, " [style=\"bold,dashed\", color=grey];\n")
                  : putText(at, " [style=dashed, color=grey];\n");
    } else {
      at = onLine ? putText(at, " [style=bold];\n") : putText(at, ";\n");
    }
    out_.commit(at);
  }

  // Enough for any one statement: two identifiers or an identifier and a
  // number, the longest attributes, and the slack identifier::put leaves.
  static constexpr std::size_t statementRoom = 160;

  blockWriter& out_;
  const int limit_;
  identifier next_;                 // the next identifier
  std::vector<identifier> idAt_;    // the open visited positions', a level
  std::vector<openPosition> open_;  // the skipped subtree being drawn
  std::uint64_t hidden_ = 0;  // below the last drawn level, under its open one
};

}  // namespace

void writeDot(node& root, std::ostream& out, int depth) {
  blockWriter writer(out);
  writer << "digraph tarvok {\n  rankdir=TB;\n  ordering=out;\n";
  {
    grapher graph(writer, depth);
    searchTree(root, graph);
  }
  writer << "}\n";
}
