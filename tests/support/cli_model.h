// A second reading of the command line, for the command-line fuzz target: the
// rules of run/command_line.h written out again another way. Each argument is
// first sorted into a kind from a table of the long options, a DEPTH is
// compared as text with the largest int rather than accumulated, and the
// outcome is what parseCommandLine must return. Usage errors are told apart
// only by kind, since their words are the program's to choose.
#ifndef TARVOK_SUPPORT_CLI_MODEL_H_
#define TARVOK_SUPPORT_CLI_MODEL_H_

#include <climits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "run/command_line.h"

namespace cliModel {

// What one argument is.
struct argument {
  enum class kind {
    outputOption,  // --json, --explain, --tree[=], --dot[=], --trace[=],
                   // --html[=]
    flag,          // --ascii, --search, --names, --strict, --lenient,
                   // --lines
    player,        // --root=PLAYER
    jobs,          // --jobs=N
    other
  };
  kind what = kind::other;
  std::string_view name;    // the option's, without "--"
  bool hasValue = false;    // "=" follows the name
  std::string_view value;   // after the "="
  outputFormat output = outputFormat::value;
  bool takesDepth = false;
};

inline argument classify(std::string_view arg) {
  struct known {
    std::string_view name;
    argument::kind what;
    outputFormat output;
    bool takesDepth;
  };
  static const known table[] = {
      {"json", argument::kind::outputOption, outputFormat::json, false},
      {"explain", argument::kind::outputOption, outputFormat::explain, false},
      {"tree", argument::kind::outputOption, outputFormat::tree, true},
      {"dot", argument::kind::outputOption, outputFormat::dot, true},
      {"trace", argument::kind::outputOption, outputFormat::trace, true},
      {"html", argument::kind::outputOption, outputFormat::html, true},
      {"search", argument::kind::flag, outputFormat::value, false},
      {"names", argument::kind::flag, outputFormat::value, false},
      {"ascii", argument::kind::flag, outputFormat::value, false},
      {"strict", argument::kind::flag, outputFormat::value, false},
      {"lenient", argument::kind::flag, outputFormat::value, false},
      {"root", argument::kind::player, outputFormat::value, false},
      {"lines", argument::kind::flag, outputFormat::value, false},
      {"jobs", argument::kind::jobs, outputFormat::value, false},
  };
  argument out;
  if (arg.size() < 2 || arg[0] != '-' || arg[1] != '-') return out;
  std::string_view body = arg.substr(2);
  std::string_view name = body;
  const std::size_t equals = body.find('=');
  if (equals != std::string_view::npos) name = body.substr(0, equals);
  for (const known& k : table) {
    if (k.name != name) continue;
    out.what = k.what;
    out.name = k.name;
    out.hasValue = equals != std::string_view::npos;
    if (out.hasValue) out.value = body.substr(equals + 1);
    out.output = k.output;
    out.takesDepth = k.takesDepth;
  }
  return out;
}

// A DEPTH's value: digits only, at least one; above INT_MAX it is INT_MAX.
inline bool depthOf(std::string_view text, int& depth) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const std::size_t nonZero = text.find_first_not_of('0');
  if (nonZero == std::string_view::npos) {
    depth = 0;
    return true;
  }
  const std::string_view digits = text.substr(nonZero);
  const std::string largest = std::to_string(INT_MAX);
  if (digits.size() > largest.size() ||
      (digits.size() == largest.size() && digits > largest)) {
    depth = INT_MAX;
  } else {
    depth = std::stoi(std::string(digits));
  }
  return true;
}

