// What the search's own outputs must satisfy for any evaluated tree, for
// the fuzz target and the tests: the events that searchTree tells a visitor
// following the window replay a plain recursive alpha-beta search over the
// tree, window by window; every value backed up is an end of the range its
// reading proves, and its label holds against minimax; the cuts skip
// exactly the pruned paths; and the trace, the JSON trace, the names and
// the --search pictures are, byte for byte, what a plain writer makes of
// those events.
#ifndef TARVOK_SUPPORT_TRACE_CHECK_H_
#define TARVOK_SUPPORT_TRACE_CHECK_H_

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "outputs/outputs.h"
#include "search/search.h"
#include "tree/tree.h"

namespace traceCheck {

// One call that searchTree made.
struct event {
  enum kind { enter, cut, skip, leave } what = enter;
  node* position = nullptr;
  int depth = 0;
  std::size_t move = 0;
  std::size_t children = 0;
  searchPlayer player = searchPlayer::leaf;  // enter
  searchWindow window;                       // enter, cut, leave
  int value = 0;                             // cut, leave
  searchBound bound = searchBound::exact;    // leave
  std::int64_t low = 0;                      // leave
  std::int64_t high = 0;                     // leave
  std::size_t firstSkipped = 0;              // cut
};

struct recorder {
  static constexpr bool followsWindow = true;
  std::vector<event> events;
  event at(event::kind what, const searchStep& step) {
    event e;
    e.what = what;
    e.position = step.position;
    e.depth = step.depth;
    e.move = step.move;
    e.children = step.children;
    return e;
  }
  void enter(const searchStep& step, searchPlayer player, searchWindow window) {
    event e = at(event::enter, step);
    e.player = player;
    e.window = window;
    events.push_back(e);
  }
  void cut(const searchStep& step, const searchCut& cut) {
    event e = at(event::cut, step);
    e.value = cut.value;
    e.window = cut.window;
    e.firstSkipped = cut.firstSkipped;
    events.push_back(e);
  }
  void skip(const searchStep& step) { events.push_back(at(event::skip, step)); }
  void leave(const searchStep& step, const searchOutcome& outcome) {
    event e = at(event::leave, step);
    e.value = outcome.value;
    e.bound = outcome.bound;
    e.window = outcome.window;
    e.low = outcome.low;
    e.high = outcome.high;
    events.push_back(e);
  }
};

inline bool sameWindow(searchWindow a, searchWindow b) {
  return a.alpha == b.alpha && a.beta == b.beta;
}

// Alpha-beta as a textbook writes it, recursively, checking each event
// against it as it goes.
template <class Broken>
struct replay {
  const std::vector<event>& events;
  Broken& broken;
  std::size_t next = 0;
  bool failed = false;

  struct result {
    int value;
    std::int64_t low;
    std::int64_t high;
  };

  const event* take(event::kind what, node* position, const char* name) {
    if (failed) return nullptr;
    if (next == events.size() || events[next].what != what ||
        events[next].position != position) {
      failed = true;
      broken(name);
      return nullptr;
    }
    return &events[next++];
  }
  void require(bool holds, const char* what) {
    if (!holds && !failed) {
      failed = true;
      broken(what);
    }
  }

