/*
 * Converts between numbers and text without the locale. ParseLeadingNumber scans the longest
 * atof-style prefix by hand and passes exactly that span to std::from_chars, turning its range
 * errors into atof's infinities and zeros. ParseNumberAsWritten tries the non-finite words first.
 * The formatters use std::to_chars with six fixed decimals and spell non-finite values as words
 * that the readers accept again.
 */
#include "platform/Numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

#include "platform/PathHelpers.h"

namespace kestrin {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

// The hand scan bounds what from_chars sees, so text such as "nan" never reaches it; e.g. "
// -1.5e3x" ends the span before the 'x' and gives -1500.
double ParseLeadingNumber(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  const size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  // A sign or point with no digit, as in "-." or ".e5", reads as 0.
  if (digits == 0) return 0.0;
  // An exponent counts only when at least one digit follows it.
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    // For "2e" or "2e+" no digit follows, i stays before the 'e', and the text reads as 2.
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < n && IsDigit(text[j])) {
      while (j < n && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  const char* first = text.data() + start;
  if (*first == '+') ++first;  // from_chars takes no plus sign
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(first, text.data() + i, value);
  // On a range error the value is not set, so the result comes from the text: a negative exponent
  // means too small. "1e-400" gives 0 and "-1e400" gives minus infinity.
  if (ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity like atof; underflow as zero.
    bool negative = *first == '-';
    bool tiny = false;
    for (const char* p = first; p < text.data() + i; ++p) {
      if (*p == 'e' || *p == 'E') {
        tiny = p[1] == '-';
        break;
      }
    }
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (ec != std::errc()) return 0.0;
  return value;
}

bool ReadNonFiniteWord(std::string_view text, double& value) {
  // Whole tokens only, so that a word that merely begins so ("information") stays no number.
  size_t k = 0;
  // The sign is kept apart from the word so that the negation below also sets a NaN's sign bit,
  // which FormatF writes back as "-nan".
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) k = 1;
  const std::string_view word = text.substr(k);
  double magnitude;
  if (AsciiEqualsIgnoringCase(word, "inf") || AsciiEqualsIgnoringCase(word, "infinity")) {
    magnitude = std::numeric_limits<double>::infinity();
  } else if (AsciiEqualsIgnoringCase(word, "nan")) {
    magnitude = std::numeric_limits<double>::quiet_NaN();
  } else {
    return false;
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

double ParseNumberAsWritten(const std::string& text) {
  double value;
  if (ReadNonFiniteWord(text, value)) return value;
  return ParseLeadingNumber(text);
}

int ParseLeadingInt(std::string_view t) {
  size_t k = 0;
  while (k < t.size() && (t[k] == ' ' || t[k] == '\t')) ++k;
  bool negative = false;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) negative = t[k++] == '-';
  long long value = 0;
  for (; k < t.size() && t[k] >= '0' && t[k] <= '9'; ++k) {
    value = value * 10 + (t[k] - '0');
    // Capping at INT_MAX + 1 on each digit keeps the long long from overflowing. It also leaves
    // room for INT_MIN, so "-2147483648" gives INT_MIN and "99999999999" gives INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

float ParseFieldFloat(const std::string& text) {
  double d = ParseLeadingNumber(text);
  // Narrowing before the finite test catches both double overflow (an infinity from the parse) and
  // float overflow.
  float f = static_cast<float>(d);
  if (!std::isfinite(f)) return 0.0f;
  return f;
}

// The comparisons run in double, where infinities order correctly, so the cast only sees values
// inside [lo, hi]; 3.9 with [0, 10] truncates to 3.
int ClampToInt(double value, int lo, int hi) {
  if (std::isnan(value)) value = 0.0;
  if (value < lo) return lo;
  if (value > hi) return hi;
  return static_cast<int>(value);
}

std::string FormatF(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Any finite double fits in fixed form: at most 309 integer digits, plus the sign, the point and
  // six decimals.
  char buffer[400];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (ec != std::errc()) return "0.000000";
  return std::string(buffer, ptr);
}

std::string FormatD(long long value) {
  char buffer[32];
  // Any long long takes at most 20 characters with its sign.
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ptr);
}

std::string FormatF3(double x, double y, double z) {
  return FormatF(x) + "," + FormatF(y) + "," + FormatF(z);
}

}  // namespace kestrin
