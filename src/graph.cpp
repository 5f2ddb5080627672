#include "graph.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "analysis.h"
#include "block_writer.h"

namespace {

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
    const std::uint64_t id = next_++;
    idAt_[level] = id;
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
    const std::uint64_t parent = idAt_[static_cast<std::size_t>(step.depth)];
    rest(parent, hidden_, step.onLine, false);
  }

 private:
  // A position of a skipped subtree, with the next child to draw.
  struct openPosition {
    node* position;
    std::size_t next;
    std::uint64_t id;
    bool onLine;
    bool lineTaken;  // a child on the line of play has been met
  };

  // Draws the subtree the search skips at `step`, to the depth limit.
  void prunedSubtree(const searchStep& step) {
    const std::uint64_t id = next_++;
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
      const std::uint64_t childId = next_++;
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
  void rest(std::uint64_t parent, std::uint64_t hidden, bool onLine,
            bool pruned) {
    const std::uint64_t id = parent + 1;
    out_ << "  " << id << " [shape=plaintext, label=\"" << hidden
         << (hidden == 1 ? " position\"" : " positions\"")
         << (pruned ? ", color=grey, fontcolor=grey];\n" : "];\n");
    edge(parent, id, onLine, pruned);
    next_ = id + hidden;
  }

  void position(std::uint64_t id, node& drawn, bool pruned) {
    const char* shape = drawn.getChildCount() == 0  ? "box"
                        : drawn.getLevel() % 2 == 0 ? "triangle"
                                                    : "invtriangle";
    out_ << "  " << id << " [shape=" << shape << ", label=\""
         << drawn.getValue()
         << (pruned ? "\", color=grey, fontcolor=grey];\n" : "\"];\n");
  }

  void edge(std::uint64_t from, std::uint64_t to, bool onLine, bool pruned) {
    out_ << "  " << from << " -> " << to;
    if (pruned) {
      out_ << (onLine ? " [style=\"bold,dashed\", color=grey];\n"
                      : " [style=dashed, color=grey];\n");
    } else {
      out_ << (onLine ? " [style=bold];\n" : ";\n");
    }
  }

  blockWriter& out_;
  const int limit_;
  std::uint64_t next_ = 0;           // the next identifier
  std::vector<std::uint64_t> idAt_;  // the open visited position's, a level
  std::vector<openPosition> open_;   // the skipped subtree being drawn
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
