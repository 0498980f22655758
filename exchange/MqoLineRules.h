#pragma once
// How an MQO line is cut into tokens, written once for the tokenizer and the reader's quick
// path over bulk lines: blanks separate tokens, ( ) , : ; = [ ] { } are tokens by themselves, a
// double-quoted text is one token without its quotes ("" is one empty token), a CP932
// two-byte character stays whole whatever its trail byte, and NUL, CR or LF end the line.
#include <cstddef>
#include <string_view>

#include "platform/Cp932.h"

namespace mqoline {

constexpr char kQuote = '"';

// What a byte does to a line outside quotes: part of a token, a blank, a token by itself, the
// line's end, the quote, or a byte of 128 and above (a lead byte, or text). The quick paths
// take the first four and leave a line with either of the last two to NextToken.
enum ByteClass : unsigned char { kText, kBlank, kSingle, kEnd, kQuoteMark, kHigh };

struct ByteClasses {
  ByteClass of[256];
  constexpr ByteClasses() : of() {
    for (int c = 0; c < 256; ++c) of[c] = c >= 0x80 ? kHigh : kText;
    of[static_cast<unsigned char>(' ')] = of[static_cast<unsigned char>('\t')] = kBlank;
    for (char c : {'(', ')', ',', ':', ';', '=', '[', ']', '{', '}'}) of[static_cast<unsigned char>(c)] = kSingle;
    of[0] = of[static_cast<unsigned char>('\r')] = of[static_cast<unsigned char>('\n')] = kEnd;
    of[static_cast<unsigned char>(kQuote)] = kQuoteMark;
  }
};
inline constexpr ByteClasses kClasses;

inline ByteClass ClassOf(unsigned char c) { return kClasses.of[c]; }

// A place in a line between two tokens, and whether it lies inside quotes.
struct Cursor {
  size_t pos = 0;
  bool quoted = false;
};
// A token: it is always one stretch of the line (the pending token only ever grows by the
// bytes right after it), so where it starts and how long it is say it.
struct Span {
  size_t start = 0, length = 0;
};

// The token after `cursor`, which then stands after it; false at the end of the line.
inline bool NextToken(std::string_view line, Cursor& cursor, Span& token) {
  const unsigned char* data = reinterpret_cast<const unsigned char*>(line.data());
  const size_t n = line.size();
  size_t start = 0, length = 0;  // the pending token
  auto append = [&](size_t at, size_t bytes) {
    if (length == 0) start = at;
    length += bytes;
  };
  auto give = [&](size_t resume) {
    cursor.pos = resume;
    token = Span{start, length};
    return true;
  };
  for (size_t i = cursor.pos; i < n; ++i) {
    const unsigned char c = data[i];
    if (kestrin::IsCp932LeadByte(c)) {
      // The pair stays whole; a lead byte at the very end (or before a NUL) is kept alone.
      const bool pair = i + 1 < n && data[i + 1] != '\0';
      append(i, pair ? 2 : 1);
      if (pair) ++i;
      continue;
    }
    const ByteClass kind = ClassOf(c);
    if (kind == kEnd) break;
    if (kind == kBlank) {
      if (cursor.quoted) {
        append(i, 1);
      } else if (length > 0) {
        return give(i + 1);
      }
    } else if (kind == kQuoteMark) {
      if (cursor.quoted) {
        if (length == 0) start = i;  // "" is one empty token
        cursor.quoted = false;
        return give(i + 1);
      }
      if (length > 0) return give(i);  // the quote is looked at again, with nothing pending
      cursor.quoted = true;
    } else if (kind == kSingle && !cursor.quoted) {
      if (length > 0) return give(i);  // the character is looked at again, as a token of its own
      start = i;
      length = 1;
      return give(i + 1);
    } else {
      append(i, 1);
    }
  }
  cursor.pos = n;
  if (length == 0) return false;
  token = Span{start, length};
  return true;
}

}  // namespace mqoline
