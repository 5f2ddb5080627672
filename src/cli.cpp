/*
 * Turns the argument list into one commandLine value and holds the usage and help texts.
 * parseCommandLine walks the arguments once, trying each first against a table of long options and
 * then as the single mode argument that names the input or asks for help or the version. Output
 * formats are merged as they come, so a clash is reported at the argument that causes it, while
 * the flags that need a certain format are checked after the walk. Nothing is printed here: a
 * mistake comes back as a commandLine whose action is usageError, with the message in it.
 */
#include "cli.h"

#include <climits>
#include <string_view>

const char* const usageText =
    "usage: tarvok      read a tree from standard input\n"
    "       tarvok -f  read the tree from tarvok_data.txt\n";

// Opens with the same two lines as usageText, so a change to either has to be made in both.
const char* const helpText =
    "usage: tarvok      read a tree from standard input\n"
    "       tarvok -f  read the tree from tarvok_data.txt\n"
    "\n"
    "       tarvok [OPTION]... [-f | FILE | -]\n"
    "  FILE             read the tree from FILE; - from all of standard input\n"
    "  --json           the analysis as one JSON object\n"
    "  --explain        a short report of the analysis\n"
    "  --tree[=DEPTH]   a drawing of the evaluated tree, to DEPTH levels\n"
    "  --dot[=DEPTH]    the evaluated tree as a Graphviz graph\n"
    "  --trace[=DEPTH]  the alpha-beta search, a line an event; with --json,\n"
    "                   as JSON Lines\n"
    "  --html[=DEPTH]   a web page that steps through the search; without\n"
    "                   DEPTH, a large tree folded to fit 5000 drawn positions\n"
    "  --ascii          with --tree or --trace, in ASCII characters\n"
    "  --search         with --tree or --dot, what the search knows\n"
    "  --names          with --explain, --tree, --dot, --html or --trace,\n"
    "                   positions named A, B, ... in breadth-first order\n"
    "  --strict         reject a tree text that is not plainly written\n"
    "  -h, --help       this help\n"
    "  --version        the name and version\n"
    "The manual page, tarvok(1), says more.\n";

