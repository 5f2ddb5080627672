// The messages for inputs that fail: shownName, unreadableInput and
// emptyInput, declared in input_failures.h.
#include "run/input_failures.h"

#include <cstring>
#include <string>

std::string shownName(std::string_view name) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(name.size());
  // Taken as unsigned: where char is signed, the bytes of a UTF-8 name would be negative and pass
  // for control bytes below 0x20.
  for (const unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      // A line end, 0x0a, comes out as \x0a: its high four bits pick 0, its low four a.
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

inputFailure unreadableInput(failedSource source, std::string_view name,
                             int error) {
  // Copied at once, since a later strerror call may overwrite the text it returned.
  const std::string reason = std::strerror(error);
  switch (source) {
    case failedSource::dataFile:
      return {"File not found, or could not be opened.\n", reason};
    case failedSource::standardInput:
      return {"tarvok: cannot read standard input\n",
              "cannot read standard input"};
    case failedSource::namedFile:
      break;
  }
  return {"tarvok: " + shownName(name) + ": " + reason + "\n", reason};
}

inputFailure emptyInput(failedSource source, std::string_view name) {
  // For standard input name is ignored; the data file and FILE share the line below.
  if (source == failedSource::standardInput) {
    return {"tarvok: no tree given on standard input\n",
            "no tree given on standard input"};
  }
  return {"tarvok: " + shownName(name) + " holds no tree\n",
          "holds no tree"};
}
