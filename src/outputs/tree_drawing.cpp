#include "outputs/tree_drawing.h"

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
#include "outputs/names.h"
#include "outputs/search_text.h"
#include "outputs/whole_walk.h"
#include "search/search.h"

namespace {

// One piece of a line's indentation, padded so that a line takes a copy of
// fixed size (the padding lands in reserved room, and is overwritten).
struct stroke {
  constexpr stroke(std::string_view text) : bytes{}, size(text.size()) {
    for (std::size_t i = 0; i < size; ++i) bytes[i] = text[i];
  }
  char* put(char* at) const {
    std::memcpy(at, bytes, sizeof bytes);
    return at + size;
  }
  std::string_view text() const { return {bytes, size}; }

  char bytes[16];
  std::size_t size;
};

// The four pieces a line's indentation is made of.
struct strokeSet {
  stroke branch;      // before a position with siblings below it
  stroke lastBranch;  // before the last of its siblings
  stroke bar;         // under a position with siblings below it
  stroke blank;       // under the last of its siblings
};

constexpr strokeSet boxStrokes{{"├── "}, {"└── "}, {"│   "}, {"    "}};
constexpr strokeSet asciiStrokes{{"|-- "}, {"`-- "}, {"|   "}, {"    "}};

// A searchTree visitor that writes one line for each position or pruned
// subtree, and one for what lies below the last drawn level. Only a
// `labelled` drawer looks for search labels and names: the plain one is
// compiled without them.
template <bool labelled>
class drawer {
 public:
  // `labels` and `names` may be null: no search labels, no names.
  drawer(blockWriter& out, int depth, bool ascii, player root,
         searchLabels* labels, breadthFirstNumbers* names)
      : out_(out),
        root_(root),
        limit_(depth < 0 ? std::numeric_limits<int>::max() : depth),
        pieces_(ascii ? asciiStrokes : boxStrokes),
        signs_(ascii ? asciiSigns : unicodeSigns),
        labels_(labels),
        names_(names) {}

  // Draws the question: no values but the leaves'.
  void blankOut() { blank_ = true; }

  // Inlined into the search, as the plain drawer once was by itself.
  [[gnu::always_inline]] void enter(const searchStep& step) {
    // Labels and names are for the positions drawn: the labels were taken
    // to the same depth, and names are counted a level at a time.
    searchLabel label;
    bool hasLabel = false;
    if constexpr (labelled) {
      if (labels_ && step.children != 0 && step.depth <= limit_) {
        label = labels_->front();
        labels_->pop_front();
        hasLabel = true;
      }
    }
    if (step.depth > limit_) {
      ++hidden_;
      return;
    }
    node& position = *step.position;
    char* at = out_.reserve(lineRoom);
    at = indent(at, step.depth, step.last);
    if constexpr (labelled) {
      if (names_) at = putText(putName(at, names_->take(*step.position, step.depth)), " ");
    }
    if (position.getChildCount() == 0) {
      at = putText(at, "leaf ");
    } else {
      at = putText(at, maximizes(position.getLevel(), root_) ? "max " : "min ");
      openLevel(step.depth, step.last);
    }
    if (labelled && hasLabel) {
      at = putBounded(at, label.value, label.bound, signs_);
      at = putWindow(putText(at, " "), label.window);
    } else if (blank_ && position.getChildCount() != 0) {
      --at;  // the blank after "max" or "min"
    } else {
      at = putDecimal(at, position.getValue());
    }
    out_.commit(endLine(at, step.onLine));
    if (step.depth == limit_) hidden_ = 0;
  }

  void skip(const searchStep& step) {
    const std::uint64_t positions = measureTree(*step.position).positions;
    if (step.depth > limit_) {
      hidden_ += positions;
      return;
    }
    char* at = out_.reserve(lineRoom);
    at = indent(at, step.depth, step.last);
    if constexpr (labelled) {
      if (names_) {
        at = putText(putName(at, names_->next(*step.position, step.depth)), " ");
        names_->pass(*step.position, step.depth);
      }
    }
    at = putText(at, "pruned, ");
    at = count(at, positions);
    out_.commit(endLine(at, step.onLine));
  }

