#include "outputs/dot.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/block_writer.h"
#include "outputs/dot_identifier.h"
#include "outputs/names.h"
#include "outputs/pruned_walk.h"
#include "outputs/search_text.h"
#include "outputs/whole_walk.h"
#include "search/search.h"

namespace {

using graphDetail::identifier;

// A searchTree visitor that writes the node and the edge of each drawn
// position, walking itself through the subtrees the search skips.
template <bool labelled>
class grapher {
 public:
  // `labels` and `names` may be null: no search labels, no names.
  grapher(blockWriter& out, int depth, player root, searchLabels* labels,
          breadthFirstNumbers* names)
      : out_(out),
        root_(root),
        limit_(depth < 0 ? std::numeric_limits<int>::max() : depth),
        labels_(labels),
        names_(names) {}

  // Draws the question: no values but the leaves'.
  void blankOut() { blank_ = true; }

  // Inlined into the search, as the plain grapher once was by itself.
  [[gnu::always_inline]] void enter(const searchStep& step) {
    // Labels and names are for the positions drawn: the labels were taken
    // to the same depth, and names are counted a level at a time.
    if constexpr (labelled) {
      hasLabel_ = labels_ && step.children != 0 && step.depth <= limit_;
      if (hasLabel_) {
        label_ = labels_->front();
        labels_->pop_front();
      }
    }
    if (step.depth > limit_) {
      ++hidden_;
      return;
    }
    if constexpr (labelled) {
      if (names_) name_ = names_->take(*step.position, step.depth);
    }
    const auto level = static_cast<std::size_t>(step.depth);
    if (level >= idAt_.size()) idAt_.resize(level + 1);
    // The statements name next_ itself: a copy read just after it is
    // written stalls the processor. The copy is for the children's edges.
    if (step.position->getChildCount() != 0) idAt_[level] = next_;
    drawPosition(next_, *step.position,
                 level != 0 ? &idAt_[level - 1] : nullptr, step.onLine, false);
    next_.advance();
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
  // Draws the subtree the search skips at `step`, to the depth limit.
  void prunedSubtree(const searchStep& step) {
    if constexpr (labelled) hasLabel_ = false;
    prunedWalk_.walk(*step.position,
                 idAt_[static_cast<std::size_t>(step.depth) - 1], step.depth,
                 step.onLine, limit_, 0, *this);
  }

 public:
  // For prunedWalk: a position of a skipped subtree, and what lies below
  // one on the last drawn level.
  identifier draw(node& position, const identifier& parent, int depth,
                  bool onLine) {
    if constexpr (labelled) {
      if (names_) name_ = names_->take(position, depth);
    }
    drawPosition(next_, position, &parent, onLine, true);
    const identifier id = next_;
    next_.advance();
    return id;
  }
  void fold(const identifier& id, std::uint64_t hidden, bool onLine) {
    rest(id, hidden, onLine, true);
  }

 private:
  // The node for the `hidden` positions below the drawn position `parent`,
  // which are the next identifiers in depth-first order, and its edge.
  void rest(const identifier& parent, std::uint64_t hidden, bool onLine,
            bool pruned) {
    identifier id = parent;
    id.advance();
    char* at = out_.reserve(2 * statementRoom);
    at = putText(at, "  ");
    at = id.put(at);
    at = putText(at, " [shape=plaintext, label=\"");
    at = putDecimal(at, hidden);
    at = hidden == 1 ? putText(at, " position\"") : putText(at, " positions\"");
    at = pruned ? putText(at, ", color=grey, fontcolor=grey];\n")
                : putText(at, "];\n");
    out_.commit(edge(at, parent, id, onLine, pruned));
    next_ = identifier(id.value + hidden);
  }

  // The node of a drawn position and the edge into it from `parent`, if
  // it has one. Labelled with name_ when there are names, and with label_
  // in place of the value when hasLabel_.
  void drawPosition(const identifier& id, node& drawn, const identifier* parent,
                    bool onLine, bool pruned) {
    char* at = out_.reserve(2 * statementRoom);
    at = putText(at, "  ");
    at = id.put(at);
    if (drawn.getChildCount() == 0) {
      at = putText(at, " [shape=box, label=\"");
    } else if (maximizes(drawn.getLevel(), root_)) {
      at = putText(at, " [shape=triangle, label=\"");
    } else {
      at = putText(at, " [shape=invtriangle, label=\"");
    }
    if constexpr (labelled) {
      const bool valueShown =
          !(pruned && labels_) && !(blank_ && drawn.getChildCount() != 0);
      if (names_) {
        at = putName(at, name_);
        if (valueShown) at = putText(at, ": ");
      }
      if (hasLabel_) {
        at = putBounded(at, label_.value, label_.bound, unicodeSigns);
        at = putWindow(putText(at, "\\n"), label_.window);
      } else if (valueShown) {
        at = putDecimal(at, drawn.getValue());
      }
    } else {
      at = putDecimal(at, drawn.getValue());
    }
    at = pruned ? putText(at, "\", color=grey, fontcolor=grey];\n")
                : putText(at, "\"];\n");
    if (parent != nullptr) at = edge(at, *parent, id, onLine, pruned);
    out_.commit(at);
  }

  static char* edge(char* at, const identifier& from, const identifier& to,
                    bool onLine, bool pruned) {
    at = putText(at, "  ");
    at = from.put(at);
    at = putText(at, " -> ");
    at = to.put(at);
    if (pruned) {
      return onLine ? putText(at, " [style=\"bold,dashed\", color=grey];\n")
                    : putText(at, " [style=dashed, color=grey];\n");
    }
    return onLine ? putText(at, " [style=bold];\n") : putText(at, ";\n");
  }

  // Enough for any one statement: two identifiers or an identifier and a
  // count, the longest attributes and label, and what identifier::put and
  // putDecimal write past their ends. A node and its edge reserve twice
  // this.
  static constexpr std::size_t statementRoom = labelled ? 192 : 160;

  blockWriter& out_;
  const player root_;
  const int limit_;
  searchLabels* labels_;  // those of the positions still to draw
  searchLabel label_;     // the position being drawn's, if hasLabel_
  bool hasLabel_ = false;
  breadthFirstNumbers* names_;
  bool blank_ = false;
  std::uint64_t name_ = 0;  // the position being drawn's number
  identifier next_;                 // the next identifier
  std::vector<identifier> idAt_;    // the open visited positions', a level
  prunedWalk<identifier> prunedWalk_;  // through the skipped subtrees
  std::uint64_t hidden_ = 0;  // below the last drawn level, under its open one
};

}  // namespace

void writeDot(node& root, std::ostream& out, int depth, pictureLabels labels,
              searchRules rules) {
  blockWriter writer(out);
  writer << "digraph tarvok {\n  rankdir=TB;\n  ordering=out;\n";
  if (labels.blank) {
    std::optional<breadthFirstNumbers> names;
    if (labels.names) names.emplace(root, namesByPosition(rules));
    grapher<true> graph(writer, depth, rules.root, nullptr,
                        names ? &*names : nullptr);
    graph.blankOut();
    walkWhole(root, graph);
  } else if (!labels.search && !labels.names) {
    grapher<false> graph(writer, depth, rules.root, nullptr, nullptr);
    searchTree(root, graph, rules);
  } else {
    searchLabels known;
    if (labels.search) known = searchLabelsOf(root, depth, rules);
    std::optional<breadthFirstNumbers> names;
    if (labels.names) names.emplace(root, namesByPosition(rules));
    grapher<true> graph(writer, depth, rules.root,
                        labels.search ? &known : nullptr,
                        names ? &*names : nullptr);
    searchTree(root, graph, rules);
  }
  writer << "}\n";
}

void writeDotComment(std::ostream& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string line = "// ";
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      line += "\\x";
      line += hex[c >> 4];
      line += hex[c & 15];
    } else {
      line += static_cast<char>(c);
    }
  }
  line += '\n';
  out << line;
}

void writeErrorDot(std::ostream& out) {
  out << "digraph tarvok {\n"
         "  0 [shape=plaintext, label=\"error\"];\n"
         "}\n";
}
