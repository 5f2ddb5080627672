// The named characters and how a message shows a byte, declared in
// named_characters.h.
#include "reading/named_characters.h"

#include <cstddef>
#include <string>
#include <utility>

namespace readingDetail {
namespace {

// Recognises, in raw UTF-8 text, the characters listed in one constant table, and turns characters
// and bytes into text for messages. namedAt goes from bytes to a table entry: decodeAt first turns
// the bytes into a code point and a length, and the table is then searched for that code.
// codePoint and shown work apart from the table and only format what they are given. Nothing here
// changes state, so calls may come in any order.
constexpr namedCharacter namedCharacters[] = {
    {0x2212, "MINUS SIGN", "'-'", 1},
    {0x2010, "HYPHEN", "'-'", 1},
    {0x2011, "NON-BREAKING HYPHEN", "'-'", 1},
    {0x2012, "FIGURE DASH", "'-'", 1},
    {0x2013, "EN DASH", "'-'", 1},
    {0x2014, "EM DASH", "'-'", 1},
    {0xFE63, "SMALL HYPHEN-MINUS", "'-'", 2},
    {0xFF0D, "FULLWIDTH HYPHEN-MINUS", "'-'", 2},
    {0x00A0, "NO-BREAK SPACE", "' '", 1},
    {0x1680, "OGHAM SPACE MARK", "' '", 1},
    {0x2000, "EN QUAD", "' '", 1},
    {0x2001, "EM QUAD", "' '", 1},
    {0x2002, "EN SPACE", "' '", 1},
    {0x2003, "EM SPACE", "' '", 1},
    {0x2004, "THREE-PER-EM SPACE", "' '", 1},
    {0x2005, "FOUR-PER-EM SPACE", "' '", 1},
    {0x2006, "SIX-PER-EM SPACE", "' '", 1},
    {0x2007, "FIGURE SPACE", "' '", 1},
    {0x2008, "PUNCTUATION SPACE", "' '", 1},
    {0x2009, "THIN SPACE", "' '", 1},
    {0x200A, "HAIR SPACE", "' '", 1},
    {0x200B, "ZERO WIDTH SPACE", "' '", 0},
    {0x202F, "NARROW NO-BREAK SPACE", "' '", 1},
    {0x205F, "MEDIUM MATHEMATICAL SPACE", "' '", 1},
    {0x3000, "IDEOGRAPHIC SPACE", "' '", 2},
    {0xFEFF, "ZERO WIDTH NO-BREAK SPACE", "' '", 0},
    {0xFF08, "FULLWIDTH LEFT PARENTHESIS", "'('", 2},
    {0xFF09, "FULLWIDTH RIGHT PARENTHESIS", "')'", 2},
    {0xFE59, "SMALL LEFT PARENTHESIS", "'('", 2},
    {0xFE5A, "SMALL RIGHT PARENTHESIS", "')'", 2},
    {0x207D, "SUPERSCRIPT LEFT PARENTHESIS", "'('", 1},
    {0x207E, "SUPERSCRIPT RIGHT PARENTHESIS", "')'", 1},
    {0x208D, "SUBSCRIPT LEFT PARENTHESIS", "'('", 1},
    {0x208E, "SUBSCRIPT RIGHT PARENTHESIS", "')'", 1},
    {0x2768, "MEDIUM LEFT PARENTHESIS ORNAMENT", "'('", 1},
    {0x2769, "MEDIUM RIGHT PARENTHESIS ORNAMENT", "')'", 1},
    {0xFF0C, "FULLWIDTH COMMA", "','", 2},
    {0xFE50, "SMALL COMMA", "','", 2},
    {0x3001, "IDEOGRAPHIC COMMA", "','", 2},
    {0xFF64, "HALFWIDTH IDEOGRAPHIC COMMA", "','", 1},
};

// The character encoded in UTF-8 at `p`, and its length in bytes; a
// length of 0 where the bytes are not a valid, shortest UTF-8 sequence.
// Only sequences of up to three bytes are decoded: every named character
// is below U+10000.
std::pair<char32_t, std::size_t> decodeAt(const char* p, const char* end) {
  const auto byte = [p](int i) { return static_cast<unsigned char>(p[i]); };
  const auto continues = [&](int i) { return (byte(i) & 0xc0) == 0x80; };
  const std::ptrdiff_t left = end - p;
  // The test of `left` comes first so that no byte at or past `end` is read when a sequence is cut
  // short.
  if (left >= 2 && (byte(0) & 0xe0) == 0xc0 && continues(1)) {
    const char32_t code = (byte(0) & 0x1fu) << 6 | (byte(1) & 0x3fu);
    // An overlong pair such as C0 AF, which would give 0x2F, falls through to the failure return.
    if (code >= 0x80) return {code, 2};
  } else if (left >= 3 && (byte(0) & 0xf0) == 0xe0 && continues(1) &&
             continues(2)) {
    // For the bytes E2 88 92 this gives 0x2000 | 0x200 | 0x12, which is 0x2212.
    const char32_t code = (byte(0) & 0x0fu) << 12 | (byte(1) & 0x3fu) << 6 |
                          (byte(2) & 0x3fu);
    // Surrogates, D800 to DFFF, are not characters, so ED A0 80 is refused as well as overlong
    // forms.
    if (code >= 0x800 && (code < 0xd800 || code > 0xdfff)) return {code, 3};
  }
  return {0, 0};
}

}  // namespace

std::pair<const namedCharacter*, std::size_t> namedAt(const char* p,
                                                      const char* end) {
  // The end test must precede the read of `*p`.
  if (p == end || printable(*p)) return {nullptr, 0};
  const auto [code, length] = decodeAt(p, end);
  if (length == 0) return {nullptr, 0};
  for (const namedCharacter& named : namedCharacters) {
    // The pointer is into the constant table, so it stays valid and the caller must not free it.
    if (named.code == code) return {&named, length};
  }
  return {nullptr, 0};
}

std::string codePoint(char32_t code) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out = "U+";
  // Starting at bit 12 keeps leading zeros: 0xA0 gives "U+00A0".
  for (int shift = 12; shift >= 0; shift -= 4) out += hex[(code >> shift) & 15];
  return out;
}

std::string shown(char c) {
  static constexpr char hex[] = "0123456789abcdef";
  if (printable(c)) return std::string(1, c);
  // Where char is signed, a byte such as 0xE2 is negative and would index before `hex`; unsigned,
  // it gives "\xe2".
  const auto b = static_cast<unsigned char>(c);
  return {'\\', 'x', hex[b >> 4], hex[b & 15]};
}

}  // namespace readingDetail
