// The characters that people type by mistake for the notation's bytes,
// which strict reading names in its messages and, in a UTF-8 excerpt, shows
// as themselves; and how a message shows any byte. Internal to the reading
// layer: shared by the check (strict_check.cpp) and the messages
// (diagnostics.cpp).
#ifndef TARVOK_READING_NAMED_CHARACTERS_H_
#define TARVOK_READING_NAMED_CHARACTERS_H_

#include <cstddef>
#include <string>
#include <utility>

namespace readingDetail {

// Whether `c` is printable ASCII, shown in messages as itself.
inline bool printable(char c) { return c >= 0x20 && c < 0x7f; }

// `c` as a message shows it: itself, or \xHH outside printable ASCII.
std::string shown(char c);

// A character people type by mistake for one of the notation's bytes, as
// editors, word processors and other keyboards put it in.
struct namedCharacter {
  char32_t code;
  const char* name;   // its Unicode name
  const char* meant;  // what was probably meant, quoted
  int width;          // columns it takes in a terminal; 0 for none
};

// The named character whose UTF-8 bytes begin at `p`, and their length;
// null where there is none. Only sequences of up to three bytes are
// decoded: every named character is below U+10000.
std::pair<const namedCharacter*, std::size_t> namedAt(const char* p,
                                                      const char* end);

// "U+2212" for the code point 0x2212: four hex digits or more.
std::string codePoint(char32_t code);

}  // namespace readingDetail

#endif  // TARVOK_READING_NAMED_CHARACTERS_H_
