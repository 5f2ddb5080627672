#include "outputs/json.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/block_writer.h"
#include "outputs/names.h"
#include "outputs/pruned_leaves.h"
#include "outputs/search_figures.h"
#include "search/search.h"

namespace {

// Writes each pruned path as a JSON array, separated by ", ".
struct prunedPathWriter {
  blockWriter& out;
  pathTracker tracker;
  bool first = true;
  template <class Path>
  void write(const Path& path) {
    constexpr std::size_t room = 32;
    char* at = out.reserve(room);
    at = first ? putText(at, "[") : putText(at, ", [");
    first = false;
    bool head = true;
    for (std::size_t move : path) {
      if (!head) {
        out.commit(at);
        at = out.reserve(room);
        at = putText(at, ", ");
      }
      head = false;
      at = putDecimal(at, std::uint64_t{move});
    }
    *at++ = ']';
    out.commit(at);
  }
  void enter(const searchStep& step) { tracker.at(step); }
  void skip(const searchStep& step) {
    tracker.at(step);
    write(tracker.path());
  }
  void leave(const searchStep&, int) {}
};

// How many move numbers of pruned paths the JSON writer keeps from its
// first search: paths beyond that are found again by a second one.
constexpr std::size_t keptMoves = std::size_t{1} << 20;

// Keeps the pruned paths while they fit in keptMoves, each as its length
// followed by its moves.
struct prunedPathKeeper {
  pathTracker tracker;
  std::vector<std::size_t> kept;
  bool overflowed = false;
  void enter(const searchStep& step) { tracker.at(step); }
  void skip(const searchStep& step) {
    if (overflowed) return;
    tracker.at(step);
    const pathTracker::view path = tracker.path();
    if (kept.size() + 1 + path.size() > keptMoves) {
      overflowed = true;
      kept.clear();
      kept.shrink_to_fit();
      return;
    }
    kept.push_back(path.size());
    kept.insert(kept.end(), path.begin(), path.end());
  }
  void leave(const searchStep&, int) {}
};

// Writes `"names": {...}`: each position's path, its moves joined by ".",
// "" for the root, to its name, in written order. Without recursion; memory
// is the open positions' path and counts.
void writeNames(node& root, blockWriter& out) {
  breadthFirstNumbers numbers(root);
  char name[longestName];
  out << "\"names\": {\"\": \"";
  out << std::string_view(
      name, static_cast<std::size_t>(putName(name, numbers.take(0)) - name));
  out << '"';
  struct open {
    node* position;
    std::size_t next;
    std::size_t pathLength;  // of `path` up to this position
  };
  std::vector<open> stack{{&root, 0, 0}};
  std::string path;
  while (!stack.empty()) {
    open& at = stack.back();
    if (at.next == at.position->getChildCount()) {
      stack.pop_back();
      continue;
    }
    node* child = at.position->getChildAt(static_cast<int>(at.next++));
    path.resize(at.pathLength);
    if (!path.empty()) path += '.';
    path += std::to_string(at.next);
    const int depth = static_cast<int>(stack.size());
    out << ", \"" << path << "\": \"";
    out << std::string_view(
        name,
        static_cast<std::size_t>(putName(name, numbers.take(depth)) - name));
    out << '"';
    if (child->getChildCount() != 0) stack.push_back({child, 0, path.size()});
  }
  out << '}';
}

// The "search" key: what the algorithm asked for did, with a comma before.
void writeSearchKey(node& root, const algorithmRules& figures,
                    blockWriter& out) {
  out << ", \"search\": "
      << std::string_view(searchFiguresJson(runAlgorithm(root, figures)));
}

}  // namespace

