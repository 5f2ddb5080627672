/*
 * Turns the program's arguments into one commandLine, or into the message for the first thing
 * found wrong with them. parseCommandLine walks the arguments: findOption looks each one up in the
 * longOptions table, and applyOption stores its value through the small parsers, choosing the
 * branch by the kind of value the option takes. Combinations are judged only after the last
 * argument, so options can come in whatever order. Problems travel up as optional strings and
 * become a result in usageError. helpText prints from the same table, and the remaining functions
 * derive answers from a finished commandLine.
 */
#include "run/command_line.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

const char* const tryHelp = "Try 'tarvok --help' for more information.\n";

namespace {

// `arg` for a message, bytes outside printable ASCII shown as \xHH.
std::string quoted(std::string_view arg) {
  // The loop reads bytes as unsigned char, so a byte above 0x7f gives indexes 0 to 15 here and not
  // negative ones: 0xc3 becomes \xc3, a line feed \x0a. A message therefore stays on one line
  // whatever the argument holds.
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

// What a long option takes after "=".
enum class takes {
  // applyOption has a branch for each kind that takes a required value. A new kind needs its own
  // branch there, or it falls through to the code at the end, which handles output formats.
  nothing,
  // The one kind whose value may be left out. parseCommandLine relies on this to notice a number
  // given as a separate argument, as in "--tree 3".
  depth,   // an optional DEPTH: decimal digits
  player,  // a PLAYER, required: "max" or "min"
  jobs,    // an N, required: a count of threads, 1 or more
  rule,    // a RULE, required: "equal" or "strict"
  count,   // an N, required: decimal digits, below 2^64
  range,   // a D or D1-D2, required: decimal digits
  values,  // a LO..HI, required: two integers, each maybe with "-"
  when,    // a WHEN, required: "auto", "always" or "never"
  algorithm,  // a NAME, required: one of algorithmNamed's
  order,      // a RULE, required: one of orderNamed's
  guess       // a G, required: an integer, maybe with "-"
};

// The long options, in the order --help lists them. Each either sets an
// output format, or sets one flag, or sets the root's player.
struct longOption {
  std::string_view name;
  // A row with a null flag that takes nothing or a DEPTH must name a format other than value:
  // applyOption passes it to combined(), where value as the result means a conflict.
  outputFormat output;  // outputFormat::value for the others
  takes value;
  // A pointer to a member, so that one statement in applyOption sets the flag of whichever row was
  // found. Rows with a flag must take nothing, since their value would not be read.
  bool commandLine::*flag;  // null for the output formats and --root
  std::string_view form;    // as --help shows it
  std::string_view help;    // what --help says of it
};

// Names are compared whole, so one may begin another and the order matters only to --help. Rows
// that take a count, a range or values are also told apart by name in applyOption: renaming one,
// or adding one, means changing the chain of names there too.
constexpr longOption longOptions[] = {
    {"json", outputFormat::json, takes::nothing, nullptr, "--json",
     "write the analysis as one JSON object"},
    {"explain", outputFormat::explain, takes::nothing, nullptr, "--explain",
     "write a short report of the analysis"},
    {"tree", outputFormat::tree, takes::depth, nullptr, "--tree[=DEPTH]",
     "draw the evaluated tree, DEPTH levels below the root"},
    {"dot", outputFormat::dot, takes::depth, nullptr, "--dot[=DEPTH]",
     "write the evaluated tree as a Graphviz graph"},
    {"trace", outputFormat::trace, takes::depth, nullptr, "--trace[=DEPTH]",
     "write the search as it happens; with --json, JSON Lines"},
    {"html", outputFormat::html, takes::depth, nullptr, "--html[=DEPTH]",
     "write a page that steps through the search"},
    {"notation", outputFormat::notation, takes::nothing, nullptr,
     "--notation", "write the tree in the plain notation, in --order"},
    {"practice", outputFormat::value, takes::nothing, &commandLine::practice,
     "--practice", "with --html, a page that asks and grades the answers"},
    {"ascii", outputFormat::value, takes::nothing, &commandLine::ascii,
     "--ascii", "with --tree or --trace, draw in ASCII characters"},
    {"search", outputFormat::value, takes::nothing, &commandLine::search,
     "--search", "with --tree or --dot, label what the search knows"},
    {"names", outputFormat::value, takes::nothing, &commandLine::names,
     "--names", "name positions in reports, pictures and traces"},
    {"strict", outputFormat::value, takes::nothing, &commandLine::strict,
     "--strict", "reject a text that is not a plainly written tree"},
    {"lenient", outputFormat::value, takes::nothing, &commandLine::lenient,
     "--lenient", "read as the prompt and -f do, rejecting no text"},
    {"root", outputFormat::value, takes::player, nullptr, "--root=PLAYER",
     "who moves at the root: max (the default) or min"},
    {"lines", outputFormat::value, takes::nothing, &commandLine::lines,
     "--lines", "read every line of each input as a tree of its own"},
    {"jobs", outputFormat::value, takes::jobs, nullptr, "--jobs=N",
     "evaluate on at most N threads (a batch, or one tree)"},
    {"blank", outputFormat::value, takes::nothing, &commandLine::blank,
     "--blank", "with --tree or --dot, draw a question: no inner values"},
    {"cut", outputFormat::value, takes::rule, nullptr, "--cut=RULE",
     "when to prune: equal (on reaching a bound) or strict"},
    {"algorithm", outputFormat::value, takes::algorithm, nullptr,
     "--algorithm=NAME", "alphabeta (default), minimax, pvs, mtdf or sss"},
    {"order", outputFormat::value, takes::order, nullptr, "--order=RULE",
     "as-written (default), best, worst or shuffle children"},
    {"guess", outputFormat::value, takes::guess, nullptr, "--guess=G",
     "with --algorithm=mtdf, the first guess (default 0)"},
    {"warnings", outputFormat::value, takes::when, nullptr, "--warnings=WHEN",
     "auto, always, never: warn of a text read leniently"},
    {"generate", outputFormat::value, takes::count, nullptr, "--generate=N",
     "write N random trees, one a line, and read nothing"},
    {"seed", outputFormat::value, takes::count, nullptr, "--seed=S",
     "with --generate or --order=shuffle, seed S (default 1)"},
    {"depth", outputFormat::value, takes::range, nullptr, "--depth=D",
     "with --generate, leaves at depth D (default 3) or D1-D2"},
    {"fanout", outputFormat::value, takes::range, nullptr, "--fanout=F",
     "with --generate, F children a position or F1-F2 (2-3)"},
    {"values", outputFormat::value, takes::values, nullptr, "--values=LO..HI",
     "with --generate, leaf values from LO to HI (0..20)"},
    {"distinct", outputFormat::value, takes::nothing,
     &commandLine::distinct, "--distinct",
     "with --generate, no two leaves of a tree alike"},
    {"min-pruned", outputFormat::value, takes::count, nullptr,
     "--min-pruned=K", "with --generate, keep trees leaving K unvisited"},
};

// The name of the option that chose `output`, for messages that name two options in conflict. The
// result is empty for outputFormat::value, which no option chooses.
std::string_view optionName(outputFormat output) {
  // The JSON trace has no row of its own, being made of two options; it goes by the name of
  // --trace.
  if (output == outputFormat::jsonTrace) output = outputFormat::trace;
  for (const longOption& option : longOptions) {
    // Many rows carry outputFormat::value only as a filler, so the flag and the kind of value are
    // tested as well to keep to the rows that do choose a format.
    if (option.flag == nullptr &&
        (option.value == takes::nothing || option.value == takes::depth) &&
        option.output != outputFormat::value && option.output == output) {
      return option.name;
    }
  }
  return {};
}

// The output of `given` after `have`: `given` alone, the JSON trace for
// --trace with --json in either order, or outputFormat::value when the
// two exclude each other.
outputFormat combined(outputFormat have, outputFormat given) {
  using out = outputFormat;
  // Nothing chosen yet, or the same option again: `given` stands. Since `given` is never value
  // when applyOption calls this, a result of value can only mean a conflict.
  if (have == out::value || have == given) return given;
  // The JSON trace counts both as a trace and as JSON, so repeating either option after the pair
  // keeps it: --trace --json --trace is still jsonTrace, while --trace --json --dot is refused.
  const bool trace = have == out::trace || have == out::jsonTrace;
  const bool json = have == out::json || have == out::jsonTrace;
  if ((trace && given == out::json) || (json && given == out::trace)) {
    return out::jsonTrace;
  }
  return out::value;
}

// The long option that `arg` names, with or without "=VALUE"; null if none.
const longOption* findOption(std::string_view arg) {
  // A bare "--" passes this test but has an empty name, which no row has, so it comes out null and
  // parseCommandLine sees it as the end of the options. --help and --version are not in the table
  // either and are handled there.
  if (arg.substr(0, 2) != "--") return nullptr;
  const std::string_view body = arg.substr(2);
  // Without "=", find gives npos and the whole body is the name. With it, only the part before the
  // first "=" counts, so "--values=0..9" looks up "values".
  const std::string_view name = body.substr(0, body.find('='));
  for (const longOption& option : longOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// A DEPTH: decimal digits, saturating far above any tree's height.
bool parseDepth(std::string_view text, int& depth) {
  // "--tree=" arrives here as an empty text and is refused, unlike "--tree", whose missing value
  // applyOption accepts without calling this.
  if (text.empty()) return false;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Clamping after each digit keeps the next value * 10 + 9 well inside a long long, however
    // many digits follow. The loop goes on to the end, so a stray letter after a huge number is
    // still refused.
    if (value > INT_MAX) value = INT_MAX;
  }
  depth = static_cast<int>(value);
  return true;
}

// An N below 2^64: decimal digits, at least one.
bool parseCount(std::string_view text, std::uint64_t& count) {
  if (text.empty()) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned arithmetic would wrap silently. With
    // 1844674407370955161 read so far, a next digit 5 gives exactly 2^64 - 1 and passes; for a 6
    // the bound drops to 1844674407370955160 and the text is refused.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  count = value;
  return true;
}

// A D or D1-D2, each end saturating as a DEPTH does.
bool parseRange(std::string_view text, int& low, int& high) {
  // The first "-" parts the ends, so neither end can be negative: "-3" leaves an empty low end and
  // fails, and "1-2-3" fails on "2-3". "3" alone sets both ends to 3. Whether low is at most high
  // is not tested here.
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    if (!parseDepth(text, low)) return false;
    high = low;
    return true;
  }
  return parseDepth(text.substr(0, dash), low) &&
         parseDepth(text.substr(dash + 1), high);
}

// An integer, maybe with "-", held just past the ends of an int, so that
// a larger one is told from INT_MIN and from the leaf range's ends.
bool parseValue(std::string_view text, std::int64_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  // The sign is taken off before the test for emptiness, so that "-" alone is refused like an
  // empty text.
  if (negative) text.remove_prefix(1);
  if (text.empty()) return false;
  // One more than the magnitude of INT_MIN: 2147483649. So "-2147483648" is held exactly, while
  // "-9999999999" becomes -2147483649, which a caller can still see is out of range. Clamping at
  // INT_MAX would make the two hard to tell apart.
  constexpr std::int64_t past = std::int64_t{INT_MAX} + 2;
  std::int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = std::min(past, magnitude * 10 + (c - '0'));
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

// The test for emptiness is needed because find_first_not_of gives npos for an empty text too.
bool digitsOnly(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") ==
                              std::string_view::npos;
}

// Works on a copy of the line, so the result keeps the options read up to the error beside the
// message.
commandLine usageError(commandLine line, std::string message) {
  line.what = commandLine::action::usageError;
  line.message = std::move(message);
  return line;
}

// Sets `chosen` to what the word `value` stands for among `words`, for
// the option that takes one word (--root=PLAYER, --warnings=WHEN,
// --cut=RULE); a message if there is no value or it is none of them:
// "option '--cut' needs a value: --cut=equal or --cut=strict" or "--cut=RULE
// takes 'equal' or 'strict', not 'x'".
template <class Choice>
std::optional<std::string> chooseWord(
    const longOption& option, bool hasValue, std::string_view value,
    std::initializer_list<std::pair<std::string_view, Choice>> words,
    Choice& chosen) {
  // With no value given, `value` is empty and matches none of the words, so both errors are
  // reached by falling out of this loop.
  for (const auto& [word, choice] : words) {
    if (value == word) {
      chosen = choice;
      return std::nullopt;
    }
  }
  const std::string name(option.name);
  std::string forms;  // --cut=equal or --cut=strict
  std::string listed;  // 'equal' or 'strict'
  std::size_t i = 0;
  for (const auto& word : words) {
    // For auto, always and never the separators are "", ", " and " or ", which gives "'auto',
    // 'always' or 'never'".
    const char* const between =
        i == 0 ? "" : i + 1 == words.size() ? " or " : ", ";
    forms += between + ("--" + name + "=") + std::string(word.first);
    listed += between + ("'" + std::string(word.first)) + "'";
    ++i;
  }
  if (!hasValue) return "option '--" + name + "' needs a value: " + forms;
  return std::string(option.form) + " takes " + listed + ", not " +
         quoted(value);
}

// Applies `option`, given as `arg`, to `line`; a message if it cannot be.
std::optional<std::string> applyOption(const longOption& option,
                                       std::string_view arg,
                                       commandLine& line) {
  // Only the first "=" parts name from value; a later one belongs to the value. "--cut=" has a
  // value, an empty one, and so gets the message for a wrong value, not the one for a missing
  // value.
  const std::size_t equals = arg.find('=');
  const bool hasValue = equals != std::string_view::npos;
  const std::string_view value =
      hasValue ? arg.substr(equals + 1) : std::string_view();
  const std::string name(option.name);
  // Comes before the flags are set, so that "--ascii=no" is an error and does not turn --ascii on.
  if (option.value == takes::nothing && hasValue) {
    return "option '--" + name + "' takes no value";
  }
  if (option.flag != nullptr) {
    line.*(option.flag) = true;
    return std::nullopt;
  }
  if (option.value == takes::player) {
    return chooseWord(option, hasValue, value,
                      {{"max", player::max}, {"min", player::min}}, line.root);
  }
  if (option.value == takes::when) {
    return chooseWord(option, hasValue, value,
                      {{"auto", warningsWhen::automatic},
                       {"always", warningsWhen::always},
                       {"never", warningsWhen::never}},
                      line.warnings);
  }
  if (option.value == takes::rule) {
    return chooseWord(option, hasValue, value,
                      {{"equal", cutRule::equal}, {"strict", cutRule::strict}},
                      line.cut);
  }
  if (option.value == takes::algorithm || option.value == takes::order) {
    const bool algorithm = option.value == takes::algorithm;
    const char* const names = algorithm
                                  ? "'minimax', 'alphabeta', 'pvs', 'mtdf' or 'sss'"
                                  : "'as-written', 'best', 'worst' or 'shuffle'";
    // Drops the "--" of the form shown by --help, leaving for example "algorithm=NAME" for the two
    // messages below.
    const std::string form(option.form.substr(2));
    if (!hasValue) {
      return "option '--" + name + "' needs a value: --" + form + ", " +
             names;
    }
    if (algorithm) {
      const auto named = algorithmNamed(value);
      if (named) line.algorithm = *named;
      // Records that the option was given, whatever its value: "--algorithm=alphabeta" names the
      // default but still counts in outputRequestOf and searchProblem. Setting it for an unknown
      // name has no effect on a run, since the message returned below ends the parse.
      line.algorithmGiven = true;
      if (named) return std::nullopt;
    } else {
      const auto named = orderNamed(value);
      if (named) line.order = *named;
      line.orderGiven = true;
      if (named) return std::nullopt;
    }
    return "--" + form + " takes " + names + ", not " + quoted(value);
  }
  if (option.value == takes::guess) {
    std::int64_t guess = 0;
    if (!hasValue) {
      return "option '--" + name + "' needs a value: --" + name +
             "=G, a whole number";
    }
    // parseValue clamps just outside the int range, so a number of any length fails one of these
    // comparisons and the cast below cannot change the value.
    if (!parseValue(value, guess) || guess < INT_MIN || guess > INT_MAX) {
      return "--" + name + "=G takes a whole number from -2147483648 to "
             "2147483647, not " + quoted(value);
    }
    line.guess = static_cast<int>(guess);
    line.guessGiven = true;
    return std::nullopt;
  }
  if (option.value == takes::count || option.value == takes::range ||
      option.value == takes::values) {
    const std::string form(option.form.substr(2));
    if (!hasValue) {
      return "option '--" + name + "' needs a value: --" + form;
    }
    bool good = false;
    // These options share the three kinds of value but fill different fields, so the name chooses.
    // A parser may already have changed part of the shape when it fails, which does no harm
    // because a failure ends the parse with a usage error.
    if (name == "generate") {
      good = parseCount(value, line.generation.count) &&
             line.generation.count != 0;
      line.generate = true;
    } else if (name == "seed") {
      good = parseCount(value, line.generation.seed);
      line.seedGiven = true;
    } else if (name == "min-pruned") {
      good = parseCount(value, line.generation.minPruned);
    } else if (name == "depth") {
      good = parseRange(value, line.generation.shape.depthLow,
                        line.generation.shape.depthHigh);
    } else if (name == "fanout") {
      good = parseRange(value, line.generation.shape.fanoutLow,
                        line.generation.shape.fanoutHigh);
    } else {
      // Splits at the first "..": "-5..5" gives "-5" and "5", and "1...5" fails on ".5". The ends
      // may be clamped just past an int, for shapeProblem to judge.
      const std::size_t dots = value.find("..");
      good = dots != std::string_view::npos &&
             parseValue(value.substr(0, dots),
                        line.generation.shape.valueLow) &&
             parseValue(value.substr(dots + 2),
                        line.generation.shape.valueHigh);
    }
    // Marks the options that mean nothing without --generate. --seed is left out because
    // --order=shuffle uses it too, and that option may still follow; parseCommandLine decides once
    // it has seen them all.
    if (name != "generate" && name != "seed") line.generationOptions = true;
    if (good) return std::nullopt;
    const char* const what =
        name == "generate"     ? "a number of trees, 1 or more"
        : name == "seed"       ? "a number from 0 to 18446744073709551615"
        : name == "min-pruned" ? "a number of positions, 0 or more"
        : name == "depth"      ? "a height, D or D1-D2"
        : name == "fanout"     ? "a number of children, F or F1-F2"
                               : "a range of values, LO..HI";
    return "--" + form + " takes " + what + ", not " + quoted(value);
  }
  if (option.value == takes::jobs) {
    if (!hasValue) {
      return "option '--" + name + "' needs a value: --" + name +
             "=N, N threads at most";
    }
    int jobs = 0;
    // parseDepth saturates, so an enormous N is no error: it becomes INT_MAX and is then cut to
    // mostJobs. Only 0, an empty text or something other than digits is refused.
    if (!parseDepth(value, jobs) || jobs < 1) {
      return "--" + name + "=N takes a number of threads, 1 or more, not " +
             quoted(value);
    }
    line.jobs = static_cast<unsigned>(std::min(jobs, mostJobs));
    return std::nullopt;
  }
  // Only the output formats get this far. The message below needs the format chosen earlier, so
  // line.output is replaced only once the two are known to agree.
  const outputFormat output = combined(line.output, option.output);
  if (output == outputFormat::value) {
    return "--" + std::string(optionName(line.output)) + " and --" + name +
           " exclude each other: give one of them";
  }
  line.output = output;
  // Leaves the depth alone for formats that take none, so "--trace=3 --json" keeps its limit of 3.
  if (option.value != takes::depth) return std::nullopt;
  // Starts afresh, so that the last option wins as a whole: "--tree=2 --tree" draws without a
  // limit.
  line.depth = noDepthLimit;
  if (hasValue && !parseDepth(value, line.depth)) {
    return "--" + name + "=DEPTH takes a number of levels, 0 or more, not " +
           quoted(value);
  }
  return std::nullopt;
}

// What is wrong with --algorithm, --order and --guess on `line`, if
// anything: the outputs that show alpha-beta's own search take no other
// algorithm, --guess goes with MTD(f), and --generate draws trees rather
// than searching them.
std::optional<std::string> searchProblem(const commandLine& line) {
  // Looks at whether the options were given, not at their values, so that "--order=as-written" is
  // refused here as well although it asks for the default.
  if (line.generate && (line.algorithmGiven || line.orderGiven)) {
    return std::string(
        "--generate writes trees and searches none: not with --algorithm or "
        "--order");
  }
  if (line.guessGiven && line.algorithm != searchAlgorithm::mtdf) {
    return std::string("--guess goes with --algorithm=mtdf");
  }
  // The outputs below are refused only for other algorithms, so alpha-beta needs no further test.
  if (line.algorithm == searchAlgorithm::alphabeta) return std::nullopt;
  const std::string other =
      " shows alpha-beta's search: not with --algorithm=" +
      std::string(algorithmName(line.algorithm));
  // Tested before the output format, so that the message names --practice or --search, the more
  // particular option, and not the --html or --tree it goes with.
  if (line.practice) return "--practice" + other;
  if (line.search) return "--search" + other;
  using out = outputFormat;
  if (line.output == out::notation) return std::nullopt;
  if (line.output == out::html || line.output == out::tree ||
      line.output == out::dot) {
    return "--" + std::string(optionName(line.output)) + other;
  }
  return std::nullopt;
}

}  // namespace

// --lines makes a batch even of one input or none, since each line is then a tree. Otherwise it
// takes two operands, and "-" counts as one.
bool isBatch(const commandLine& line) {
  return line.lines || line.operands.size() > 1;
}

outputRequest outputRequestOf(const commandLine& line) {
  outputRequest request;
  request.form = line.output;
  request.depth = line.depth;
  request.ascii = line.ascii;
  request.labels = {line.search, line.names, line.blank};
  request.practice = line.practice;
  request.root = line.root;
  request.cut = line.cut;
  // Follows from the options being given, so naming the default algorithm or order turns this on
  // too.
  request.figures = line.algorithmGiven || line.orderGiven;
  request.algorithm = line.algorithm;
  request.order = line.order;
  // --seed has one place to live, among the settings of --generate, and the shuffled order takes
  // its seed from there.
  request.seed = line.generation.seed;
  request.guess = line.guess;
  return request;
}

// An explicit option decides first. parseCommandLine refuses --strict with --lenient, so the order
// of the two tests does not matter for a line it accepted. Without either, a FILE or "-" is read
// strictly and the remaining sources leniently. In a batch the first operand sets `input`, and the
// others, being FILE or "-" too, would give the same answer.
bool readsStrictly(const commandLine& line) {
  if (line.strict) return true;
  if (line.lenient) return false;
  return line.input == inputSource::namedFile ||
         line.input == inputSource::wholeInput;
}

commandLine parseCommandLine(const std::vector<std::string>& args) {
  commandLine line;
  bool modeSeen = false;      // the mode argument has been read
  bool ignoreOthers = false;  // file mode: only long options count
  bool operandsOnly = false;  // after "--"
  // The option just before this argument, when it takes a number and was
  // given none.
  const longOption* numberOptionJustBefore = nullptr;
  // Starts at 1 because args[0] is not looked at as an argument.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Remembers for one step only: "--tree 3" finds --tree here when it reaches "3", but in
    // "--tree --ascii 3" the option between has cleared it.
    const longOption* const numberOption = numberOptionJustBefore;
    numberOptionJustBefore = nullptr;
    if (!operandsOnly) {
      // Long options are tried before the mode is considered, so they count after an input or
      // after -f as well, until a "--" ends them.
      if (const longOption* option = findOption(arg)) {
        if (auto message = applyOption(*option, arg, line)) {
          return usageError(line, std::move(*message));
        }
        if (option->value == takes::depth &&
            arg.find('=') == std::string::npos) {
          numberOptionJustBefore = option;
        }
        continue;
      }
      // Comes before the test for "--", so after -f a "--" is skipped like other arguments and the
      // long options behind it still count.
      if (ignoreOthers) continue;
      if (arg == "--") {
        operandsOnly = true;
        continue;
      }
    }
    if (ignoreOthers) continue;
    // An empty argument is an operand only after "--"; before that it ends as an unknown or
    // unexpected argument. After "--" a name such as "-x" is an operand.
    const bool operand =
        arg == "-" || operandsOnly || (!arg.empty() && arg[0] != '-');
    // operands.back() exists here: the mode was an operand, since -f skips everything but long
    // options and the other modes return at once.
    if (modeSeen && !operand) {
      return usageError(line, "unexpected argument " + quoted(arg) +
                                  " after the input " +
                                  quoted(line.operands.back()));
    }
    if (operand) line.operands.push_back(arg);
    // Later operands are only collected. The first one alone sets `input` and `path`.
    if (modeSeen) continue;
    modeSeen = true;
    // Holds after "--" too: a lone "-" still means standard input there.
    if (arg == "-") {
      line.input = inputSource::wholeInput;
    } else if (operand) {
      line.input = inputSource::namedFile;
      line.path = arg;
      // Notes a likely slip, as in "--tree 3", where "3" is taken as a file name and not as the
      // DEPTH. It is no error, since a file may have that name.
      if (numberOption != nullptr && digitsOnly(arg)) {
        line.numberOptionBefore = numberOption->name;
      }
    } else if (arg.compare(0, 2, "-f") == 0) {
      // Reached by an argument that begins with "-f", whatever follows those two characters.
      line.input = inputSource::dataFile;
      ignoreOthers = true;
    } else if (arg == "--version") {
      // Returns before the checks on combinations, so neither this nor --help is held up by
      // options that exclude each other. An option that was wrong by itself, and came earlier, has
      // already ended the parse.
      line.what = commandLine::action::version;
      return line;
    } else if (arg == "-h" || arg == "--help") {
      line.what = commandLine::action::help;
      return line;
    } else {
      return usageError(line, "unknown argument " + quoted(arg));
    }
  }
  // --distinct is set as a plain flag by applyOption, which does not mark it as an option of
  // --generate or copy it into the shape. Both are done here, before the checks that read them.
  if (line.distinct) line.generationOptions = true;
  line.generation.shape.distinct = line.distinct;
  // Copied after the loop, so that --root and --cut reach the generator wherever they stand among
  // the arguments.
  line.generation.rules = searchRules{line.root, line.cut};
  // A seed is of use to --generate or to a shuffled order. With neither, it counts as a stray
  // option of --generate and is refused just below.
  if (line.seedGiven && !line.generate && line.order != moveOrder::shuffle) {
    line.generationOptions = true;
  }
  if (line.generationOptions && !line.generate) {
    return usageError(line,
                      "--depth, --fanout, --values, --distinct and "
                      "--min-pruned go with --generate, and --seed with "
                      "--generate or --order=shuffle");
  }
  if (line.strict && line.lenient) {
    return usageError(line,
                      "--strict and --lenient exclude each other: give one "
                      "of them");
  }
  using out = outputFormat;
  const outputFormat chosen = line.output;
  // --trace with --json has become jsonTrace by now, so it fails this test as the message says.
  if (line.ascii && chosen != out::tree && chosen != out::trace) {
    return usageError(
        line, "--ascii goes with --tree, and with --trace without --json");
  }
  if (line.search && chosen != out::tree && chosen != out::dot) {
    return usageError(line, "--search goes with --tree and --dot");
  }
  if (line.blank && chosen != out::tree && chosen != out::dot) {
    return usageError(line, "--blank goes with --tree and --dot");
  }
  if (line.blank && line.search) {
    return usageError(line,
                      "--blank draws the question and --search the answer: "
                      "give one of them");
  }
  if (line.names && chosen != out::explain && chosen != out::tree &&
      chosen != out::dot && chosen != out::trace && chosen != out::html &&
      chosen != out::json && chosen != out::jsonTrace) {
    return usageError(line,
                      "--names goes with --explain, --json, --tree, --dot, "
                      "--trace and --html");
  }
  if (line.generate) {
    // modeSeen covers -f as well as operands, so one test refuses every way of naming an input.
    if (modeSeen || line.lines) {
      return usageError(line,
                        "--generate writes trees and reads nothing: not with "
                        "-f, --lines or an input");
    }
    if (line.output != outputFormat::value) {
      return usageError(line, "--generate writes trees in the notation: not "
                              "with --" +
                                  std::string(optionName(line.output)));
    }
    // The shape is judged as a whole, once its ranges and `distinct` are final, and only when
    // trees are to be generated.
    if (auto problem = shapeProblem(line.generation.shape)) {
      return usageError(line, std::move(*problem));
    }
  }
  // Comes before the test of --practice alone, so "--practice --algorithm=pvs" is told about the
  // algorithm first, even without --html.
  if (auto problem = searchProblem(line)) {
    return usageError(line, std::move(*problem));
  }
  if (line.practice && chosen != out::html) {
    return usageError(line, "--practice goes with --html");
  }
  if (chosen == out::html && isBatch(line)) {
    return usageError(line,
                      "--html writes the page of one tree: not with --lines "
                      "or more than one input");
  }
  return line;
}

std::string helpText() {
  // Each line: two blanks, the form padded to this column, what it does.
  constexpr std::size_t column = 24;
  auto entry = [](std::string_view form, std::string_view help) {
    std::string text = "  ";
    text += form;
    // Pads to the column: "--json" has 6 characters and gets 16 blanks, so its help starts after
    // 24. A form of 22 or more gets a single blank; without that case the unsigned subtraction
    // could wrap round to a huge count.
    text += std::string(
        form.size() + 2 < column ? column - form.size() - 2 : 1, ' ');
    text += help;
    return text + '\n';
  };
  std::string text =
      "usage: tarvok      read a tree from standard input\n"
      "       tarvok -f  read the tree from tarvok_data.txt\n"
      "       tarvok [OPTION]... [-f | FILE | -]...\n"
      "Evaluate a game tree by the minimax rule and print the root's value.\n"
      "\n"
      "Forms:\n";
  text += entry("tarvok", "read one word typed after a prompt, leniently");
  text += entry("tarvok -f", "read tarvok_data.txt, its lines joined, leniently");
  text += entry("tarvok FILE", "read FILE, its lines joined, strictly");
  text += entry("tarvok -", "read all of standard input as a FILE, strictly");
  text += entry("tarvok FILE FILE...", "a batch: one tree each FILE or -, in order");
  text += entry("tarvok --lines ...", "a batch: one tree a line of each FILE (none: -)");
  text += entry("tarvok -h, --help", "write this help and exit");
  text += entry("tarvok --version", "write the version and exit");
  text += "\nOptions:\n";
  // Taken from the table that the parser searches, so a new row is accepted and documented at
  // once.
  for (const longOption& option : longOptions) {
    text += entry(option.form, option.help);
  }
  text += entry("--", "end the options: every later argument is an operand");
  text +=
      "\n"
      "One output option at most, or --trace with --json; an option given "
      "twice\ntakes its last value.\n"
      "A batch writes one record a tree, in input order: \"VALUE\" (with more\n"
      "than one input \"NAME: VALUE\"), a JSON Lines object with --json, a\n"
      "report or picture under \"==> NAME <==\" (for --dot \"// NAME\"); a tree\n"
      "that fails writes \"NAME:LINE: error\" in its place and the run goes on.\n"
      "Exit status: 0 for a result, 1 for a tree or input that cannot be "
      "read\n"
      "(in a batch, for any of them), 2 for a usage error.\n"
      "Full documentation: man tarvok (doc/tarvok.1 in the source).\n";
  return text;
}
