// libFuzzer target: any bytes, taken as a tree text, through the whole path
// of a run (the reader, on one thread and split among threads, parent
// links, the evaluator, the dump, the analysis
// and its written forms, and the driver over string streams), checking on the
// way what must hold for any input, the search's own outputs (the traces,
// the names and the --search pictures) and the page of --html included. A failed check aborts,
// which the fuzzer reports as a crash.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "analysis_check.h"
#include "node.h"
#include "parallel_check.h"
#include "reference_model.h"
#include "page_check.h"
#include "render_check.h"
#include "strict_check.h"
#include "trace_check.h"
#include "tarvok.h"

namespace {

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "property broken: %s\n", what.c_str());
  std::abort();
}

void require(bool holds, const char* what) {
  if (!holds) broken(what);
}

// Accepts and drops everything, so that the dump does all its formatting.
class nullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Every inner position holds the largest (even level) or smallest (odd
// level) of its start value and its children's values; every child is one
// level below its parent and links back to it.
void checkEvaluated(node* position) {
  const int count = static_cast<int>(position->getChildCount());
  if (count == 0) return;
  const bool maximizing = position->getLevel() % 2 == 0;
  int best = maximizing ? INT_MIN : INT_MAX;
  for (int i = 0; i < count; ++i) {
    node* child = position->getChildAt(i);
    require(child->getParent() == position, "parent link");
    require(child->getLevel() == position->getLevel() + 1, "level");
    checkEvaluated(child);
    const int v = child->getValue();
    if (maximizing ? v > best : v < best) best = v;
  }
  require(position->getValue() == best, "minimax value");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Never destroyed: std::cout still flushes into it as the process ends.
  static nullBuffer* const sink = new nullBuffer;
  std::cout.rdbuf(sink);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  strictCheck::checkStrictReading(text);

  // The driver, as prompt mode sees the bytes and as file mode does.
  {
    std::istringstream in(text);
    std::ostringstream out;
    std::ostringstream err;
    const int status = run({"tarvok"}, in, out, err);
    require(status == 0 || status == 1, "prompt-mode status");
    require((status == 0) == err.str().empty(), "a message exactly on failure");
  }
  // All of the bytes as standard input, with each written form: on a
  // failure, nothing on standard output.
  const std::vector<std::vector<std::string>> forms = {
      {"--json"},
      {"--explain", "--names"},
      {"--tree=2"},
      {"--dot=2"},
      {"--trace=3"},
      {"--trace=3", "--json"},
      {"--tree=2", "--search", "--names"},
      {"--dot=2", "--search", "--names"},
      {"--html=2", "--names"}};
  for (const std::vector<std::string>& form : forms) {
    std::vector<std::string> args{"tarvok"};
    args.insert(args.end(), form.begin(), form.end());
    args.push_back("-");
    std::istringstream in(text);
    std::ostringstream out;
    std::ostringstream err;
    const int status = run(args, in, out, err);
    require(status == 0 || status == 1, "whole-input status");
    require((status == 0) == err.str().empty(), "a message exactly on failure");
    require(status == 0 || out.str().empty(), "output after a failure");
  }
  if (size == 0) return 0;
  parallelCheck::check(std::string_view(text).substr(1), broken);

  reference::position expected;
  const reference::outcome want = reference::parse(text, expected, true);
  node root;
  root.setValue(INT_MIN);
  try {
    root = makeTree(std::string_view(text).substr(1), root, 1).first;
  } catch (const nestingTooDeep&) {
    require(want != reference::outcome::ok,
            "too deep, but the plain reader read it");
    return 0;
  } catch (const std::out_of_range&) {
    require(want == reference::outcome::outOfRange,
            "out of range only for the reader");
    return 0;
  }
  require(want == reference::outcome::ok, "read, but the plain reader failed");

  // As the driver does: the reader links all but the root's own children.
  linkChildren(&root);
  minmax(&root);
  checkEvaluated(&root);
  const std::string found = reference::difference(&root, expected);
  if (!found.empty()) broken("differs from the plain reader at " + found);

  // A second pass changes nothing, and nor does a dump.
  minmax(&root);
  if (!reference::difference(&root, expected).empty()) broken("second pass");
  printTree(root);
  if (!reference::difference(&root, expected).empty()) broken("dump");

  analysisCheck::check(root, broken);
  renderCheck::check(root, broken);
  pageCheck::check(root, broken);
  // The whole trace of a tall tree is large (every line holds a path), so
  // above 64 levels only its first level is checked.
  traceCheck::check(root, broken, 64);
  if (!reference::difference(&root, expected).empty()) broken("analysis");
  return 0;
}
