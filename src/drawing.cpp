#include "drawing.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis.h"
#include "block_writer.h"

namespace {

// The four pieces a line's indentation is made of.
struct strokeSet {
  std::string_view branch;      // before a position with siblings below it
  std::string_view lastBranch;  // before the last of its siblings
  std::string_view bar;         // under a position with siblings below it
  std::string_view blank;       // under the last of its siblings
};

constexpr strokeSet boxStrokes{"├── ", "└── ", "│   ", "    "};
constexpr strokeSet asciiStrokes{"|-- ", "`-- ", "|   ", "    "};

// A searchTree visitor that writes one line for each position or pruned
// subtree, and one for what lies below the last drawn level.
class drawer {
 public:
  drawer(blockWriter& out, int depth, bool ascii)
      : out_(out),
        limit_(depth < 0 ? std::numeric_limits<int>::max() : depth),
        pieces_(ascii ? asciiStrokes : boxStrokes) {}

  void enter(const searchStep& step) {
    if (step.depth > limit_) {
      ++hidden_;
      return;
    }
    node& position = *step.position;
    const bool inner = position.getChildCount() != 0;
    indent(step.depth, step.last);
    if (!inner) {
      out_ << "leaf ";
    } else {
      out_ << (position.getLevel() % 2 == 0 ? "max " : "min ");
      openLevel(step.depth, step.last);
    }
    out_ << position.getValue();
    endLine(step.onLine);
    if (step.depth == limit_) hidden_ = 0;
  }

  void skip(const searchStep& step) {
    const std::uint64_t positions = measureTree(*step.position).positions;
    if (step.depth > limit_) {
      hidden_ += positions;
      return;
    }
    indent(step.depth, step.last);
    out_ << "pruned, ";
    count(positions);
    endLine(step.onLine);
  }

  void leave(const searchStep& step, int) {
    if (step.depth != limit_ || step.position->getChildCount() == 0) return;
    indent(step.depth + 1, true);
    out_ << "not drawn, ";
    count(hidden_);
    endLine(step.onLine);
  }

 private:
  // Writes the indentation of a line `depth` levels down: a stroke for
  // each level above it that is shown, then the branch to the line.
  void indent(int depth, bool last) {
    if (depth == 0) return;
    const auto level = static_cast<std::size_t>(depth);
    if (level + 2 > start_.size()) start_.resize(level + 2);
    const std::size_t leftOut = (level - 1) / drawnLevels * drawnLevels;
    if (leftOut != 0) out_ << '[' << std::uint64_t{leftOut} << "] ";
    const std::size_t from = start_[leftOut + 1];
    out_ << std::string_view(columns_).substr(from, start_[level] - from);
    out_ << (last ? pieces_.lastBranch : pieces_.branch);
  }

  // After the line of a position `depth` levels down that has children:
  // the stroke its children's lines show for it.
  void openLevel(int depth, bool last) {
    if (depth == 0) return;
    const auto level = static_cast<std::size_t>(depth);
    columns_.resize(start_[level]);
    columns_ += last ? pieces_.blank : pieces_.bar;
    start_[level + 1] = columns_.size();
  }

  void count(std::uint64_t positions) {
    out_ << positions << (positions == 1 ? " position" : " positions");
  }

  void endLine(bool onLine) { out_ << (onLine ? " *\n" : "\n"); }

  blockWriter& out_;
  const int limit_;
  const strokeSet pieces_;
  // The strokes under the open positions, one a level from level 1 on;
  // the one for level i starts at start_[i].
  std::string columns_;
  std::vector<std::size_t> start_ = {0, 0};
  // Positions below the last drawn level, under the open one on it.
  std::uint64_t hidden_ = 0;
};

}  // namespace

void drawTree(node& root, std::ostream& out, int depth, bool ascii) {
  blockWriter writer(out);
  drawer lines(writer, depth, ascii);
  searchTree(root, lines);
}
