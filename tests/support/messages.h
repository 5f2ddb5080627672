// The program's usage errors, as the tests of the command line and of the
// program expect them on standard error.
#ifndef TARVOK_SUPPORT_MESSAGES_H_
#define TARVOK_SUPPORT_MESSAGES_H_

#include <string>
#include <string_view>

// The line that ends every usage error.
inline const std::string tryHelpLine =
    "Try 'tarvok --help' for more information.\n";

// What a usage error writes on standard error.
inline std::string usageError(const std::string& message) {
  return "tarvok: " + message + "\n" + tryHelpLine;
}

// What a first argument that selects no mode writes on standard error;
// `shown` is the argument as the message quotes it.
inline std::string unknownArgument(std::string_view shown) {
  return usageError("unknown argument '" + std::string(shown) + "'");
}

#endif  // TARVOK_SUPPORT_MESSAGES_H_
