#include "exchange/MqoFastLine.h"

#include <climits>
#include <cstdint>
#include <string>

#include "platform/Numbers.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What each byte does to a line: part of a token, a blank, a token by itself, the line's
// end, or a byte that only StringSeparator handles (a quote, or 128 and above).
enum ByteClass : unsigned char { kText, kBlank, kSingle, kEnd, kRefuse };

struct ByteClasses {
  ByteClass of[256];
  constexpr ByteClasses() : of() {
    for (int c = 0; c < 256; ++c) of[c] = c >= 0x80 ? kRefuse : kText;
    of[static_cast<int>(' ')] = of[static_cast<int>('\t')] = kBlank;
    for (char c : {'(', ')', ',', ':', ';', '=', '[', ']', '{', '}'}) of[static_cast<unsigned char>(c)] = kSingle;
    of[0] = of[static_cast<int>('\r')] = of[static_cast<int>('\n')] = kEnd;
    of[static_cast<int>('"')] = kRefuse;
  }
};
constexpr ByteClasses kClasses;

// Powers of ten that a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

bool MqoFastLine::Cut(std::string_view line) {
  m_tokens.clear();
  m_count = 0;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(line.data());
  const size_t n = line.size();
  size_t i = 0;
  // Tests in the order of how often each class comes up in vertex and face lines.
  while (i < n) {
    const ByteClass c = kClasses.of[data[i]];
    if (c == kText) {
      const size_t start = i;
      while (++i < n && kClasses.of[data[i]] == kText) {
      }
      m_tokens.emplace_back(line.data() + start, i - start);
    } else if (c == kBlank) {
      ++i;
    } else if (c == kSingle) {
      m_tokens.emplace_back(line.data() + i, 1);
      ++i;
    } else if (c == kEnd) {
      break;
    } else {
      m_tokens.clear();
      return false;
    }
  }
  m_count = static_cast<int>(m_tokens.size());
  return true;
}

double MqoFastLine::GetTokenAsDouble(int i) const {
  if (i < 0 || i >= m_count) return 0;
  return ParseLeadingNumberView(m_tokens[i]);
}

int MqoFastLine::GetTokenAsInt(int i) const {
  if (i < 0 || i >= m_count) return 0;
  return ParseLeadingIntView(m_tokens[i]);
}

double ParseLeadingNumberView(std::string_view text) {
  // A plain decimal ([sign] digits [. digits], no exponent after it) whose digits make an
  // integer up to 2^53 is that integer divided by an exact power of ten: both are exact, so
  // the division rounds once, as the general conversion does.
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  uint64_t mantissa = 0;  // wraps past 19 digits; such numbers take the general route
  const char* const integer = p;
  while (p < end && IsDigit(*p)) mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
  size_t digits = static_cast<size_t>(p - integer), fraction = 0;
  if (p < end && *p == '.') {
    const char* const decimals = ++p;
    while (p < end && IsDigit(*p)) mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
    fraction = static_cast<size_t>(p - decimals);
    digits += fraction;
  }
  const bool exponent = p < end && (*p == 'e' || *p == 'E');
  if (digits > 0 && digits <= 19 && fraction <= 22 && !exponent && mantissa <= (uint64_t{1} << 53)) {
    const double value = static_cast<double>(mantissa) / kPowersOfTen[fraction];
    return negative ? -value : value;
  }
  return kestrin::ParseLeadingNumber(std::string(text));
}

int ParseLeadingIntView(std::string_view t) { return kestrin::ParseLeadingInt(t); }
