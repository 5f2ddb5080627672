// The command line as parseCommandLine reads it: numbers that saturate far
// past any tree's height or the most threads, options given twice, two
// modes or two outputs; and --help's text against the README and the
// manual page.
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "outputs/outputs.h"
#include "support/run_binary.h"
#include "tree/tree.h"

namespace {

// The depth a command line with `args` (after the program name) asks for.
int depthOf(std::vector<std::string> args) {
  // parseCommandLine takes the program name as its first element, so the callers list only what
  // follows it.
  args.insert(args.begin(), "tarvok");
  const commandLine line = parseCommandLine(args);
  // EXPECT and not ASSERT: ASSERT returns without a value, which does not compile in a function
  // that returns int. A refused line is reported here with the parser's message, and the caller's
  // comparison still runs.
  EXPECT_EQ(commandLine::action::evaluate, line.what) << line.message;
  return line.depth;
}

// Each row is parsed twice, as --tree= before the input and as --dot= after it, so both options
// must saturate alike wherever they stand.
TEST(commandLineDepth, SaturatesFarPastAnyTreesHeight) {
  struct Case {
    // The row's own __LINE__, put in the trace so that a failure names the row and not just the
    // loop.
    int line;
    std::string depth;
    int want;
  };
  // 2147483646 must come through unchanged, 2147483647 is INT_MAX itself and 2147483648 is the
  // first value to be clamped. The longer rows sit just past wider limits: 18446744073709551617 is
  // 2^64 + 1, which a wrapping 64-bit sum would turn into 1, and 400 nines overflow any built-in
  // integer. In the last row the zeros must not count as length, or a depth of 2 would be taken
  // for a huge one.
  const Case cases[] = {
      {__LINE__, "0", 0},
      {__LINE__, "007", 7},
      {__LINE__, "2147483646", 2147483646},
      {__LINE__, "2147483647", INT_MAX},
      {__LINE__, "2147483648", INT_MAX},
      {__LINE__, "4294967296", INT_MAX},  // 0 if cut to 32 bits
      {__LINE__, "4294967297", INT_MAX},  // 1 if cut to 32 bits
      {__LINE__, "9223372036854775807", INT_MAX},
      {__LINE__, "9223372036854775808", INT_MAX},
      {__LINE__, "18446744073709551617", INT_MAX},
      {__LINE__, std::string(400, '9'), INT_MAX},
      {__LINE__, "0000000000000000000000000000002", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(c.want, depthOf({"--tree=" + c.depth, "-"}));
    EXPECT_EQ(c.want, depthOf({"-", "--dot=" + c.depth}));
  }
}

TEST(commandLineJobs, SaturatesAtTheMostThreads) {
  struct Case {
    int line;
    std::string jobs;
    unsigned want;
  };
  // 1024 is the cap: it passes unchanged and 1025 is the first number cut down to it. Nothing here
  // is an error, however long; the number too small to accept, 0, is among the usage errors
  // further down.
  const Case cases[] = {
      {__LINE__, "1", 1},
      {__LINE__, "0003", 3},
      {__LINE__, "1024", 1024},
      {__LINE__, "1025", 1024},
      {__LINE__, "2147483648", 1024},
      {__LINE__, "4294967297", 1024},  // 1 if cut to 32 bits
      {__LINE__, std::string(40, '9'), 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const commandLine line =
        parseCommandLine({"tarvok", "--jobs=" + c.jobs, "-", "-"});
    // ASSERT ends the test at the first line that is refused, so jobs is compared only for a line
    // that was accepted.
    ASSERT_EQ(commandLine::action::evaluate, line.what) << line.message;
    EXPECT_EQ(c.want, line.jobs);
  }
  // Given twice, the last holds.
  EXPECT_EQ(2u, parseCommandLine({"tarvok", "--jobs=7", "--jobs=2", "-"}).jobs);
}

TEST(commandLineTwice, TheLaterOptionHolds) {
  struct Case {
    int line;
    std::vector<std::string> args;
    outputFormat output;
    int depth;
  };
  // A bare --tree or --dot also sets the depth, back to noDepthLimit. So "--tree=1 --tree" ends
  // without a limit, while "--tree --tree=1" ends at 1. The same output named twice is no
  // conflict, even with another option or the input between the two, and the flags --strict and
  // --ascii may be repeated freely.
  const Case cases[] = {
      {__LINE__, {"--tree=1", "--tree", "-"}, outputFormat::tree,
       noDepthLimit},
      {__LINE__, {"--tree", "--tree=1", "-"}, outputFormat::tree, 1},
      {__LINE__, {"--tree=1", "-", "--tree=4"}, outputFormat::tree, 4},
      {__LINE__, {"--dot=3", "--dot"}, outputFormat::dot, noDepthLimit},
      {__LINE__, {"--dot=3", "--dot=0"}, outputFormat::dot, 0},
      {__LINE__, {"--json", "--json"}, outputFormat::json, noDepthLimit},
      {__LINE__, {"--explain", "-f", "--explain"}, outputFormat::explain,
       noDepthLimit},
      {__LINE__, {"--strict", "--strict", "--ascii", "--tree", "--ascii"},
       outputFormat::tree, noDepthLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    // A copy, because the row is const and the program name has to go in front.
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "tarvok");
    const commandLine line = parseCommandLine(args);
    ASSERT_EQ(commandLine::action::evaluate, line.what) << line.message;
    EXPECT_EQ(c.output, line.output);
    EXPECT_EQ(c.depth, line.depth);
  }
}

TEST(commandLineTwice, TheLastPlayerAndReadingHold) {
  // Returns the whole commandLine by value, so each check below can read one field of its own
  // parse. A refused line is reported inside, with its message, before the field is compared.
  auto parsed = [](std::vector<std::string> args) {
    args.insert(args.begin(), "tarvok");
    const commandLine line = parseCommandLine(args);
    EXPECT_EQ(commandLine::action::evaluate, line.what) << line.message;
    return line;
  };
  // Each player is the last one given in one of these two lines, so neither a fixed default nor a
  // rule that the first one holds could pass both.
  EXPECT_EQ(player::max, parsed({"--root=min", "--root=max", "-"}).root);
  EXPECT_EQ(player::min, parsed({"--root=max", "-", "--root=min"}).root);
  // A repeated flag stays on; it does not toggle back.
  EXPECT_TRUE(parsed({"--lenient", "--lenient", "-"}).lenient);
  EXPECT_TRUE(parsed({"--strict", "-f", "--strict"}).strict);
  // After "--", a second "--" is a FILE, as is "-f".
  const commandLine twice = parsed({"--", "--"});
  EXPECT_EQ(inputSource::namedFile, twice.input);
  EXPECT_EQ("--", twice.path);
  EXPECT_EQ("-f", parsed({"--json", "--", "-f"}).path);
}

TEST(commandLineCut, TheLastRuleHoldsAndReachesTheRequest) {
  auto parsed = [](std::vector<std::string> args) {
    args.insert(args.begin(), "tarvok");
    const commandLine line = parseCommandLine(args);
    EXPECT_EQ(commandLine::action::evaluate, line.what) << line.message;
    return line;
  };
  // With no --cut at all the rule is equal.
  EXPECT_EQ(cutRule::equal, parsed({"-"}).cut);
  EXPECT_EQ(cutRule::strict, parsed({"--cut=strict", "-"}).cut);
  // The later equal has to undo the earlier strict, not be passed over because it is the default
  // anyway.
  EXPECT_EQ(cutRule::equal, parsed({"--cut=strict", "-", "--cut=equal"}).cut);
  // After -f only the long options count, --cut among them.
  EXPECT_EQ(cutRule::strict, parsed({"-f", "x", "--cut=strict"}).cut);
  // outputRequestOf builds the request from the parsed line. A rule that was parsed but not copied
  // there would pass the checks above and still have no effect on the output, so the rule and the
  // root player are both followed through it.
  EXPECT_EQ(cutRule::strict,
            outputRequestOf(parsed({"--explain", "--cut=strict", "-"})).cut);
  EXPECT_EQ(player::min,
            outputRequestOf(parsed({"--cut=strict", "--root=min", "-"})).root);
}

TEST(commandLineGenerate, ReadsTheShapeAndTheRules) {
  // The count is 2^64 - 1, the largest an unsigned 64-bit number holds, and the low value is the
  // smallest leaf a tree may have. A range of values is split at "..", not at "-" as depths and
  // fan-outs are, so both of its ends can carry a minus sign.
  const commandLine line = parseCommandLine(
      {"tarvok", "--generate=18446744073709551615", "--seed=0", "--depth=2-5",
       "--fanout=1-4", "--values=-2147483647..-3", "--distinct",
       "--min-pruned=7", "--root=min", "--cut=strict"});
  ASSERT_EQ(commandLine::action::evaluate, line.what) << line.message;
  EXPECT_TRUE(line.generate);
  const generateRequest& g = line.generation;
  EXPECT_EQ(18446744073709551615u, g.count);
  // Seed 0 is a seed like any other. Reading it as "not given" would put the default in its place,
  // which is 1 as the second half of this test shows.
  EXPECT_EQ(0u, g.seed);
  EXPECT_EQ(2, g.shape.depthLow);
  EXPECT_EQ(5, g.shape.depthHigh);
  EXPECT_EQ(1, g.shape.fanoutLow);
  EXPECT_EQ(4, g.shape.fanoutHigh);
  EXPECT_EQ(-2147483647, g.shape.valueLow);
  EXPECT_EQ(-3, g.shape.valueHigh);
  EXPECT_TRUE(g.shape.distinct);
  EXPECT_EQ(7u, g.minPruned);
  EXPECT_EQ(player::min, g.rules.root);
  EXPECT_EQ(cutRule::strict, g.rules.cut);
  // The defaults, and one value alone for both ends of a range.
  const commandLine plain =
      parseCommandLine({"tarvok", "--depth=4", "--generate=1"});
  // --depth comes before --generate here, so whether the two go together can be judged only once
  // the whole line has been read.
  ASSERT_EQ(commandLine::action::evaluate, plain.what) << plain.message;
  EXPECT_EQ(1u, plain.generation.seed);
  EXPECT_EQ(4, plain.generation.shape.depthLow);
  EXPECT_EQ(4, plain.generation.shape.depthHigh);
  EXPECT_EQ(2, plain.generation.shape.fanoutLow);
  EXPECT_EQ(3, plain.generation.shape.fanoutHigh);
  EXPECT_EQ(0, plain.generation.shape.valueLow);
  EXPECT_EQ(20, plain.generation.shape.valueHigh);
  EXPECT_FALSE(plain.generation.shape.distinct);
  EXPECT_EQ(cutRule::equal, plain.generation.rules.cut);
}

// A malformed value and a well-formed one that is out of bounds get different messages:
// "--depth=0-" is told the form, D or D1-D2, while "--depth=3-2" is told the limits. Likewise
// "--values=5" lacks its second end, but "--values=0..99999999999" reads well and is merely too
// large.
TEST(commandLineTwice, TwoModesOrTwoOutputsAreAUsageError) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string message;
  };
  // A good value given first does not rescue a bad one after it, as "--jobs=2 --jobs=0" shows. A
  // seed of 2^64 is refused where depths and thread counts saturate, since another seed would draw
  // other trees. In the last row the full tree has 1 + 9 + ... + 9^7 = 5380840 positions, well
  // over the million allowed. Where two inputs come before a stray option, the message names the
  // later one.
  const Case cases[] = {
      {__LINE__, {"-", "-x"}, "unexpected argument '-x' after the input '-'"},
      {__LINE__, {"a.txt", "b.txt", "-h"},
       "unexpected argument '-h' after the input 'b.txt'"},
      {__LINE__, {"--tree=2", "--dot=2"},
       "--tree and --dot exclude each other: give one of them"},
      {__LINE__, {"--json", "--tree", "--json"},
       "--json and --tree exclude each other: give one of them"},
      {__LINE__, {"--tree=2", "--tree=x"},
       "--tree=DEPTH takes a number of levels, 0 or more, not 'x'"},
      {__LINE__, {"--tree=", "-"},
       "--tree=DEPTH takes a number of levels, 0 or more, not ''"},
      {__LINE__, {"--tree=-1", "-"},
       "--tree=DEPTH takes a number of levels, 0 or more, not '-1'"},
      {__LINE__, {"--strict", "-", "--lenient"},
       "--strict and --lenient exclude each other: give one of them"},
      {__LINE__, {"--root=min", "--root=mid"},
       "--root=PLAYER takes 'max' or 'min', not 'mid'"},
      {__LINE__, {"--jobs=2", "--jobs=0", "-"},
       "--jobs=N takes a number of threads, 1 or more, not '0'"},
      {__LINE__, {"--jobs", "-"},
       "option '--jobs' needs a value: --jobs=N, N threads at most"},
      {__LINE__, {"--cut=equal", "--cut=Strict", "-"},
       "--cut=RULE takes 'equal' or 'strict', not 'Strict'"},
      {__LINE__, {"--cut=", "-"}, "--cut=RULE takes 'equal' or 'strict', not ''"},
      {__LINE__, {"--cut", "-"},
       "option '--cut' needs a value: --cut=equal or --cut=strict"},
      {__LINE__, {"--json", "--cut=strict", "--tree"},
       "--json and --tree exclude each other: give one of them"},
      {__LINE__, {"--warnings", "-"},
       "option '--warnings' needs a value: --warnings=auto, --warnings=always "
       "or --warnings=never"},
      {__LINE__, {"--warnings=Always"},
       "--warnings=WHEN takes 'auto', 'always' or 'never', not 'Always'"},
      {__LINE__, {"--blank", "-"}, "--blank goes with --tree and --dot"},
      {__LINE__, {"--blank", "--json", "-"}, "--blank goes with --tree and --dot"},
      {__LINE__, {"--dot", "--blank", "--search", "-"},
       "--blank draws the question and --search the answer: give one of them"},
      {__LINE__, {"--generate=2", "--depth=0-"},
       "--depth=D takes a height, D or D1-D2, not '0-'"},
      {__LINE__, {"--generate=2", "--depth=-3"},
       "--depth=D takes a height, D or D1-D2, not '-3'"},
      {__LINE__, {"--generate=2", "--depth=3-2"},
       "--depth=D takes a height from 1 to 9999, or D1-D2 with D1 <= D2"},
      {__LINE__, {"--generate=2", "--values=5..1"},
       "--values=LO..HI takes LO <= HI, both from -2147483647 to 2147483647"},
      {__LINE__, {"--generate=2", "--values=5"},
       "--values=LO..HI takes a range of values, LO..HI, not '5'"},
      {__LINE__, {"--generate=2", "--values=1..-"},
       "--values=LO..HI takes a range of values, LO..HI, not '1..-'"},
      {__LINE__, {"--generate=2", "--values=0..99999999999"},
       "--values=LO..HI takes LO <= HI, both from -2147483647 to 2147483647"},
      {__LINE__, {"--generate=0"},
       "--generate=N takes a number of trees, 1 or more, not '0'"},
      {__LINE__, {"--generate=1", "--seed=18446744073709551616"},
       "--seed=S takes a number from 0 to 18446744073709551615, not "
       "'18446744073709551616'"},
      {__LINE__, {"--generate=1", "--fanout=2-"},
       "--fanout=F takes a number of children, F or F1-F2, not '2-'"},
      {__LINE__, {"--generate=1", "--min-pruned"},
       "option '--min-pruned' needs a value: --min-pruned=K"},
      {__LINE__, {"--depth=2", "-"},
       "--depth, --fanout, --values, --distinct and --min-pruned go with "
       "--generate, and --seed with --generate or --order=shuffle"},
      {__LINE__, {"--distinct", "-"},
       "--depth, --fanout, --values, --distinct and --min-pruned go with "
       "--generate, and --seed with --generate or --order=shuffle"},
      {__LINE__, {"--generate=2", "-"},
       "--generate writes trees and reads nothing: not with -f, --lines or an "
       "input"},
      {__LINE__, {"-f", "--generate=2"},
       "--generate writes trees and reads nothing: not with -f, --lines or an "
       "input"},
      {__LINE__, {"--lines", "--generate=2"},
       "--generate writes trees and reads nothing: not with -f, --lines or an "
       "input"},
      {__LINE__, {"--generate=2", "--trace", "--json"},
       "--generate writes trees in the notation: not with --trace"},
      {__LINE__, {"--generate=1", "--fanout=9", "--depth=7"},
       "a tree of --depth=7 and --fanout=9 could have more than 1000000 "
       "positions, the most --generate writes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "tarvok");
    const commandLine line = parseCommandLine(args);
    EXPECT_EQ(commandLine::action::usageError, line.what);
    // The whole message is compared, so rewording one in the parser means changing its row here.
    EXPECT_EQ(c.message, line.message);
  }
}

// The README, the manual page and --help agree: every option --help lists
// is in the README's table as --help writes it, and in the manual page.
TEST(help, AgreesWithTheReadmeAndTheManualPage) {
  const std::string readme = fileText(std::string(TARVOK_DOC_DIR) + "/../README.md");
  std::string manual = fileText(std::string(TARVOK_DOC_DIR) + "/tarvok.1");
  // An empty text would fail the lookup of every option below; stopping here gives one clear
  // failure instead.
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(manual.empty());
  // The page's "\-" is a "-".
  for (std::size_t at; (at = manual.find("\\-")) != std::string::npos;) {
    // Only the backslash goes, and the next search starts again from the front: "\-\-tree" becomes
    // "--tree" in two rounds. Each round removes one backslash, so the loop ends.
    manual.erase(at, 1);
  }
  std::istringstream help(helpText());
  int options = 0;
  for (std::string line; std::getline(help, line);) {
    // An option's line is known by its start, two blanks and two dashes. Lines that begin
    // otherwise, such as one led by a short option, are neither checked nor counted.
    if (line.compare(0, 4, "  --") != 0) continue;
    // Takes the text from the dashes up to the next blank. If no blank follows, find returns npos,
    // and npos - 2 is still longer than the line, so substr takes all the rest.
    const std::string form = line.substr(2, line.find(' ', 2) - 2);
    // Cuts the argument off, so a form like "--jobs=N" gives "--jobs". A form with neither "[" nor
    // "=" is kept whole, as npos tells substr to do.
    const std::string name = form.substr(0, form.find_first_of("[="));
    SCOPED_TRACE(form);
    EXPECT_NE(std::string::npos, readme.find("| `" + form + "` |"));
    // The manual is searched for the bare name after the bold macro .B; the form of the argument
    // is held against the README alone.
    EXPECT_NE(std::string::npos, manual.find(".B " + name)) << name;
    ++options;
  }
  // Were the layout of the help text to change so that the loop matched fewer lines or none, the
  // checks above would pass without running. This count catches that, and it has to be raised when
  // --help gains an option.
  EXPECT_EQ(30, options);  // with --practice and the search's four
}

}  // namespace
