#include "tarvok.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <istream>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <unordered_map>

namespace {

constexpr int maximizingStart = std::numeric_limits<int>::min();
constexpr int minimizingStart = std::numeric_limits<int>::max();
constexpr std::uint64_t largestLeaf = std::numeric_limits<int>::max();
constexpr std::uint32_t mostChildren = std::numeric_limits<int>::max();

int startValue(int level) {
  return level % 2 == 0 ? maximizingStart : minimizingStart;
}

// What a byte does in the tree notation. Both passes over a text read it
// through this one table, so they cannot disagree about a byte.
enum class role : unsigned char { skip, digit, minus, comma, close, open };

constexpr std::array<role, 256> makeRoles() {
  std::array<role, 256> table{};
  for (unsigned char c = '0'; c <= '9'; ++c) table[c] = role::digit;
  table['-'] = role::minus;
  table[','] = role::comma;
  table[')'] = role::close;
  table['('] = role::open;
  return table;
}
constexpr std::array<role, 256> roles = makeRoles();

role roleOf(char c) { return roles[static_cast<unsigned char>(c)]; }

bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Digit runs make up most of a tree text, so both passes take them eight
// bytes at a time where eight remain: `leadingDigits` finds how many of the
// bytes are digits, `digitsValue` converts them.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "loadEight puts the first byte lowest");

constexpr std::uint64_t eachByte(unsigned char b) {
  return 0x0101010101010101u * b;
}

std::uint64_t loadEight(const char* p) {
  std::uint64_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

// How many of the eight bytes, first byte first, are digits before the
// first one that is not (0 to 8). A byte is a digit when, less '0', it is
// at most 9: its high nibble is clear, and stays clear once 6 is added.
// Adding 6 carries out of a byte only where the high nibble is already
// set, so a carry can only spoil bytes after the first non-digit.
int leadingDigits(std::uint64_t bytes) {
  const std::uint64_t t = bytes ^ eachByte('0');
  const std::uint64_t notDigit = (t | (t + eachByte(6))) & eachByte(0xf0);
  return notDigit == 0 ? 8 : __builtin_ctzll(notDigit) / 8;
}

// The value of the first `count` (1 to 8) bytes, all digits. Shifting the
// rest out leaves zero bytes, which read as leading zeros; then the digits
// are paired into 2-digit, 4-digit and 8-digit values by multiplication.
std::uint64_t digitsValue(std::uint64_t bytes, int count) {
  std::uint64_t v = (bytes & eachByte(0x0f)) << (8 * (8 - count));
  v = (v * (1 + (10 << 8))) >> 8 & 0x00ff00ff00ff00ffu;
  v = (v * (1 + (100 << 16))) >> 16 & 0x0000ffff0000ffffu;
  return (v * (1 + (10000ull << 32))) >> 32;
}

constexpr std::uint64_t powersOfTen[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Skips the digits from `p` on; returns where they end.
const char* skipDigits(const char* p, const char* end) {
  while (end - p >= 8) {
    const int count = leadingDigits(loadEight(p));
    p += count;
    if (count < 8) return p;
  }
  while (p != end && isDigit(*p)) ++p;
  return p;
}

// Reads the digits from `p` on into `number`, which saturates at
// largestLeaf + 1; returns where they end. Inlined into the reader's loop,
// where a call for every leaf cost more than its digits.
[[gnu::always_inline]] inline const char* readDigits(const char* p,
                                                     const char* end,
                                                     std::uint64_t& number) {
  while (end - p >= 8) {
    const std::uint64_t bytes = loadEight(p);
    const int count = leadingDigits(bytes);
    if (count == 0) return p;
    number = std::min(number * powersOfTen[count] + digitsValue(bytes, count),
                      largestLeaf + 1);
    p += count;
    if (count < 8) return p;
  }
  for (; p != end && isDigit(*p); ++p) {
    number = std::min(number * 10 + static_cast<unsigned>(*p - '0'),
                      largestLeaf + 1);
  }
  return p;
}

// How many children each group gets, in the order the groups open ([0] is
// the top call's own). One byte a group, since most have few children; the
// rare group with 255 or more keeps its count in `large`.
class childCounts {
 public:
  void add() { small.push_back(0); }
  std::size_t size() const { return small.size(); }
  void set(std::size_t group, std::uint32_t count) {
    if (count < spilled) {
      small[group] = static_cast<std::uint8_t>(count);
    } else {
      small[group] = spilled;
      large[group] = count;
    }
  }
  std::uint32_t of(std::size_t group) const {
    return small[group] < spilled ? small[group] : large.at(group);
  }
  void shrink() { small.shrink_to_fit(); }

 private:
  static constexpr std::uint8_t spilled = 255;
  std::vector<std::uint8_t> small;
  std::unordered_map<std::size_t, std::uint32_t> large;
};

// The first pass, so that the second can size every child list once. A
// digit run counts only once a "," or ")" completes it; a group counts as
// soon as it opens, since the end of the text closes it too.
childCounts countChildren(std::string_view text, int level) {
  const std::size_t mayOpen =
      static_cast<std::size_t>(maxDepth - std::clamp(level, 0, maxDepth));
  // The groups enclosing the one being read, innermost last.
  struct enclosing {
    std::size_t index;
    std::uint32_t count;
    bool pendingDigits;
  };
  std::vector<enclosing> open;
  open.reserve(mayOpen);
  childCounts counts;
  counts.add();
  std::size_t current = 0;
  std::uint32_t count = 0;
  bool pendingDigits = false;
  auto countOne = [&count] {
    if (count == mostChildren) {
      throw std::length_error("a group holds more than 2147483647 children");
    }
    ++count;
  };
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    switch (roleOf(*p++)) {
      case role::digit:
        pendingDigits = true;
        p = skipDigits(p, end);
        if (p == end || *p != ',') break;
        ++p;
        [[fallthrough]];
      case role::comma:
        if (pendingDigits) countOne();
        pendingDigits = false;
        break;
      case role::close:
        if (pendingDigits) countOne();
        counts.set(current, count);
        if (open.empty()) {
          counts.shrink();
          return counts;
        }
        current = open.back().index;
        count = open.back().count;
        pendingDigits = open.back().pendingDigits;
        open.pop_back();
        break;
      case role::open:
        if (open.size() == mayOpen) {
          throw nestingTooDeep("groups nest deeper than " +
                               std::to_string(maxDepth) +
                               " levels, the most a tree may have");
        }
        countOne();
        open.push_back({current, count, pendingDigits});
        current = counts.size();
        counts.add();
        count = 0;
        pendingDigits = false;
        break;
      case role::minus:
      case role::skip:
        break;
    }
  }
  // The end of the text closes the groups still open.
  counts.set(current, count);
  for (const enclosing& group : open) counts.set(group.index, group.count);
  counts.shrink();
  return counts;
}

// The number of the digit run that began at `from` and ends just before
// `to`, as the message for a leaf out of range shows it: without leading
// zeros, and cut short with its length added when very long. Digits inside
// nested groups belong to those groups and are left out.
std::string describeRun(const char* from, const char* to, bool negative) {
  constexpr std::size_t shown = 24;
  std::string digits;
  std::size_t count = 0;
  int depth = 0;
  for (const char* p = from; p != to; ++p) {
    switch (roleOf(*p)) {
      case role::open:
        ++depth;
        break;
      case role::close:
        --depth;
        break;
      case role::digit:
        if (depth == 0 && (count > 0 || *p != '0')) {
          if (digits.size() < shown) digits += *p;
          ++count;
        }
        break;
      default:
        break;
    }
  }
  std::string out = negative ? "-" + digits : digits;
  if (count > shown) out += "... (" + std::to_string(count) + " digits)";
  return out;
}

// The second pass: builds the positions, reading each group by a recursive
// call, with every child list reserved at the size the first pass found.
class builder {
 public:
  explicit builder(const childCounts& counts) : counts(counts) {}

  // Reads [p, end) into `into` at `level` up to the ")" that closes it;
  // returns the address just past that ")", or `end`.
  const char* readGroup(const char* p, const char* end, node& into, int level) {
    // The first pass read the same bytes by the same table, so there is a
    // count for every group; the test only keeps a slip from reading past.
    std::size_t expected = into.getChildCount();
    if (nextGroup < counts.size()) {
      expected += counts.of(nextGroup++);
      into.reserveChildren(expected);
    }
    std::uint64_t number = 0;  // saturated at largestLeaf + 1 between digits
    const char* runStart = nullptr;
    bool negative = false;
    while (p != end) {
      switch (roleOf(*p++)) {
        case role::digit:
          if (runStart == nullptr) runStart = p - 1;
          p = readDigits(p - 1, end, number);
          // Most runs end at their ","; take it here rather than by another
          // turn of the loop.
          if (p == end || *p != ',') break;
          ++p;
          [[fallthrough]];
        case role::comma:
          if (runStart != nullptr) {
            addLeaf(into, level, number, negative, runStart, p - 1);
            number = 0;
            runStart = nullptr;
            negative = false;
          }
          break;
        case role::minus:
          negative = true;
          break;
        case role::close:
          if (runStart != nullptr) {
            addLeaf(into, level, number, negative, runStart, p - 1);
          }
          assert(into.getChildCount() == expected);
          return p;
        case role::open:
          // Nothing else is appended to `into` while the group is read, so
          // appending its inner position first keeps the order of children
          // and lets the group be read in place.
          p = readGroup(p, end, addInner(into, level), level + 1);
          break;
        case role::skip:
          break;
      }
    }
    assert(into.getChildCount() == expected);
    return p;
  }

 private:
  // Kept out of line, as is addInner, so that readGroup, which recurses
  // once per level of nesting, has a small frame.
  [[gnu::noinline]] static void addLeaf(node& into, int level,
                                        std::uint64_t number, bool negative,
                                        const char* runStart,
                                        const char* runEnd) {
    if (number > largestLeaf) {
      throw std::out_of_range(
          "leaf " + describeRun(runStart, runEnd, negative) +
          " is out of range: leaves run from -2147483647 to 2147483647");
    }
    const int magnitude = static_cast<int>(number);
    node leaf;
    leaf.setLevel(level);
    leaf.setValue(negative ? -magnitude : magnitude);
    leaf.setParent(&into);
    into.addChild(std::move(leaf));
  }

  [[gnu::noinline]] static node& addInner(node& into, int level) {
    node inner;
    inner.setLevel(level);
    inner.setValue(startValue(level));
    inner.setParent(&into);
    into.addChild(std::move(inner));
    return *into.getChildAt(static_cast<int>(into.getChildCount() - 1));
  }

  const childCounts& counts;
  std::size_t nextGroup = 0;
};

// The data file's bytes. Held in a plain array, not a std::string, so that
// the buffer is not zeroed before the read overwrites it.
struct fileBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
};

// Reads the data file whole into `file`; false if it cannot be opened or a
// read fails, a directory included. Its newline bytes stay in: the notation
// skips them, so they join the lines with nothing between them, as long as
// the caller takes the dropped first byte from the first line that is not
// empty.
bool readDataFile(fileBytes& file) {
  const int fd = ::open(dataFileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Closed on every way out, std::bad_alloc from the buffer included.
  struct closer {
    int fd;
    ~closer() { ::close(fd); }
  } closeOnReturn{fd};
  // Sized from the file, one byte over so that a single read can meet the
  // end; a file that grows, or reports no size (a pipe), grows the buffer.
  struct stat status;
  std::size_t capacity = ::fstat(fd, &status) == 0 && status.st_size > 0
                             ? static_cast<std::size_t>(status.st_size) + 1
                             : std::size_t{1} << 16;
  file.data.reset(new char[capacity]);
  file.size = 0;
  for (;;) {
    if (file.size == capacity) {
      capacity *= 2;
      std::unique_ptr<char[]> larger(new char[capacity]);
      std::memcpy(larger.get(), file.data.get(), file.size);
      file.data = std::move(larger);
    }
    const ssize_t got =
        ::read(fd, file.data.get() + file.size, capacity - file.size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    file.size += static_cast<std::size_t>(got);
  }
}

constexpr const char* usage =
    "usage: tarvok      read a tree from standard input\n"
    "       tarvok -f  read the tree from tarvok_data.txt\n";

// `arg` for a message, bytes outside printable ASCII shown as \xHH.
std::string quoted(const std::string& arg) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "'";
  for (unsigned char c : arg) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + "'";
}

// Flushes `out`; false, with the message on `err`, if it could not be
// written.
bool flushed(std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return true;
  err << "tarvok: cannot write to standard output\n";
  return false;
}

int runUnguarded(const std::vector<std::string>& args, std::istream& in,
                 std::ostream& out, std::ostream& err) {
  std::string word;
  fileBytes file;
  std::string_view text;
  std::size_t first = 0;  // where the byte to drop stands in `text`
  if (args.size() <= 1) {
    out << "Please input a tree: ";
    if (!flushed(out, err)) return 1;
    in >> word;
    text = word;
    // A read error part-way through the word. One before any byte (a
    // closed standard input among them) leaves no word: no tree given.
    if (in.bad() && !text.empty()) {
      err << "tarvok: cannot read standard input\n";
      return 1;
    }
    if (text.empty()) {
      err << "tarvok: no tree given on standard input\n";
      return 1;
    }
  } else if (args[1].compare(0, 2, "-f") == 0) {
    if (!readDataFile(file)) {
      err << "File not found, or could not be opened.\n";
      return 1;
    }
    text = std::string_view(file.data.get(), file.size);
    first = text.find_first_not_of('\n');
    if (first == std::string_view::npos) {
      err << "tarvok: " << dataFileName << " holds no tree\n";
      return 1;
    }
  } else if (args[1] == "--version") {
    out << "tarvok " << TARVOK_VERSION << '\n';
    return flushed(out, err) ? 0 : 1;
  } else if (args[1] == "-h" || args[1] == "--help") {
    out << usage;
    return flushed(out, err) ? 0 : 1;
  } else {
    err << "tarvok: unknown argument " << quoted(args[1]) << '\n' << usage;
    return 2;
  }

  node root;
  root.setLevel(0);
  root.setValue(maximizingStart);
  // The first byte is taken as the root's "(" and dropped unexamined.
  const std::string_view inside = text.substr(first + 1);
  root = makeTree(inside, root, 1).first;
  linkParents(&root);
  minmax(&root);

  out << root.getValue() << '\n';
  return flushed(out, err) ? 0 : 1;
}

void dumpTree(node* position) {
  std::cout << position->getValue() << ' ' << position->getLevel() << ' ';
  const int count = static_cast<int>(position->getChildCount());
  if (count == 0) return;
  std::cout << "\n|\n";
  for (int i = 0; i < count; ++i) dumpTree(position->getChildAt(i));
  std::cout << std::endl;
}

}  // namespace

std::pair<node, std::string_view> makeTree(std::string_view text, node parent,
                                           int level) {
  const childCounts counts = countChildren(text, level);
  builder build(counts);
  const char* rest =
      build.readGroup(text.data(), text.data() + text.size(), parent, level);
  return {std::move(parent),
          text.substr(static_cast<std::size_t>(rest - text.data()))};
}

void minmax(node* position) {
  const bool maximizing = position->getLevel() % 2 == 0;
  int best = position->getValue();
  const int count = static_cast<int>(position->getChildCount());
  for (int i = 0; i < count; ++i) {
    node* child = position->getChildAt(i);
    // A childless position keeps its value: no call needed for a leaf.
    if (child->getChildCount() != 0) minmax(child);
    const int value = child->getValue();
    if (maximizing ? best < value : best > value) best = value;
  }
  position->setValue(best);
}

void linkParents(node* root) {
  const int count = static_cast<int>(root->getChildCount());
  for (int i = 0; i < count; ++i) {
    node* child = root->getChildAt(i);
    child->setParent(root);
    if (child->getChildCount() != 0) linkParents(child);
  }
}

void printTree(node n) { dumpTree(&n); }

int run(const std::vector<std::string>& args, std::istream& in,
        std::ostream& out, std::ostream& err) {
  try {
    return runUnguarded(args, in, out, err);
  } catch (const std::bad_alloc&) {
    err << "tarvok: out of memory\n";
  } catch (const std::exception& e) {
    // A leaf out of range, groups nested too deep: makeTree's what() says
    // which.
    err << "tarvok: " << e.what() << '\n';
  }
  return 1;
}
