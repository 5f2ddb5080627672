// A second reading of the command line, for the command-line fuzz target: the
// rules of run/command_line.h written out again another way. Each argument is
// first sorted into a kind from a table of the long options, a DEPTH is
// compared as text with the largest int rather than accumulated, and the
// outcome is what parseCommandLine must return. Usage errors are told apart
// only by kind, since their words are the program's to choose.
#ifndef TARVOK_SUPPORT_CLI_MODEL_H_
#define TARVOK_SUPPORT_CLI_MODEL_H_

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "run/command_line.h"
#include "run/generate.h"

namespace cliModel {

// What one argument is.
struct argument {
  enum class kind {
    outputOption,  // --json, --explain, --tree[=], --dot[=], --trace[=],
                   // --html[=], --notation
    flag,          // --ascii, --search, --names, --strict, --lenient,
                   // --lines, --blank, --practice, --distinct
    player,        // --root=PLAYER
    jobs,          // --jobs=N
    choice,        // --cut=RULE, --warnings=WHEN, --algorithm=NAME,
                   // --order=RULE: one of a few words
    guess,         // --guess=G: a whole number
    count,         // --generate=N, --seed=S, --min-pruned=K
    range,         // --depth=D, --fanout=F: N or N1-N2
    values,        // --values=LO..HI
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
      {"notation", argument::kind::outputOption, outputFormat::notation,
       false},
      {"search", argument::kind::flag, outputFormat::value, false},
      {"names", argument::kind::flag, outputFormat::value, false},
      {"ascii", argument::kind::flag, outputFormat::value, false},
      {"strict", argument::kind::flag, outputFormat::value, false},
      {"lenient", argument::kind::flag, outputFormat::value, false},
      {"root", argument::kind::player, outputFormat::value, false},
      {"lines", argument::kind::flag, outputFormat::value, false},
      {"jobs", argument::kind::jobs, outputFormat::value, false},
      {"blank", argument::kind::flag, outputFormat::value, false},
      {"practice", argument::kind::flag, outputFormat::value, false},
      {"distinct", argument::kind::flag, outputFormat::value, false},
      {"cut", argument::kind::choice, outputFormat::value, false},
      {"warnings", argument::kind::choice, outputFormat::value, false},
      {"algorithm", argument::kind::choice, outputFormat::value, false},
      {"order", argument::kind::choice, outputFormat::value, false},
      {"guess", argument::kind::guess, outputFormat::value, false},
      {"generate", argument::kind::count, outputFormat::value, false},
      {"seed", argument::kind::count, outputFormat::value, false},
      {"min-pruned", argument::kind::count, outputFormat::value, false},
      {"depth", argument::kind::range, outputFormat::value, false},
      {"fanout", argument::kind::range, outputFormat::value, false},
      {"values", argument::kind::values, outputFormat::value, false},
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

// A count below 2^64: digits only, at least one, compared as text with the
// largest.
inline bool countOf(std::string_view text, std::uint64_t& count) {
  if (text.empty() || text.find_first_not_of("0123456789") !=
                          std::string_view::npos) {
    return false;
  }
  const std::size_t nonZero = text.find_first_not_of('0');
  const std::string_view digits =
      nonZero == std::string_view::npos ? "0" : text.substr(nonZero);
  const std::string largest = std::to_string(UINT64_MAX);
  if (digits.size() > largest.size() ||
      (digits.size() == largest.size() && digits > largest)) {
    return false;
  }
  count = std::stoull(std::string(digits));
  return true;
}

// N or N1-N2, split at the first "-", each a DEPTH.
inline bool rangeOf(std::string_view text, int& low, int& high) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    return depthOf(text, low) && depthOf(text, high);
  }
  return depthOf(text.substr(0, dash), low) &&
         depthOf(text.substr(dash + 1), high);
}

// An integer with an optional "-"; past INT_MAX in size it counts as
// INT_MAX + 1, which no range of leaf values takes.
inline bool leafValueOf(std::string_view text, std::int64_t& value) {
  const bool negative = text.substr(0, 1) == "-";
  int magnitude = 0;
  if (!depthOf(text.substr(negative ? 1 : 0), magnitude)) return false;
  std::int64_t wide = magnitude;
  if (magnitude == INT_MAX) {
    const std::string_view digits = text.substr(negative ? 1 : 0);
    const std::size_t nonZero = digits.find_first_not_of('0');
    if (digits.substr(nonZero) != std::to_string(INT_MAX)) ++wide;
  }
  value = negative ? -wide : wide;
  return true;
}

// A whole number of an int: an optional "-", then digits compared as text
// with INT_MAX, or for a "-" with INT_MAX + 1.
inline bool guessOf(std::string_view text, int& guess) {
  const bool negative = text.substr(0, 1) == "-";
  const std::string_view magnitude = text.substr(negative ? 1 : 0);
  int n = 0;
  if (!depthOf(magnitude, n)) return false;
  if (n == INT_MAX) {
    const std::size_t nonZero = magnitude.find_first_not_of('0');
    const std::string_view digits = magnitude.substr(nonZero);
    if (digits == "2147483648" && negative) {
      guess = INT_MIN;
      return true;
    }
    if (digits != "2147483647") return false;
  }
  guess = negative ? -n : n;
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
  bool generationOptions = false;  // --depth, --fanout, ... but --generate
  bool seedGiven = false;
  bool algorithmGiven = false;  // --algorithm or --order, named
  bool guessGiven = false;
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
         : a.name == "blank"  ? want.blank
         : a.name == "practice" ? want.practice
         : a.name == "distinct" ? want.generation.shape.distinct
                              : want.lenient) = true;
        if (a.name == "distinct") generationOptions = true;
        continue;
      case argument::kind::choice:
        if (a.name == "cut" && a.value == "equal") {
          want.cut = cutRule::equal;
        } else if (a.name == "cut" && a.value == "strict") {
          want.cut = cutRule::strict;
        } else if (a.name == "warnings" && a.value == "auto") {
          want.warnings = warningsWhen::automatic;
        } else if (a.name == "warnings" && a.value == "always") {
          want.warnings = warningsWhen::always;
        } else if (a.name == "warnings" && a.value == "never") {
          want.warnings = warningsWhen::never;
        } else if (a.name == "algorithm" &&
                   (a.value == "minimax" || a.value == "alphabeta" ||
                    a.value == "pvs" || a.value == "mtdf" ||
                    a.value == "sss")) {
          want.algorithm = a.value == "minimax"     ? searchAlgorithm::minimax
                           : a.value == "alphabeta" ? searchAlgorithm::alphabeta
                           : a.value == "pvs"       ? searchAlgorithm::pvs
                           : a.value == "mtdf"      ? searchAlgorithm::mtdf
                                                    : searchAlgorithm::sss;
          algorithmGiven = true;
        } else if (a.name == "order" &&
                   (a.value == "as-written" || a.value == "best" ||
                    a.value == "worst" || a.value == "shuffle")) {
          want.order = a.value == "as-written" ? moveOrder::asWritten
                       : a.value == "best"     ? moveOrder::best
                       : a.value == "worst"    ? moveOrder::worst
                                               : moveOrder::shuffle;
          algorithmGiven = true;
        } else {
          return error();
        }
        continue;
      case argument::kind::count: {
        std::uint64_t n = 0;
        if (!a.hasValue || !countOf(a.value, n)) return error();
        if (a.name == "generate") {
          if (n == 0) return error();
          want.generate = true;
          want.generation.count = n;
        } else if (a.name == "seed") {
          seedGiven = true;
          want.generation.seed = n;
        } else {
          generationOptions = true;
          want.generation.minPruned = n;
        }
        continue;
      }
      case argument::kind::guess:
        if (!a.hasValue || !guessOf(a.value, want.guess)) return error();
        guessGiven = true;
        continue;
      case argument::kind::range: {
        treeShape& shape = want.generation.shape;
        const bool depth = a.name == "depth";
        if (!a.hasValue ||
            !rangeOf(a.value, depth ? shape.depthLow : shape.fanoutLow,
                     depth ? shape.depthHigh : shape.fanoutHigh)) {
          return error();
        }
        generationOptions = true;
        continue;
      }
      case argument::kind::values: {
        treeShape& shape = want.generation.shape;
        const std::size_t dots = a.value.find("..");
        if (!a.hasValue || dots == std::string_view::npos ||
            !leafValueOf(a.value.substr(0, dots), shape.valueLow) ||
            !leafValueOf(a.value.substr(dots + 2), shape.valueHigh)) {
          return error();
        }
        generationOptions = true;
        continue;
      }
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
  // --seed draws random trees, or the order of a shuffle.
  if (seedGiven && want.order != moveOrder::shuffle) generationOptions = true;
  if (generationOptions && !want.generate) return error();
  if (want.strict && want.lenient) return error();
  const outputFormat o = want.output;
  using out = outputFormat;
  if (want.ascii && o != out::tree && o != out::trace) return error();
  if (want.search && o != out::tree && o != out::dot) return error();
  if ((want.blank && o != out::tree && o != out::dot) ||
      (want.blank && want.search)) {
    return error();
  }
  if (want.names && o != out::explain && o != out::tree &&
      o != out::dot && o != out::trace && o != out::html &&
      o != out::json && o != out::jsonTrace) {
    return error();
  }
  if (want.generate) {
    // Reads nothing and writes the notation; the shape's own limits are
    // the generator's (its largest tree), so its check is taken whole.
    if (seen != mode::none || want.lines || o != out::value ||
        shapeProblem(want.generation.shape)) {
      return error();
    }
  }
  if (want.practice && o != out::html) return error();
  // Another algorithm is searched and counted; what draws alpha-beta's
  // own search takes no other. Every output takes any order.
  if (want.generate && algorithmGiven) return error();
  if (guessGiven && want.algorithm != searchAlgorithm::mtdf) return error();
  if (want.algorithm != searchAlgorithm::alphabeta &&
      (want.practice || want.search || o == out::html || o == out::tree ||
       o == out::dot)) {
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
  if (got.blank != want.blank) return "--blank";
  if (got.practice != want.practice) return "--practice";
  if (got.warnings != want.warnings) return "--warnings";
  if (got.cut != want.cut) return "--cut";
  if (got.algorithm != want.algorithm) return "--algorithm";
  if (got.order != want.order) return "--order";
  if (got.guess != want.guess) return "--guess";
  if (got.generate != want.generate) return "--generate";
  const generateRequest& g = got.generation;
  const generateRequest& w = want.generation;
  if (g.count != w.count || g.seed != w.seed || g.minPruned != w.minPruned) {
    return "--generate's count, --seed or --min-pruned";
  }
  if (g.shape.depthLow != w.shape.depthLow ||
      g.shape.depthHigh != w.shape.depthHigh ||
      g.shape.fanoutLow != w.shape.fanoutLow ||
      g.shape.fanoutHigh != w.shape.fanoutHigh ||
      g.shape.valueLow != w.shape.valueLow ||
      g.shape.valueHigh != w.shape.valueHigh ||
      g.shape.distinct != w.shape.distinct) {
    return "the shape of --generate";
  }
  if (got.numberOptionBefore != want.numberOptionBefore) {
    return "the number option before FILE";
  }
  return "";
}

}  // namespace cliModel

#endif  // TARVOK_SUPPORT_CLI_MODEL_H_