// What parseCommandLine must return for `args`; for a usage error, only
// `what` is meant.
inline commandLine expected(const std::vector<std::string>& args) {
  commandLine want;
  auto error = [&want] {
    want.what = commandLine::action::usageError;
    return want;
  };
  enum class mode { none, file, other } seen = mode::none;
  bool operandsOnly = false;
  std::set<outputFormat> outputs;
  std::string_view previous;  // the argument before, if a long option
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const std::string_view before = previous;
    previous = {};
    const argument a =
        operandsOnly ? argument{} : classify(arg);
    switch (a.what) {
      case argument::kind::flag:
        if (a.hasValue) return error();
        (a.name == "ascii"    ? want.ascii
         : a.name == "search" ? want.search
         : a.name == "names"  ? want.names
         : a.name == "strict" ? want.strict
         : a.name == "lines"  ? want.lines
                              : want.lenient) = true;
        continue;
      case argument::kind::player:
        if (a.value == "max" && a.hasValue) {
          want.root = player::max;
        } else if (a.value == "min") {
          want.root = player::min;
        } else {
          return error();
        }
        continue;
      case argument::kind::jobs: {
        // N threads, 1 or more; past mostJobs, mostJobs.
        int n = 0;
        if (!a.hasValue || !depthOf(a.value, n) || n < 1) return error();
        want.jobs = static_cast<unsigned>(n > mostJobs ? mostJobs : n);
        continue;
      }
      case argument::kind::outputOption:
        if (a.hasValue && !a.takesDepth) return error();
        // The outputs asked for so far: one, or --json and --trace
        // together, which make the JSON trace.
        outputs.insert(a.output);
        if (outputs.size() == 1) {
          want.output = a.output;
        } else if (outputs == std::set<outputFormat>{outputFormat::json,
                                                     outputFormat::trace}) {
          want.output = outputFormat::jsonTrace;
        } else {
          return error();
        }
        if (a.takesDepth) {
          want.depth = noDepthLimit;
          if (a.hasValue && !depthOf(a.value, want.depth)) return error();
          if (!a.hasValue) previous = a.name;
        }
        continue;
      case argument::kind::other:
        break;
    }
    if (seen == mode::file) continue;
    if (!operandsOnly && arg == "--") {
      operandsOnly = true;
      continue;
    }
    // An operand: "-", anything after "--", or a path not starting "-".
    // Past the first, only more operands may follow.
    const bool operand =
        arg == "-" || operandsOnly || (!arg.empty() && arg[0] != '-');
    if (seen == mode::other) {
      if (!operand) return error();
      want.operands.emplace_back(arg);
      continue;
    }
    seen = mode::other;
    if (operand) want.operands.emplace_back(arg);
    if (arg == "-") {
      want.input = inputSource::wholeInput;
      continue;
    }
    if (operand) {
      want.input = inputSource::namedFile;
      want.path = std::string(arg);
      const bool digits =
          !arg.empty() && arg.find_first_not_of("0123456789") ==
                              std::string_view::npos;
      if (digits) want.numberOptionBefore = std::string(before);
      continue;
    }
    if (arg.substr(0, 2) == "-f") {
      want.input = inputSource::dataFile;
      seen = mode::file;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      want.what = commandLine::action::help;
      return want;
    }
    if (arg == "--version") {
      want.what = commandLine::action::version;
      return want;
    }
    return error();
  }
  if (want.strict && want.lenient) return error();
  const outputFormat o = want.output;
  using out = outputFormat;
  if (want.ascii && o != out::tree && o != out::trace) return error();
  if (want.search && o != out::tree && o != out::dot) return error();
  if (want.names && o != out::explain && o != out::tree &&
      o != out::dot && o != out::trace && o != out::html) {
    return error();
  }
  if (o == out::html && (want.lines || want.operands.size() > 1)) {
    return error();
  }
  return want;
}

// Where `got` differs from `want` in what a run acts on; "" where it does
// not.
inline std::string difference(const commandLine& got, const commandLine& want) {
  if (got.what != want.what) return "action";
  if (want.what != commandLine::action::evaluate) return "";
  if (got.input != want.input) return "input";
  if (got.path != want.path) return "path";
  if (got.operands != want.operands) return "operands";
  if (got.lines != want.lines) return "--lines";
  if (got.jobs != want.jobs) return "--jobs";
  if (got.output != want.output) return "output";
  if (got.depth != want.depth) return "depth";
  if (got.ascii != want.ascii) return "--ascii";
  if (got.search != want.search) return "--search";
  if (got.names != want.names) return "--names";
  if (got.strict != want.strict) return "--strict";
  if (got.lenient != want.lenient) return "--lenient";
  if (got.root != want.root) return "--root";
  if (got.numberOptionBefore != want.numberOptionBefore) {
    return "the number option before FILE";
  }
  return "";
}

}  // namespace cliModel

#endif  // TARVOK_SUPPORT_CLI_MODEL_H_
