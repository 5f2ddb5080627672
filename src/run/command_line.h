// The command line: `tarvok [OPTION]... [-f | FILE | -]...`, read into
// what a run should do. Only reads the arguments; the driver acts on them.
#ifndef TARVOK_RUN_COMMAND_LINE_H_
#define TARVOK_RUN_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "outputs/outputs.h"
#include "run/generate.h"
#include "tree/tree.h"

// The data file that `-f` reads, in the current working directory.
constexpr const char* dataFileName = "tarvok_data.txt";

// Where the tree text comes from.
enum class inputSource {
  prompt,     // no mode argument: a prompt, then one word of standard input
  dataFile,   // an argument starting "-f": tarvok_data.txt
  namedFile,  // FILE: a path that does not begin with "-"
  wholeInput  // "-": all of standard input, without a prompt
};

// When the prompt and -f warn of a text that strict reading would reject
// (--warnings=WHEN).
enum class warningsWhen {
  automatic,  // auto: when standard error is a terminal, without --lenient
  always,
  never
};

// The most threads --jobs=N asks for: a larger N counts as this.
constexpr int mostJobs = 1024;

struct commandLine {
  enum class action {
    evaluate,   // read, evaluate and write as below
    help,       // -h, --help
    version,    // --version
    usageError  // `message` says what is wrong
  };
  action what = action::evaluate;
  inputSource input = inputSource::prompt;  // as the first operand says
  std::string path;  // for namedFile: the first operand
  // Every operand, FILE or "-", in order; empty for the prompt and -f.
  std::vector<std::string> operands;
  bool lines = false;  // --lines
  unsigned jobs = 0;   // --jobs=N, at most mostJobs; 0 when not given
  outputFormat output = outputFormat::value;
  int depth = noDepthLimit;  // --tree=, --dot=, --trace=, --html=DEPTH
  bool ascii = false;        // --ascii
  bool search = false;       // --search
  bool names = false;        // --names
  bool blank = false;        // --blank
  warningsWhen warnings = warningsWhen::automatic;  // --warnings=WHEN
  bool practice = false;     // --practice
  bool strict = false;       // --strict
  bool lenient = false;      // --lenient
  player root = player::max;  // --root=PLAYER
  cutRule cut = cutRule::equal;  // --cut=RULE
  searchAlgorithm algorithm = searchAlgorithm::alphabeta;  // --algorithm=NAME
  moveOrder order = moveOrder::asWritten;                  // --order=RULE
  int guess = 0;                                           // --guess=G
  bool algorithmGiven = false;  // --algorithm or --order: the search figures
  bool orderGiven = false;
  bool guessGiven = false;
  bool seedGiven = false;  // --seed, for --generate or --order=shuffle
  bool generate = false;  // --generate=N: write random trees, read nothing
  // What --generate draws: its count, --seed, --depth, --fanout, --values,
  // --distinct and --min-pruned; its rules are --root's and --cut's.
  generateRequest generation;
  bool distinct = false;           // --distinct
  bool generationOptions = false;  // any of those but --generate itself
  // For namedFile: the option that takes a number given without one just
  // before FILE, when FILE is digits only ("--tree" of "--tree 1"); empty
  // otherwise. A FILE that cannot be opened is then likely "--tree=1".
  std::string numberOptionBefore;
  // For usageError: the line to print, without "tarvok: " and without the
  // line end.
  std::string message;
};

// isBatch()
//
// Whether the run is a batch: more than one operand, or --lines.
bool isBatch(const commandLine& line);

// outputRequestOf()
//
// What `line` asks to be written of each tree: its output, depth, --ascii,
// --search, --names, --root and --cut.
outputRequest outputRequestOf(const commandLine& line);

// readsStrictly()
//
// Whether the run checks its text as strict.h says: with --strict; with
// --lenient never; otherwise for FILE and "-", and not for the prompt and
// -f, which read every text as they always have.
bool readsStrictly(const commandLine& line);

// parseCommandLine()
//
// Reads `args`, the program name first. The first argument that is not one
// of the long options below is the mode argument, and decides:
//   - one starting "-f": file mode; every later argument but the long
//     options is ignored, "-h" and "--help" included;
//   - "-h" or "--help": help, "--version": version; later arguments,
//     whatever they are, are ignored;
//   - "-": the whole of standard input; a path not starting "-": that file;
//     later arguments may only be long options and more such operands,
//     which make the run a batch (batch.h);
//   - "--": no argument after it is an option: "-" is standard input, any
//     other, "-f" and "-h" included, a FILE;
//   - anything else, the empty argument included: a usage error naming it.
// The long options (--json, --explain, --tree[=DEPTH], --dot[=DEPTH],
// --trace[=DEPTH], --html[=DEPTH], --practice, --ascii, --search, --names,
// --strict, --lenient, --root=PLAYER, --lines, --jobs=N, --cut=RULE, and
// --generate=N with --seed=S, --depth=D, --fanout=F, --values=LO..HI,
// --distinct and --min-pruned=K) may stand before or after the mode argument,
// and one given twice takes its last value. Two different output options
// (but --trace with --json, which is the JSON trace), --strict with
// --lenient, an option given a value it does not take or a bad one are
// usage errors, and so is a modifier without an output it goes with:
// --ascii with --tree or the text --trace, --search with --tree or --dot,
// --names with --explain, --tree, --dot, --html or the text --trace;
// --practice with --html; --html in a batch, too. --generate takes no
// input, -f included, no output option and no --lines; its modifiers need
// it, and a shape that shapeProblem (generate.h) rejects is a usage error
// too.
commandLine parseCommandLine(const std::vector<std::string>& args);

// helpText()
//
// What -h and --help write: the two usage lines of the plain program, then
// every form and every option, one line each, and where the manual is.
std::string helpText();

// The line that ends every usage error, after "tarvok: " and its message.
extern const char* const tryHelp;

#endif  // TARVOK_RUN_COMMAND_LINE_H_
