// The program's driver: run, declared in tarvok.h. It alone looks at the
// command line, reads standard input or the data file, writes to the
// error stream and picks the exit status.
#include <exception>
#include <istream>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "input.h"
#include "node.h"
#include "stack.h"
#include "tarvok.h"

namespace {

constexpr int maximizingStart = std::numeric_limits<int>::min();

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
    const wordStatus read = readWord(in, word);
    text = word;
    // A read error part-way through the word. One before any byte (a
    // closed standard input among them) leaves no word: no tree given.
    if (read == wordStatus::failed && !text.empty()) {
      err << "tarvok: cannot read standard input\n";
      return 1;
    }
    if (text.empty()) {
      err << "tarvok: no tree given on standard input\n";
      return 1;
    }
  } else if (args[1].compare(0, 2, "-f") == 0) {
    if (!readTextFile(dataFileName, file)) {
      err << "File not found, or could not be opened.\n";
      return 1;
    }
    text = file.text();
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

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in,
        std::ostream& out, std::ostream& err) {
  try {
    // The reading, the evaluation and the tree's teardown recurse once per
    // level of nesting: on a stack sized for that, whatever `ulimit -s` is.
    int status = 1;
    runOnLargeStack([&] { status = runUnguarded(args, in, out, err); });
    return status;
  } catch (const std::bad_alloc&) {
    err << "tarvok: out of memory\n";
  } catch (const std::exception& e) {
    // A leaf out of range, groups nested too deep: makeTree's what() says
    // which.
    err << "tarvok: " << e.what() << '\n';
  }
  return 1;
}