namespace {

// `arg` for a message, bytes outside printable ASCII shown as \xHH.
std::string quoted(std::string_view arg) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "'";
  // Unsigned, so that a byte of 0x80 or more fails the range test and gives valid indexes into
  // hex: byte 0xe9 becomes \xe9, from hex[14] and hex[9].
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

// The long options. Each either sets an output format, taking an optional
// "=DEPTH" when it draws, or sets one flag and takes no value.
struct longOption {
  std::string_view name;
  outputFormat output;  // outputFormat::value for the flags
  bool takesDepth;
  bool commandLine::*flag;  // null for the output formats
};

// Adding a row is enough for the parser to accept an option; the help text and the format checks
// at the end of parseCommandLine are separate.
constexpr longOption longOptions[] = {
    {"json", outputFormat::json, false, nullptr},
    {"explain", outputFormat::explain, false, nullptr},
    {"tree", outputFormat::drawing, true, nullptr},
    {"dot", outputFormat::graph, true, nullptr},
    {"trace", outputFormat::trace, true, nullptr},
    {"html", outputFormat::page, true, nullptr},
    {"ascii", outputFormat::value, false, &commandLine::ascii},
    {"search", outputFormat::value, false, &commandLine::search},
    {"names", outputFormat::value, false, &commandLine::names},
    {"strict", outputFormat::value, false, &commandLine::strict},
};

std::string_view optionName(outputFormat output) {
  // jsonTrace has no row of its own, since it arises from two options together; a message names it
  // by --trace.
  if (output == outputFormat::jsonTrace) output = outputFormat::trace;
  for (const longOption& option : longOptions) {
    // Flag rows also carry an output, outputFormat::value, so the null flag is what marks a row as
    // a format.
    if (option.flag == nullptr && option.output == output) return option.name;
  }
  return {};
}

// The output of `given` after `have`: `given` alone, the JSON trace for
// --trace with --json in either order, or outputFormat::value when the
// two exclude each other.
outputFormat combined(outputFormat have, outputFormat given) {
  using out = outputFormat;
  // outputFormat::value in `have` means no format chosen yet, and a format given twice is no
  // clash.
  if (have == out::value || have == given) return given;
  // jsonTrace counts as both trace and json, so repeating either option after the pair leaves it
  // as it is.
  const bool trace = have == out::trace || have == out::jsonTrace;
  const bool json = have == out::json || have == out::jsonTrace;
  if ((trace && given == out::json) || (json && given == out::trace)) {
    return out::jsonTrace;
  }
  return out::value;
}

// The long option that `arg` names, with or without "=VALUE"; null if none.
const longOption* findOption(std::string_view arg) {
  if (arg.substr(0, 2) != "--") return nullptr;
  const std::string_view body = arg.substr(2);
  // Without '=', find gives npos and substr keeps the whole body; "--tree=3" and "--tree" both
  // yield "tree".
  const std::string_view name = body.substr(0, body.find('='));
  for (const longOption& option : longOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// A DEPTH: decimal digits, saturating far above any tree's height.
bool parseDepth(std::string_view text, int& depth) {
  if (text.empty()) return false;
  long long value = 0;
  for (char c : text) {
    // A sign is refused too, so a depth is never negative; `depth` keeps its old value on failure.
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Clamped at every digit, not once at the end: value is then at most INT_MAX before the next
    // multiplication, which long long holds however many digits follow.
    if (value > INT_MAX) value = INT_MAX;
  }
  depth = static_cast<int>(value);
  return true;
}

commandLine usageError(commandLine line, std::string message) {
  line.what = commandLine::action::usageError;
  line.message = std::move(message);
  return line;
}

}  // namespace

commandLine parseCommandLine(const std::vector<std::string>& args) {
  commandLine line;
  bool modeSeen = false;      // the mode argument has been read
  bool ignoreOthers = false;  // file mode: only long options count
  // Starts at 1 because args[0] is the program's name.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Tried before the mode argument, so long options count on either side of the input, and even
    // after -f.
    if (const longOption* option = findOption(arg)) {
      const std::string_view full = arg;
      const std::size_t equals = full.find('=');
      const bool hasValue = equals != std::string_view::npos;
      line.anyOption = true;
      if (option->flag != nullptr) {
        if (hasValue) {
          return usageError(line, "option '--" + std::string(option->name) +
                                      "' takes no value");
        }
        line.*(option->flag) = true;
        continue;
      }
      // A format row never has outputFormat::value, so that result can only mean a clash.
      const outputFormat output = combined(line.output, option->output);
      if (output == outputFormat::value) {
        return usageError(line, "--" + std::string(optionName(line.output)) +
                                    " and --" + std::string(option->name) +
                                    " exclude each other: give one of them");
      }
      line.output = output;
      if (!option->takesDepth && hasValue) {
        return usageError(line, "option '--" + std::string(option->name) +
                                    "' takes no value");
      }
      if (option->takesDepth) {
        // Reset first, so the last drawing option decides: "--tree=3 --tree" has no limit. In
        // "--trace=2 --json" the depth stays 2, as --json takes none.
        line.depth = noDepthLimit;
        if (hasValue && !parseDepth(full.substr(equals + 1), line.depth)) {
          return usageError(line, "--" + std::string(option->name) +
                                      "=DEPTH takes a number of levels, 0 or "
                                      "more, not " +
                                      quoted(full.substr(equals + 1)));
        }
      }
      continue;
    }
    if (ignoreOthers) continue;
    // -f, help and version never lead here, so the earlier input was "-" or a named file, the two
    // the message can show. Help and version count as mode arguments too: "FILE --help" is an
    // error.
    if (modeSeen) {
      return usageError(
          line,
          "unexpected argument " + quoted(arg) + " after the input " +
              quoted(line.input == inputSource::wholeInput ? "-" : line.path));
    }
    modeSeen = true;
    // Compares two characters at most, so any argument that begins with -f selects the data file.
    if (arg.compare(0, 2, "-f") == 0) {
      line.input = inputSource::dataFile;
      ignoreOthers = true;
    } else if (arg == "--version") {
      line.what = commandLine::action::version;
      // Returns at once: later arguments go unread and the flag checks below are skipped.
      return line;
    } else if (arg == "-h" || arg == "--help") {
      line.what = commandLine::action::help;
      return line;
    } else if (arg == "-") {
      line.input = inputSource::wholeInput;
    } else if (!arg.empty() && arg[0] != '-') {
      line.input = inputSource::namedFile;
      line.path = arg;
    } else {
      // Reached by an unknown option and by an empty argument, which the message shows as ''.
      return usageError(line, "unknown argument " + quoted(arg));
    }
  }
  using out = outputFormat;
  // Checked after the loop because a flag may come before its format, as in "--ascii --tree".
  // jsonTrace differs from trace here, so --ascii and --names are refused once --json joins
  // --trace.
  const outputFormat chosen = line.output;
  if (line.ascii && chosen != out::drawing && chosen != out::trace) {
    return usageError(
        line, "--ascii goes with --tree, and with --trace without --json");
  }
  if (line.search && chosen != out::drawing && chosen != out::graph) {
    return usageError(line, "--search goes with --tree and --dot");
  }
  if (line.names && chosen != out::explain && chosen != out::drawing &&
      chosen != out::graph && chosen != out::trace && chosen != out::page) {
    return usageError(line,
                      "--names goes with --explain, --tree, --dot, --html, "
                      "and with --trace without --json");
  }
  return line;
}