  void leave(const searchStep& step, int) {
    if (step.depth != limit_ || step.position->getChildCount() == 0) return;
    char* at = out_.reserve(lineRoom);
    at = indent(at, step.depth + 1, true);
    at = putText(at, "not drawn, ");
    at = count(at, hidden_);
    out_.commit(endLine(at, step.onLine));
  }

 private:
  // Enough for any line: "[N] ", drawnLevels - 1 strokes of at most 6
  // bytes, a branch, and the longest text with its count, or a name, a
  // bound, a value and a window.
  static constexpr std::size_t lineRoom = 256;

  // Writes the indentation of a line `depth` levels down: a stroke for
  // each level above it that is shown, then the branch to the line.
  char* indent(char* at, int depth, bool last) {
    if (depth == 0) return at;
    const auto level = static_cast<std::size_t>(depth);
    if (level + 2 > start_.size()) start_.resize(level + 2);
    const std::size_t leftOut = (level - 1) / drawnLevels * drawnLevels;
    if (leftOut != 0) {
      at = putText(at, "[");
      at = putDecimal(at, std::uint64_t{leftOut});
      at = putText(at, "] ");
    }
    const std::size_t from = start_[leftOut + 1];
    if (start_[level] != from) {
      at = putText(
          at, std::string_view(columns_.data() + from, start_[level] - from));
    }
    return (last ? pieces_.lastBranch : pieces_.branch).put(at);
  }

  // After the line of a position `depth` levels down that has children:
  // the stroke its children's lines show for it.
  void openLevel(int depth, bool last) {
    if (depth == 0) return;
    const auto level = static_cast<std::size_t>(depth);
    columns_.resize(start_[level]);
    columns_ += (last ? pieces_.blank : pieces_.bar).text();
    start_[level + 1] = columns_.size();
  }

  static char* count(char* at, std::uint64_t positions) {
    at = putDecimal(at, positions);
    return positions == 1 ? putText(at, " position")
                          : putText(at, " positions");
  }

  static char* endLine(char* at, bool onLine) {
    return onLine ? putText(at, " *\n") : putText(at, "\n");
  }

  blockWriter& out_;
  const player root_;
  const int limit_;
  const strokeSet pieces_;
  const boundSigns signs_;
  searchLabels* labels_;  // those of the positions still to draw
  breadthFirstNumbers* names_;
  bool blank_ = false;
  // The strokes under the open positions, one a level from level 1 on;
  // the one for level i starts at start_[i].
  std::string columns_;
  std::vector<std::size_t> start_ = {0, 0};
  // Positions below the last drawn level, under the open one on it.
  std::uint64_t hidden_ = 0;
};

}  // namespace

void drawTree(node& root, std::ostream& out, int depth, bool ascii,
              pictureLabels labels, searchRules rules) {
  blockWriter writer(out);
  if (labels.blank) {
    std::optional<breadthFirstNumbers> names;
    if (labels.names) names.emplace(root, namesByPosition(rules));
    drawer<true> lines(writer, depth, ascii, rules.root, nullptr,
                       names ? &*names : nullptr);
    lines.blankOut();
    walkWhole(root, lines);
    return;
  }
  if (!labels.search && !labels.names) {
    drawer<false> lines(writer, depth, ascii, rules.root, nullptr, nullptr);
    searchTree(root, lines, rules);
    return;
  }
  searchLabels known;
  if (labels.search) known = searchLabelsOf(root, depth, rules);
  std::optional<breadthFirstNumbers> names;
  if (labels.names) names.emplace(root, namesByPosition(rules));
  drawer<true> lines(writer, depth, ascii, rules.root,
                     labels.search ? &known : nullptr,
                     names ? &*names : nullptr);
  searchTree(root, lines, rules);
}
