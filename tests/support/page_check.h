// What the page of any evaluated tree must satisfy, for the fuzz target:
// the document around the data is the page's own, byte for byte; the data
// is one JSON object whose log is a list of arrays of numbers (and names);
// it declares every drawn position before an event names it, a picture's
// count of them, and the search's events to the same depth, as the JSON
// trace has them: an enter and a leave for each position visited there,
// and a cut for each that stops with children left.
#ifndef TARVOK_SUPPORT_PAGE_CHECK_H_
#define TARVOK_SUPPORT_PAGE_CHECK_H_

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

#include "outputs/outputs.h"
#include "search/search.h"
#include "support/render_check.h"
#include "tree/tree.h"

extern const char pageHead[];
extern const std::size_t pageHeadSize;
extern const char pageTail[];
extern const std::size_t pageTailSize;

namespace pageCheck {

// The entries of a page's log: positions and events.
struct logCounts {
  std::uint64_t positions = 0;
  std::uint64_t events = 0;
};

// Counts the events of the search at most `limit` levels down.
struct eventCount {
  static constexpr bool followsWindow = true;
  int limit;
  std::uint64_t events = 0;
  void enter(const searchStep& step, searchPlayer, searchWindow) {
    events += step.depth <= limit ? 2 : 0;  // and its leave
  }
  void cut(const searchStep& step, const searchCut&) {
    events += step.depth <= limit;
  }
  void skip(const searchStep&) {}
  void leave(const searchStep&, const searchOutcome&) {}
};

// Reads the log in `data`, from "[" after "\"log\": " to its "]"; calls
// `broken(what)` where it is malformed.
template <class Broken>
logCounts readLog(std::string_view data, Broken broken) {
  logCounts found;
  const std::string_view key = "\"log\": [";
  std::size_t at = data.find(key);
  if (at == std::string_view::npos) {
    broken("page: no log");
    return found;
  }
  at += key.size();
  const char* p = data.data() + at;
  const char* const end = data.data() + data.size();
  for (bool first = true; p < end && *p != ']'; first = false) {
    if (!first && *p++ != ',') return broken("page: entries apart"), found;
    if (p >= end || *p++ != '[') return broken("page: entry start"), found;
    std::int64_t fields[8] = {};
    int count = 0;
    for (;; ++count) {
      if (p < end && *p == '"') {  // a name: capital letters
        const char* close = std::find(p + 1, end, '"');
        if (close == end || count != 4 ||
            !std::all_of(p + 1, close, [](char c) { return c >= 'A' && c <= 'Z'; })) {
          return broken("page: name"), found;
        }
        p = close + 1;
      } else {
        const auto [next, bad] = std::from_chars(p, end, fields[std::min(count, 7)]);
        if (bad != std::errc()) return broken("page: number"), found;
        p = next;
      }
      if (p < end && *p == ',') {
        ++p;
        continue;
      }
      if (p < end && *p == ']') break;
      return broken("page: entry end"), found;
    }
    ++p;
    ++count;
    const std::int64_t tag = fields[0];
    if (tag == 3) {
      if (count < 4 || count > 5 || fields[1] < -1 ||
          fields[1] >= static_cast<std::int64_t>(found.positions) ||
          (fields[1] < 0) != (found.positions == 0)) {
        broken("page: position entry");
      }
      ++found.positions;
      continue;
    }
    const int want = tag == 0 ? 4 : tag == 1 ? 7 : tag == 2 ? 6 : 0;
    if ((count != want && !(tag == 1 && count == 8)) || fields[1] < 0 ||
        fields[1] >= static_cast<std::int64_t>(found.positions)) {
      broken("page: event entry");
    }
    ++found.events;
  }
  if (p >= end || data.substr(static_cast<std::size_t>(p - data.data()), 14) !=
                      "],\n\"result\": {") {
    broken("page: log end");
  }
  return found;
}

// Calls `broken(what)` for each property that fails, for the page that
// chooses its depth, and to depths 0 and 2, with names.
template <class Broken>
void check(node& root, Broken broken) {
  for (const int limit : {-1, 0, 2}) {
    const int depth = limit < 0 ? pageDepth(root, pageDrawnLimit) : limit;
    std::ostringstream out;
    writePage(root, out, limit, limit == 2);
    const std::string page = out.str();
    const std::string_view head(pageHead, pageHeadSize);
    const std::string_view tail(pageTail, pageTailSize);
    if (page.size() < head.size() + tail.size() ||
        page.compare(0, head.size(), head) != 0 ||
        page.compare(page.size() - tail.size(), tail.size(), tail) != 0) {
      broken("page: not the page around the data");
      continue;
    }
    const std::string_view data(page.data() + head.size(),
                                page.size() - head.size() - tail.size());
    if (data.find('<') != std::string_view::npos) broken("page: markup in data");
    const logCounts found = readLog(data, broken);
    const int drawn = depth < 0 ? std::numeric_limits<int>::max() : depth;
    if (found.positions != renderCheck::shownPositions(root, 0, drawn)) {
      broken("page: drawn positions");
    }
    eventCount events{drawn};
    searchTree(root, events);
    if (found.events != events.events) broken("page: events");
  }
}

}  // namespace pageCheck

#endif  // TARVOK_SUPPORT_PAGE_CHECK_H_