void writeJson(node& root, std::ostream& stream, searchRules rules,
               std::string_view recordKeys, bool names,
               const algorithmRules* experiment) {
  // Kept from record to record on each thread, with the room it took: a
  // batch writes a record for each of a million small trees.
  thread_local prunedPathKeeper keeper;
  keeper.kept.clear();
  keeper.overflowed = false;
  const treeAnalysis figures = analyzeTree(root, keeper, rules);
  const treeSize& size = figures.size;
  const searchFigures& search = figures.search;
  const int value = root.getValue();
  const std::size_t moves = root.getChildCount();
  blockWriter out(stream);
  // The pieces of known bound go straight into the block's room, each
  // number by putDecimal, which may write past its end within the room.
  constexpr std::size_t room = 64;
  out << '{' << recordKeys;
  char* at = out.reserve(room);
  at = putText(at, "\"value\": ");
  at = putDecimal(at, value);
  at = putText(at, ", \"best_moves\": [");
  out.commit(at);
  bool first = true;
  for (std::size_t move = 0; move < moves; ++move) {
    if (root.getChildAt(static_cast<int>(move))->getValue() == value) {
      at = out.reserve(room);
      if (!first) at = putText(at, ", ");
      first = false;
      at = putDecimal(at, std::uint64_t{move + 1});
      out.commit(at);
    }
  }
  out << "], \"move_values\": [";
  for (std::size_t move = 0; move < moves; ++move) {
    at = out.reserve(room);
    if (move != 0) at = putText(at, ", ");
    at = putDecimal(at, root.getChildAt(static_cast<int>(move))->getValue());
    out.commit(at);
  }
  out << "], \"line\": [";
  first = true;
  for (const lineStep& step : lineOfPlay(root)) {
    at = out.reserve(room);
    if (!first) at = putText(at, ", ");
    first = false;
    at = putText(at, "{\"move\": ");
    at = putDecimal(at, std::uint64_t{step.move});
    at = putText(at, ", \"value\": ");
    at = putDecimal(at, step.value);
    *at++ = '}';
    out.commit(at);
  }
  at = out.reserve(4 * room);
  at = putText(at, "], \"positions\": ");
  at = putDecimal(at, std::uint64_t{size.positions});
  at = putText(at, ", \"leaves\": ");
  at = putDecimal(at, std::uint64_t{size.leaves});
  at = putText(at, ", \"height\": ");
  at = putDecimal(at, size.height);
  at = putText(at, ", \"alpha_beta\": {\"value\": ");
  at = putDecimal(at, search.value);
  at = putText(at, ", \"visited\": ");
  at = putDecimal(at, std::uint64_t{search.visited});
  at = putText(at, ", \"leaves_visited\": ");
  at = putDecimal(at, std::uint64_t{search.leavesVisited});
  at = putText(at, ", \"pruned\": [");
  out.commit(at);
  prunedPathWriter paths{out, {}};
  if (keeper.overflowed) {
    searchTree(root, paths, rules);
  } else {
    const std::size_t* const kept = keeper.kept.data();
    for (std::size_t i = 0; i < keeper.kept.size(); i += 1 + kept[i]) {
      paths.write(pathTracker::view{kept + i + 1, kept + i + 1 + kept[i]});
    }
  }
  out << ']';
  // The leaves inside the pruned subtrees, the homework's answer, take a
  // second search, made only when something is pruned.
  out << ", \"pruned_leaves\": [";
  bool firstLeaf = true;
  auto writeLeaf = [&](int leaf) {
    char* at = out.reserve(room);
    if (!firstLeaf) at = putText(at, ", ");
    firstLeaf = false;
    at = putDecimal(at, leaf);
    out.commit(at);
    return true;
  };
  if (search.pruned != 0) {
    prunedLeaves<decltype(writeLeaf)&> leaves{writeLeaf};
    searchTree(root, leaves, rules);
  }
  out << "]}";
  if (experiment != nullptr) writeSearchKey(root, *experiment, out);
  if (names) {
    out << ", ";
    writeNames(root, out);
  }
  out << "}\n";
}

void writeErrorJson(std::ostream& stream, std::string_view recordKeys,
                    std::string_view message,
                    std::optional<std::size_t> line,
                    std::optional<std::size_t> column) {
  std::string json = "{";
  json += recordKeys;
  json += "\"error\": {\"message\": ";
  appendJsonString(json, message);
  if (line) json += ", \"line\": " + std::to_string(*line);
  if (column) json += ", \"column\": " + std::to_string(*column);
  json += "}}\n";
  stream << json;
}

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else {
      // The length a lead byte announces, and the bounds of the first
      // continuation byte, which rule out overlong forms and surrogates.
      std::size_t length = 0;
      unsigned char low = 0x80, high = 0xbf;
      if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
      } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        if (c == 0xe0) low = 0xa0;
        if (c == 0xed) high = 0x9f;
      } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        if (c == 0xf0) low = 0x90;
        if (c == 0xf4) high = 0x8f;
      }
      bool wellFormed = length != 0 && i + length <= text.size();
      for (std::size_t k = 1; wellFormed && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        wellFormed = k == 1 ? next >= low && next <= high
                            : next >= 0x80 && next <= 0xbf;
      }
      if (wellFormed) {
        out.append(text.substr(i, length));
        i += length;
      } else {
        out += "\xef\xbf\xbd";
        ++i;
      }
    }
  }
  out += '"';
}
