/*
 * Draws random trees as text and filters them by how many positions a search leaves unvisited.
 * shapeProblem must have accepted the shape first: the bounded drawing, and the end of the hunt
 * for an unused leaf value, rest on it. generateTrees passes one generator through the whole run,
 * so a rejected tree still moves the sequence on. A candidate is parsed and searched only when a
 * minimum is asked for.
 */
#include "run/generate.h"

#include <algorithm>
#include <ostream>
#include <unordered_set>
#include <vector>

#include "outputs/outputs.h"
#include "reading/reading.h"

namespace {

constexpr std::int64_t lowestLeaf = -2147483647;
constexpr std::int64_t highestLeaf = 2147483647;

// a * b and a + b, held at `cap` once past it.
std::uint64_t timesCapped(std::uint64_t a, std::uint64_t b, std::uint64_t cap) {
  // Dividing first keeps the product from wrapping: with cap 1000001, a = 3 and b = 400000, cap /
  // a is 333333, so the cap is returned.
  if (a != 0 && b > cap / a) return cap;
  return a * b > cap ? cap : a * b;
}

// The positions and the leaves of the largest tree `shape` allows, each
// held just past mostGeneratedPositions.
struct largest {
  std::uint64_t positions = 1;
  std::uint64_t leaves = 0;
};
largest largestTree(const treeShape& shape) {
  constexpr std::uint64_t cap = mostGeneratedPositions + 1;
  largest out;
  std::uint64_t level = 1;  // positions on the current level
  // Depth 3 with fan-out 3 adds levels of 3, 9 and 27 to the root: 40 positions, 27 leaves. Once a
  // level reaches the cap, so do the positions, and the loop can stop.
  for (int depth = 1; depth <= shape.depthHigh && level < cap; ++depth) {
    level = timesCapped(level, static_cast<std::uint64_t>(shape.fanoutHigh),
                        cap);
    out.positions = std::min(cap, out.positions + level);
  }
  out.leaves = level;
  return out;
}

// Good for one tree: taken_ is not cleared, so each tree needs its own drawer.
class drawer {
 public:
  drawer(const treeShape& shape, seededRandom& random)
      : shape_(shape), random_(random) {}

  // Without recursion: one count of children still to draw a level.
  std::string tree() {
    std::string text = "(";
    // The last entry belongs to the innermost open group, so the size is the depth of the child
    // drawn next; a zero closes that group.
    std::vector<std::int64_t> left{children()};
    while (!left.empty()) {
      if (left.back() == 0) {
        text += ')';
        left.pop_back();
        continue;
      }
      const int depth = static_cast<int>(left.size());
      if (text.back() != '(') text += ',';
      --left.back();
      // below(2) is drawn only where both kinds are allowed; an extra draw would change what a
      // seed yields.
      const bool leaf = depth >= shape_.depthHigh ||
                        (depth >= shape_.depthLow && random_.below(2) == 0);
      if (leaf) {
        text += std::to_string(value());
      } else {
        text += '(';
        left.push_back(children());
      }
    }
    return text;
  }

 private:
  std::int64_t children() {
    return random_.between(shape_.fanoutLow, shape_.fanoutHigh);
  }
  std::int64_t value() {
    for (;;) {
      const std::int64_t v = random_.between(shape_.valueLow, shape_.valueHigh);
      // insert reports false for a value already used; the loop ends because shapeProblem ensured
      // enough values for the leaves.
      if (!shape_.distinct || taken_.insert(v).second) return v;
    }
  }

  const treeShape& shape_;
  seededRandom& random_;
  std::unordered_set<std::int64_t> taken_;
};

// The positions a search under `rules` leaves unvisited in `text`.
std::uint64_t unvisited(const std::string& text, const searchRules& rules) {
  readingRules reading;
  reading.root = rules.root;
  node root = evaluateText(text, reading);
  return measureTree(root).positions - searchFiguresOf(root, rules).visited;
}

}  // namespace

std::optional<std::string> shapeProblem(const treeShape& shape) {
  if (shape.depthLow < 1 || shape.depthHigh > maxDepth - 1 ||
      shape.depthLow > shape.depthHigh) {
    return "--depth=D takes a height from 1 to " +
           std::to_string(maxDepth - 1) + ", or D1-D2 with D1 <= D2";
  }
  if (shape.fanoutLow < 1 || shape.fanoutLow > shape.fanoutHigh) {
    return std::string(
        "--fanout=F takes a number of children, 1 or more, or F1-F2 with "
        "F1 <= F2");
  }
  if (shape.valueLow < lowestLeaf || shape.valueHigh > highestLeaf ||
      shape.valueLow > shape.valueHigh) {
    return std::string(
        "--values=LO..HI takes LO <= HI, both from -2147483647 to "
        "2147483647");
  }
  const largest most = largestTree(shape);
  if (most.positions > mostGeneratedPositions) {
    return "a tree of --depth=" + std::to_string(shape.depthHigh) +
           " and --fanout=" + std::to_string(shape.fanoutHigh) +
           " could have more than " + std::to_string(mostGeneratedPositions) +
           " positions, the most --generate writes";
  }
  const auto values =
      static_cast<std::uint64_t>(shape.valueHigh - shape.valueLow) + 1;
  // The leaf count is exact here, as a capped one has failed the test above. The defaults with
  // distinct are refused: 27 leaves, 21 values in 0..20.
  if (shape.distinct && most.leaves > values) {
    return "--distinct: a tree could have " + std::to_string(most.leaves) +
           " leaves, more than the " + std::to_string(values) +
           " values of --values=" + std::to_string(shape.valueLow) + ".." +
           std::to_string(shape.valueHigh);
  }
  return std::nullopt;
}

std::string randomTreeText(const treeShape& shape, seededRandom& random) {
  return drawer(shape, random).tree();
}

int generateTrees(const generateRequest& request, std::ostream& out,
                  std::ostream& err) {
  seededRandom random(request.seed);
  for (std::uint64_t written = 0; written < request.count; ++written) {
    std::string text = randomTreeText(request.shape, random);
    // tries counts the trees drawn for this output line, the first included, and starts again with
    // the next line.
    for (int tries = 1; request.minPruned != 0 &&
                        unvisited(text, request.rules) < request.minPruned;
         ++tries) {
      if (tries == mostGenerateTries) {
        out.flush();
        err << "tarvok: --min-pruned=" << request.minPruned << ": "
            << mostGenerateTries
            << " trees in a row left fewer positions unvisited; allow "
               "larger trees or ask for fewer\n";
        return 1;
      }
      text = randomTreeText(request.shape, random);
    }
    out << text << '\n';
    if (!out) break;
  }
  out.flush();
  if (out) return 0;
  err << "tarvok: cannot write to standard output\n";
  return 1;
}
