// libFuzzer target: the command line alone. The input is an argument list, one
// argument a line ("\n" between them, none kept), after the program name.
// parseCommandLine must read it as the second reading of
// tests/support/cli_model.h does, and a usage error's message must be one line
// of printable ASCII, the arguments it names quoted with their other bytes
// shown as \xHH.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_common.h"
#include "run/command_line.h"
#include "support/cli_model.h"

using fuzzCommon::broken;
using fuzzCommon::require;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzCommon::silenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args{"tarvok"};
  if (size != 0) {
    for (std::size_t from = 0;;) {
      const std::size_t nl = text.find('\n', from);
      args.emplace_back(text.substr(from, nl - from));
      if (nl == std::string_view::npos) break;
      from = nl + 1;
    }
  }
  const commandLine got = parseCommandLine(args);
  const commandLine want = cliModel::expected(args);
  const std::string where = cliModel::difference(got, want);
  if (!where.empty()) broken("the command line read differently: " + where);
  if (got.what == commandLine::action::usageError) {
    require(!got.message.empty(), "a usage error without a message");
    for (char c : got.message) {
      require(c >= 0x20 && c < 0x7f, "a raw byte in a usage message");
    }
  }
  return 0;
}
