#include "json_trace.h"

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

// A searchTree visitor that follows the window and writes each event as a
// line.
class jsonTracer {
 public:
  static constexpr bool followsWindow = true;

  jsonTracer(blockWriter& out, int depth)
      : out_(out),
        limit_(depth < 0 ? std::numeric_limits<int>::max() : depth) {}

  void enter(const searchStep& step, searchPlayer player, searchWindow window) {
    if (step.depth > limit_) return;
    extendPath(step);
    out_ << "{\"event\": \"enter\", \"path\": [";
    out_ << path(step.depth);
    char* at = out_.reserve(lineRoom);
    at = putText(at, player == searchPlayer::max   ? "], \"player\": \"max\""
                     : player == searchPlayer::min ? "], \"player\": \"min\""
                                                   : "], \"player\": \"leaf\"");
    out_.commit(windowEnd(at, window));
  }

  void cut(const searchStep& step, const searchCut& cut) {
    if (step.depth > limit_) return;
    const std::string_view own = path(step.depth);
    out_ << "{\"event\": \"cut\", \"path\": [" << own;
    char* at = out_.reserve(lineRoom);
    at = putText(at, "], \"value\": ");
    at = putDecimal(at, cut.value);
    at = putText(at, ", \"alpha\": ");
    at = putDecimal(at, cut.window.alpha);
    at = putText(at, ", \"beta\": ");
    at = putDecimal(at, cut.window.beta);
    out_.commit(putText(at, ", \"skipped\": ["));
    for (std::size_t move = cut.firstSkipped; move <= step.children; ++move) {
      out_ << (move == cut.firstSkipped ? "[" : ", [") << own;
      at = out_.reserve(lineRoom);
      if (!own.empty()) at = putText(at, ", ");
      at = putDecimal(at, std::uint64_t{move});
      out_.commit(putText(at, "]"));
    }
    out_ << "]}\n";
  }

  void skip(const searchStep&) {}

  void leave(const searchStep& step, const searchOutcome& outcome) {
    if (step.depth > limit_) return;
    out_ << "{\"event\": \"leave\", \"path\": [" << path(step.depth);
    char* at = out_.reserve(lineRoom);
    at = putText(at, "], \"value\": ");
    at = putDecimal(at, outcome.value);
    at = putText(
        at, outcome.bound == searchBound::exact   ? ", \"bound\": \"exact\""
            : outcome.bound == searchBound::lower ? ", \"bound\": \"lower\""
                                                  : ", \"bound\": \"upper\"");
    out_.commit(windowEnd(at, outcome.window));
  }

 private:
  // Enough for the fixed text of a line after its path, with its numbers
  // and what putDecimal writes past them.
  static constexpr std::size_t lineRoom = 128;

  static char* windowEnd(char* at, searchWindow window) {
    at = putText(at, ", \"alpha\": ");
    at = putDecimal(at, window.alpha);
    at = putText(at, ", \"beta\": ");
    at = putDecimal(at, window.beta);
    return putText(at, "}\n");
  }

  // The path of the position `depth` levels down, whose moves are those
  // of its parent's path and one more, as "2, 1".
  void extendPath(const searchStep& step) {
    if (step.depth == 0) return;
    const auto level = static_cast<std::size_t>(step.depth);
    if (level >= pathEnd_.size()) pathEnd_.resize(2 * level);
    text_.resize(pathEnd_[level - 1]);
    if (level > 1) text_ += ", ";
    char digits[blockWriter::maxDigits];
    text_.append(digits,
                 static_cast<std::size_t>(
                     putDecimal(digits, std::uint64_t{step.move}) - digits));
    pathEnd_[level] = text_.size();
  }
  std::string_view path(int depth) const {
    return {text_.data(), pathEnd_[static_cast<std::size_t>(depth)]};
  }

  blockWriter& out_;
  const int limit_;
  std::string text_;  // the path of the position last entered
  // Where the path of the position on each level ends in text_.
  std::vector<std::size_t> pathEnd_ = std::vector<std::size_t>(64);
};

}  // namespace

void writeJsonTrace(node& root, std::ostream& out, int depth,
                    player rootPlayer) {
  blockWriter writer(out);
  jsonTracer tracer(writer, depth);
  searchTree(root, tracer, rootPlayer);
}