  result walk(node* n, searchWindow window) {
    const std::size_t count = n->getChildCount();
    const bool maximizing = n->getLevel() % 2 == 0;
    const event* in = take(event::enter, n, "enter event out of order");
    if (in == nullptr) return {};
    require(sameWindow(in->window, window), "window at enter");
    require(in->player == (count == 0   ? searchPlayer::leaf
                           : maximizing ? searchPlayer::max
                                        : searchPlayer::min),
            "player");
    if (count == 0) {
      const int v = n->getValue();
      const event* out = take(event::leave, n, "leaf leave out of order");
      if (out == nullptr) return {};
      require(out->value == v && out->low == v && out->high == v &&
                  out->bound == searchBound::exact,
              "a position without children is exactly its value");
      require(sameWindow(out->window, window), "leaf window at leave");
      return {v, v, v};
    }
    int value = maximizing ? INT_MIN : INT_MAX;
    std::int64_t low = maximizing ? noLowerEnd : noUpperEnd;
    std::int64_t high = low;
    for (std::size_t i = 0; i < count && !failed; ++i) {
      const result r = walk(n->getChildAt(static_cast<int>(i)), window);
      if (failed) return {};
      if (maximizing) {
        value = std::max(value, r.value);
        low = std::max(low, r.low);
        high = std::max(high, r.high);
      } else {
        value = std::min(value, r.value);
        low = std::min(low, r.low);
        high = std::min(high, r.high);
      }
      const bool stop =
          maximizing ? value >= window.beta : value <= window.alpha;
      if (stop) {
        if (i + 1 < count) {
          const event* c = take(event::cut, n, "cut event missing");
          if (c == nullptr) return {};
          require(c->value == value && sameWindow(c->window, window) &&
                      c->firstSkipped == i + 2,
                  "cut value, window or first skipped move");
          for (std::size_t j = i + 1; j < count; ++j) {
            take(event::skip, n->getChildAt(static_cast<int>(j)),
                 "skip out of order");
          }
          (maximizing ? high : low) = maximizing ? noUpperEnd : noLowerEnd;
        }
        break;
      }
      if (maximizing) window.alpha = std::max(window.alpha, value);
      if (!maximizing) window.beta = std::min(window.beta, value);
    }
    const event* out = take(event::leave, n, "leave out of order");
    if (out == nullptr) return {};
    require(out->value == value, "value backed up");
    require(out->low == low && out->high == high, "range proved");
    require(sameWindow(out->window, window), "window left with");
    return {value, low, high};
  }
};

// The label of a leave event, as the check itself would write it.
inline std::string bounded(const event& e, bool ascii) {
  const std::string v = std::to_string(e.value);
  if (e.bound == searchBound::upper) return (ascii ? "<= " : "≤ ") + v;
  if (e.bound == searchBound::lower) return (ascii ? ">= " : "≥ ") + v;
  return v;
}

inline std::string windowEnd(int end) {
  if (end == INT_MIN) return "-inf";
  if (end == INT_MAX) return "+inf";
  return std::to_string(end);
}

inline std::string windowText(searchWindow w) {
  return "[" + windowEnd(w.alpha) + ", " + windowEnd(w.beta) + "]";
}

inline std::string letters(std::uint64_t number) {
  std::string name;
  for (std::uint64_t n = number + 1; n != 0; n = (n - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return name;
}

// Each position's number in breadth-first order, by a queue.
inline std::unordered_map<const node*, std::uint64_t> breadthFirst(node& root) {
  std::unordered_map<const node*, std::uint64_t> number;
  std::deque<node*> queue{&root};
  while (!queue.empty()) {
    node* n = queue.front();
    queue.pop_front();
    number.emplace(n, number.size());
    for (std::size_t i = 0; i < n->getChildCount(); ++i) {
      queue.push_back(n->getChildAt(static_cast<int>(i)));
    }
  }
  return number;
}

// The traces a plain writer makes of `events`, to `limit` levels.
struct expectedTraces {
  std::string json;
  std::string text;
};

inline expectedTraces writeExpected(
    const std::vector<event>& events, int limit, bool ascii,
    const std::unordered_map<const node*, std::uint64_t>* names) {
  expectedTraces out;
  std::vector<std::size_t> moves;
  auto jsonPath = [&](int depth) {
    std::string p;
    for (int i = 0; i < depth; ++i) {
      p += (i ? ", " : "") + std::to_string(moves[static_cast<std::size_t>(i)]);
    }
    return p;
  };
  auto textPath = [&](int depth) {
    if (depth == 0) return std::string("root");
    std::string p;
    for (int i = 0; i < depth; ++i) {
      p += (i ? "." : "") + std::to_string(moves[static_cast<std::size_t>(i)]);
    }
    return p;
  };
  auto nameOf = [&](const node* n) {
    return names ? " " + letters(names->at(n)) : std::string();
  };
  auto window = [](searchWindow w) {
    return ", \"alpha\": " + std::to_string(w.alpha) +
           ", \"beta\": " + std::to_string(w.beta) + "}\n";
  };
  const char* const players[] = {"max", "min", "leaf"};
  const char* const bounds[] = {"exact", "lower", "upper"};
  for (const event& e : events) {
    if (e.what == event::enter || e.what == event::skip) {
      moves.resize(static_cast<std::size_t>(e.depth));
      if (e.depth != 0) moves.back() = e.move;
    }
    if (e.what == event::skip || e.depth > limit) continue;
    std::string indent;
    const int leftOut = e.depth == 0 ? 0 : (e.depth - 1) / 16 * 16;
    if (leftOut != 0) indent = "[" + std::to_string(leftOut) + "] ";
    indent += std::string(2 * static_cast<std::size_t>(e.depth - leftOut), ' ');
    const std::string head = "{\"event\": \"";
    const std::string own = "\", \"path\": [" + jsonPath(e.depth) + "]";
    switch (e.what) {
      case event::enter:
        out.json += head + "enter" + own + ", \"player\": \"" +
                    players[static_cast<int>(e.player)] + "\"" +
                    window(e.window);
        out.text += indent + "enter " + textPath(e.depth) + nameOf(e.position) +
                    ": " + players[static_cast<int>(e.player)] + " " +
                    windowText(e.window) + "\n";
        break;
      case event::cut: {
        const bool maximizing = e.position->getLevel() % 2 == 0;
        std::string json =
            head + "cut" + own + ", \"value\": " + std::to_string(e.value) +
            ", \"alpha\": " + std::to_string(e.window.alpha) +
            ", \"beta\": " + std::to_string(e.window.beta) + ", \"skipped\": [";
        std::string text =
            indent + "cut " + textPath(e.depth) + nameOf(e.position) + ": " +
            std::to_string(e.value) + " " +
            (maximizing ? std::string(ascii ? ">=" : "≥") + " beta " +
                              windowEnd(e.window.beta)
                        : std::string(ascii ? "<=" : "≤") + " alpha " +
                              windowEnd(e.window.alpha)) +
            ", skips ";
        for (std::size_t m = e.firstSkipped; m <= e.children; ++m) {
          const std::string sep = m == e.firstSkipped ? "" : ", ";
          json += sep + "[" + jsonPath(e.depth) + (e.depth ? ", " : "") +
                  std::to_string(m) + "]";
          text += sep + (e.depth ? textPath(e.depth) + "." : "") +
                  std::to_string(m) +
                  nameOf(e.position->getChildAt(static_cast<int>(m) - 1));
        }
        out.json += json + "]}\n";
        out.text += text + "\n";
        break;
      }
      case event::leave:
        out.json += head + "leave" + own +
                    ", \"value\": " + std::to_string(e.value) +
                    ", \"bound\": \"" + bounds[static_cast<int>(e.bound)] +
                    "\"" + window(e.window);
        out.text += indent + "leave " + textPath(e.depth) + nameOf(e.position) +
                    ": " + bounded(e, ascii) + " " + windowText(e.window) +
                    "\n";
        break;
      case event::skip:
        break;
    }
  }
  return out;
}

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Where a drawing's line leaves its indentation: at its first letter.
inline std::size_t textStart(const std::string& line) {
  return line.find_first_of("abcdefghijklmnopqrstuvwxyz");
}

// The drawing to `limit` levels with `labels`, from the plain drawing and
// the events: the lines as in the plain one, each position's name after the
// indentation, and each visited position with children labelled with its
// leave event.
template <class Broken>
void checkDrawing(node& root, const std::vector<event>& events, int limit,
                  bool ascii, pictureLabels labels,
                  const std::unordered_map<const node*, std::uint64_t>& names,
                  Broken& broken) {
  std::ostringstream plainOut;
  std::ostringstream labelledOut;
  drawTree(root, plainOut, limit, ascii);
  drawTree(root, labelledOut, limit, ascii, labels);
  const std::vector<std::string> plain = linesOf(plainOut.str());
  const std::vector<std::string> labelled = linesOf(labelledOut.str());
  if (plain.size() != labelled.size()) {
    broken("labelled drawing lines");
    return;
  }
  // For each line, the event it stands for: the enter of a position, the
  // skip of a pruned subtree, or the leave of a position below which the
  // rest is not drawn.
  std::vector<const event*> lineEvents;
  std::vector<const event*> open;  // enter events of the open positions
  std::vector<const event*> leaveOf(events.size(), nullptr);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const event& e = events[i];
    if (e.what == event::enter) open.push_back(&e);
    if (e.what == event::leave) {
      leaveOf[static_cast<std::size_t>(open.back() - events.data())] = &e;
      open.pop_back();
    }
  }
  for (const event& e : events) {
    if (e.depth > limit) continue;
    if (e.what == event::enter || e.what == event::skip ||
        (e.what == event::leave && e.depth == limit && e.children != 0)) {
      lineEvents.push_back(&e);
    }
  }
  if (lineEvents.size() != plain.size()) {
    broken("drawing lines against events");
    return;
  }
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const event& e = *lineEvents[i];
    const std::string& line = plain[i];
    const std::size_t start = textStart(line);
    std::string want = line.substr(0, start);
    std::string rest = line.substr(start);
    if (e.what == event::leave) {
      want += rest;  // not drawn: no name, no label
    } else {
      if (labels.names) want += letters(names.at(e.position)) + " ";
      if (labels.search && e.what == event::enter && e.children != 0) {
        const event& out =
            *leaveOf[static_cast<std::size_t>(&e - events.data())];
        const bool onLine =
            rest.size() >= 2 && rest.compare(rest.size() - 2, 2, " *") == 0;
        rest = rest.substr(0, 4) + bounded(out, ascii) + " " +
               windowText(out.window) + (onLine ? " *" : "");
      }
      want += rest;
    }
    if (labelled[i] != want) {
      broken("labelled drawing line");
      return;
    }
  }
}

// The graph to `limit` levels with `labels`, from the plain graph: the
// same statements, each label but the "N positions" ones led by the
// position's name, and with `labels.search` a visited position with
// children labelled with its leave event, and a pruned one with nothing.
template <class Broken>
void checkGraph(node& root, const std::vector<event>& events, int limit,
                pictureLabels labels,
                const std::unordered_map<const node*, std::uint64_t>& names,
                Broken& broken) {
  std::ostringstream plainOut;
  std::ostringstream labelledOut;
  writeDot(root, plainOut, limit);
  writeDot(root, labelledOut, limit, labels);
  const std::vector<std::string> plain = linesOf(plainOut.str());
  const std::vector<std::string> labelled = linesOf(labelledOut.str());
  if (plain.size() != labelled.size()) {
    broken("labelled graph statements");
    return;
  }
  // The positions in depth-first order, as the identifiers number them,
  // and the leave events of the visited ones.
  std::vector<node*> order;
  std::vector<node*> stack{&root};
  while (!stack.empty()) {
    node* n = stack.back();
    stack.pop_back();
    order.push_back(n);
    for (std::size_t i = n->getChildCount(); i-- > 0;) {
      stack.push_back(n->getChildAt(static_cast<int>(i)));
    }
  }
  std::unordered_map<const node*, const event*> left;
  for (const event& e : events) {
    if (e.what == event::leave) left.emplace(e.position, &e);
  }
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const std::string& line = plain[i];
    const std::size_t label = line.find("label=\"");
    if (label == std::string::npos) {
      if (labelled[i] != line) broken("graph statement without a label");
      continue;
    }
    const std::size_t from = label + 7;
    const std::size_t to = line.find('"', from);
    const std::string text = line.substr(from, to - from);
    if (line.find("plaintext") != std::string::npos) {
      if (labelled[i] != line) broken("graph rest node");
      continue;
    }
    const std::size_t id = std::stoull(line.substr(2));
    if (id >= order.size()) {
      broken("graph identifier");
      return;
    }
    node* n = order[id];
    const bool pruned = line.find("color=grey") != std::string::npos;
    std::string value = text;
    if (labels.search && pruned) value.clear();
    if (labels.search && !pruned && n->getChildCount() != 0) {
      const event& out = *left.at(n);
      value = bounded(out, false) + "\\n" + windowText(out.window);
    }
    std::string want = value;
    if (labels.names) {
      want = letters(names.at(n)) + (value.empty() ? "" : ": " + value);
    }
    if (labelled[i] != line.substr(0, from) + want + line.substr(to)) {
      broken("labelled graph node");
      return;
    }
  }
}

