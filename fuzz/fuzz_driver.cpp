// libFuzzer target: the driver end to end, the whole program over string
// streams. The input's first byte picks one run: typed at the prompt, or
// the rest of the input whole with "-" and one set of options, "-" before
// or after them. Each run must end with status 0 or 1, a message exactly
// on failure and nothing on standard output after one (but the prompt);
// it must succeed exactly where the plain reader of
// tests/support/reference_model.h reads the text (read strictly, exactly where
// findStrictProblem finds it plain), and what it writes must carry the
// value that reader finds.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_common.h"
#include "reading/reading.h"
#include "run/run.h"
#include "support/reference_model.h"
#include "tree/tree.h"

using fuzzCommon::broken;
using fuzzCommon::require;

namespace {

struct result {
  int status;
  std::string out;
  std::string err;
};

result runWith(std::vector<std::string> args, std::string_view input) {
  args.insert(args.begin(), "tarvok");
  std::istringstream in{std::string(input)};
  std::ostringstream out;
  std::ostringstream err;
  const int status = run(args, in, out, err);
  require(status == 0 || status == 1, "exit status");
  require((status == 0) == err.str().empty(), "a message exactly on failure");
  return {status, out.str(), err.str()};
}

// The value the plain reader gives `text` (whose first byte it drops), as
// the program prints it; "" where it rejects the text.
std::string referenceValue(std::string_view text) {
  reference::position root;
  if (reference::parse(text, root, true) != reference::outcome::ok) return "";
  return std::to_string(root.value) + "\n";
}

// The options of a run with "-", picked by the input's first byte; the
// first set stands for the prompt. "-" reads strictly unless --lenient.
const std::vector<std::vector<std::string>> optionSets = {
    {},
    {"--lenient", "-"},
    {"--lenient", "--json"},
    {"--lenient", "--explain"},
    {"--lenient", "--tree"},
    {"--lenient", "--tree=1", "--ascii"},
    {"--lenient", "--dot"},
    {"--lenient", "--dot=2"},
    {"-"},
    {"--strict", "--json"},
    {"--tree=3"},
    {"--explain"},
    {"--lenient", "--trace=3"},
    {"--lenient", "--trace=3", "--json"},
    {"--lenient", "--explain", "--names"},
    {"--lenient", "--tree=2", "--search", "--names"},
    {"--lenient", "--dot=2", "--search", "--names"},
    {"--lenient", "--html=2", "--names"},
    {"--lenient", "--lines"},
};

// With --lines, one record for each line of `text` that holds more than
// white space, the line end ("\n" or "\r\n") left out: the plain reader's
// value, or "-:LINE: error".
std::string lineRecords(std::string_view text, bool& anyFailed) {
  std::string records;
  anyFailed = false;
  std::size_t number = 0;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find('\n', from);
    const bool ended = end != std::string_view::npos;
    if (!ended) end = text.size();
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    ++number;
    if (ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t\r\v\f") == std::string_view::npos) continue;
    const std::string value = referenceValue(line);
    if (value.empty()) {
      anyFailed = true;
      records += "-:" + std::to_string(number) + ": error\n";
    } else {
      records += value;
    }
  }
  return records;
}

// Whether the written form carries the root's value where writtenValue
// finds it: not the search's own outputs nor the page, which the trace and
// pictures targets check.
bool showsValue(const std::vector<std::string>& options) {
  for (const std::string& option : options) {
    if (option.compare(0, 7, "--trace") == 0 ||
        option.compare(0, 6, "--html") == 0 || option == "--search" ||
        option == "--names") {
      return false;
    }
  }
  return true;
}

// What the written form of `options` says the root's value is, as the plain
// run prints it ("3\n"); "" where its first bytes are not as they should be.
std::string writtenValue(const std::vector<std::string>& options,
                         const std::string& out) {
  auto number = [&out](std::size_t at) {
    std::size_t end = at;
    if (end < out.size() && out[end] == '-') ++end;
    while (end < out.size() && out[end] >= '0' && out[end] <= '9') ++end;
    return end == at ? std::string() : out.substr(at, end - at) + "\n";
  };
  auto after = [&](std::string_view head) {
    return out.compare(0, head.size(), head) == 0 ? number(head.size())
                                                  : std::string();
  };
  const std::string last = options.empty() ? "" : options.back();
  if (options.empty() || last == "-") return out;
  if (last == "--json") return after("{\"value\": ");
  if (last == "--explain") return after("value:        ");
  if (last.compare(0, 6, "--tree") == 0 || last == "--ascii") {
    if (out.compare(0, 4, "max ") == 0) return number(4);
    return after("leaf ");
  }
  if (last.compare(0, 5, "--dot") == 0) {
    const std::size_t label = out.find("label=\"");
    return label == std::string::npos ? std::string() : number(label + 7);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzCommon::silenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::size_t pick = data[0] % optionSets.size();
  const std::vector<std::string>& options = optionSets[pick];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1,
                              size - 1);

  if (pick == 0) {
    // Typed at the prompt: the first word only.
    const char* const white = " \t\n\v\f\r";
    const std::size_t start = text.find_first_not_of(white);
    const std::string_view word =
        start == std::string_view::npos
            ? std::string_view()
            : text.substr(start, text.find_first_of(white, start) - start);
    const result typed = runWith({}, text);
    const std::string prompt = "Please input a tree: ";
    require(typed.out.compare(0, prompt.size(), prompt) == 0, "the prompt");
    const std::string want = word.empty() ? "" : referenceValue(word);
    require(typed.out.substr(prompt.size()) == want,
            "the typed word's value is not the plain reader's");
    return 0;
  }

  if (options.back() == "--lines") {
    // One tree a line, read leniently.
    std::vector<std::string> args = options;
    args.push_back("-");
    const result batch = runWith(args, text);
    bool anyFailed = false;
    const std::string records = lineRecords(text, anyFailed);
    require(batch.out == records, "--lines records are not the plain reader's");
    require(batch.status == (anyFailed ? 1 : 0), "--lines status");
    return 0;
  }

  // Whole, as "-" reads it, the empty lines before the tree skipped: "\n",
  // "\r\n" or a lone "\r" each.
  const std::size_t first = text.find_first_not_of("\r\n");
  const std::string want =
      first == std::string_view::npos ? "" : referenceValue(text.substr(first));
  std::vector<std::string> args = options;
  if (options.back() != "-") {
    if (data[0] / optionSets.size() % 2 == 0) {
      args.push_back("-");
    } else {
      args.insert(args.begin(), "-");
    }
  }
  const result picked = runWith(args, text);
  require(picked.status == 0 || picked.out.empty(), "output after a failure");
  if (options.front() != "--lenient") {
    // Read strictly: a result exactly for a plain text, which the reader
    // reads too. "-" takes the empty lines of every system before the tree.
    const bool plain = !findStrictProblem(text, true, true).has_value();
    require((picked.status == 0) == plain,
            "succeeded or failed other than strict reading says");
    require(!plain || !want.empty(), "a plain text the plain reader rejects");
  } else {
    require((picked.status == 0) == !want.empty(),
            "succeeded or failed other than the plain reader");
  }
  if (picked.status == 0 && showsValue(options)) {
    require(writtenValue(options, picked.out) == want,
            "the value written is not the plain reader's");
  }
  return 0;
}
