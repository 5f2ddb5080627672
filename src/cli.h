// The command line: `tarvok [OPTION]... [-f | FILE | -]`, read into what a
// run should do. Only reads the arguments; the driver acts on them.
#ifndef TARVOK_CLI_H_
#define TARVOK_CLI_H_

#include <string>
#include <vector>

// Where the tree text comes from.
enum class inputSource {
  prompt,     // no mode argument: a prompt, then one word of standard input
  dataFile,   // an argument starting "-f": tarvok_data.txt
  namedFile,  // FILE: a path that does not begin with "-"
  wholeInput  // "-": all of standard input, without a prompt
};

// What the run writes.
enum class outputFormat {
  value,    // the root's value and a newline
  json,     // --json
  explain,  // --explain
  drawing,  // --tree[=DEPTH]
  graph,    // --dot[=DEPTH]
  trace,    // --trace[=DEPTH]
  jsonTrace,  // --trace[=DEPTH] with --json
  page        // --html[=DEPTH]
};

// A depth limit that limits nothing.
constexpr int noDepthLimit = -1;

struct commandLine {
  enum class action {
    evaluate,   // read, evaluate and write as below
    help,       // -h, --help
    version,    // --version
    usageError  // `message` says what is wrong
  };
  action what = action::evaluate;
  inputSource input = inputSource::prompt;
  std::string path;  // for namedFile
  outputFormat output = outputFormat::value;
  int depth = noDepthLimit;  // --tree=, --dot=, --trace=, --html=DEPTH
  bool ascii = false;        // --ascii
  bool search = false;       // --search
  bool names = false;        // --names
  bool strict = false;       // --strict
  bool anyOption = false;    // any long option above was given
  // For usageError: the line to print before the usage, without "tarvok: "
  // and without the line end.
  std::string message;
};

// parseCommandLine()
//
// Reads `args`, the program name first. The first argument that is not one
// of the long options below is the mode argument, and decides:
//   - one starting "-f": file mode; every later argument but the long
//     options is ignored, "-h" and "--help" included;
//   - "-h" or "--help": help, "--version": version; later arguments,
//     whatever they are, are ignored;
//   - "-": the whole of standard input; a path not starting "-": that file;
//     later arguments may only be long options;
//   - anything else, the empty argument included: a usage error naming it.
// The long options (--json, --explain, --tree[=DEPTH], --dot[=DEPTH],
// --trace[=DEPTH], --html[=DEPTH], --ascii, --search, --names, --strict)
// may stand before
// or after the mode argument; two different output options (but --trace
// with --json, which is the JSON trace), an option given a value it does
// not take or a bad DEPTH are usage errors, and so is a modifier without
// an output it goes with: --ascii with --tree or the text --trace,
// --search with --tree or --dot, --names with --explain, --tree, --dot,
// --html or the text --trace.
commandLine parseCommandLine(const std::vector<std::string>& args);

// The two-line usage that a usage error follows with, and -h and --help
// begin with: it keeps the bytes that scripts may already compare against.
extern const char* const usageText;

// What -h and --help write: the usage, then one line or two for each form
// and option.
extern const char* const helpText;

#endif  // TARVOK_CLI_H_