// Calls `broken(what)` for each property that fails. The traces and
// pictures are checked whole and to one level; those of a tree more than
// `wholeHeight` levels high to one level only: each trace line holds a
// path, so a whole trace grows with depth times events.
template <class Broken>
void check(node& root, Broken broken, int wholeHeight = 64) {
  recorder record;
  if (searchTree(root, record) != root.getValue()) broken("search value");
  const std::vector<event>& events = record.events;

  replay<Broken> plain{events, broken};
  plain.walk(&root, {INT_MIN, INT_MAX});
  if (plain.failed) return;
  if (plain.next != events.size()) broken("events after the root's leave");

  // Every value backed up is an end of its range, and its label holds.
  for (const event& e : events) {
    if (e.what != event::leave) continue;
    const std::int64_t v = e.value;
    const std::int64_t minimax = e.position->getValue();
    if (v != e.low && v != e.high) broken("value is not an end of its range");
    if (minimax < e.low || minimax > e.high) broken("range misses minimax");
    const bool holds = e.bound == searchBound::exact   ? minimax == v
                       : e.bound == searchBound::upper ? minimax <= v
                                                       : minimax >= v;
    if (!holds) broken("label does not hold against minimax");
    const searchBound want = e.low == v && e.high == v ? searchBound::exact
                             : e.low == v              ? searchBound::lower
                                                       : searchBound::upper;
    if (e.bound != want) broken("bound against range");
  }

  // The enter events are the visited positions, the cuts' skips the
  // pruned ones, in order.
  const searchFigures figures = searchFiguresOf(root);
  std::uint64_t entered = 0;
  std::uint64_t skipped = 0;
  for (const event& e : events) {
    if (e.what == event::enter) ++entered;
    if (e.what == event::cut) skipped += e.children + 1 - e.firstSkipped;
  }
  if (entered != figures.visited) broken("enter events against visited");
  if (skipped != figures.pruned) broken("skipped moves against pruned");

  // Labels for the pictures: the leave events of positions with children,
  // in the order of their enter events.
  {
    std::vector<const event*> leaves;
    std::vector<std::size_t> openIndex;
    std::size_t count = 0;
    for (const event& e : events) {
      if (e.children == 0) continue;
      if (e.what == event::enter) {
        openIndex.push_back(count++);
        leaves.push_back(nullptr);
      }
      if (e.what == event::leave) {
        leaves[openIndex.back()] = &e;
        openIndex.pop_back();
      }
    }
    const searchLabels known = searchLabelsOf(root, -1);
    if (known.size() != leaves.size()) {
      broken("label count");
    } else {
      for (std::size_t i = 0; i < known.size(); ++i) {
        if (known[i].value != leaves[i]->value ||
            known[i].bound != leaves[i]->bound ||
            !sameWindow(known[i].window, leaves[i]->window)) {
          broken("label against leave event");
          break;
        }
      }
    }
  }

  const auto names = breadthFirst(root);
  const int height = measureTree(root).height;

  // The report's pruned paths with their names: all of them up to seven,
  // else the first five skips.
  {
    std::vector<std::string> paths;
    std::vector<std::size_t> moves;
    for (const event& e : events) {
      if (e.what != event::enter && e.what != event::skip) continue;
      moves.resize(static_cast<std::size_t>(e.depth));
      if (e.depth != 0) moves.back() = e.move;
      if (e.what != event::skip) continue;
      std::string path;
      for (std::size_t i = 0; i < moves.size(); ++i) {
        path += (i ? "." : "") + std::to_string(moves[i]);
      }
      paths.push_back(path + " " + letters(names.at(e.position)));
    }
    const std::size_t shown = paths.size() <= 7 ? paths.size() : 5;
    std::string want = "pruned:       ";
    for (std::size_t i = 0; i < shown; ++i) {
      want += (i ? ", " : "") + paths[i];
    }
    if (paths.empty()) want += "none";
    if (paths.size() > shown) {
      want += ", and " + std::to_string(paths.size() - shown) + " more";
    }
    std::ostringstream report;
    writeExplain(root, report, player::max, true);
    const std::string text = report.str();
    const std::size_t from = text.rfind("pruned:");
    if (from == std::string::npos || text.substr(from) != want + "\n") {
      broken("report's named pruned paths");
    }
  }
  // Each limit takes some twenty searches: the whole tree and one limit
  // that hides levels, or for a tall tree, whose searches are slow, the
  // limit alone.
  std::vector<int> limits{1};
  if (height <= wholeHeight) limits = {1, -1};
  for (const int limit : limits) {
    const int depth = limit < 0 ? INT_MAX : limit;
    for (const bool ascii : {false, true}) {
      for (const bool named : {false, true}) {
        const expectedTraces want =
            writeExpected(events, depth, ascii, named ? &names : nullptr);
        std::ostringstream text;
        writeTrace(root, text, limit, ascii, named);
        if (text.str() != want.text) broken("trace");
        if (!ascii && !named) {
          std::ostringstream json;
          writeJsonTrace(root, json, limit);
          if (json.str() != want.json) broken("JSON trace");
        }
      }
    }
    for (const pictureLabels labels :
         {pictureLabels{true, false}, pictureLabels{false, true},
          pictureLabels{true, true}}) {
      checkDrawing(root, events, depth, false, labels, names, broken);
      checkGraph(root, events, limit, labels, names, broken);
    }
    checkDrawing(root, events, depth, true, {true, true}, names, broken);
  }
}

}  // namespace traceCheck

#endif  // TARVOK_SUPPORT_TRACE_CHECK_H_
