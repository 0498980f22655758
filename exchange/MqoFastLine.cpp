#include "exchange/MqoFastLine.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <string>

#include "exchange/MqoLineRules.h"
#include "platform/Numbers.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

using mqoline::ByteClass;
using mqoline::kBlank;
using mqoline::kClasses;
using mqoline::kEnd;
using mqoline::kSingle;
using mqoline::kText;

// Powers of ten that a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The digits of a plain decimal from `p` on ([digits] [. digits]): their value as one
// integer (it wraps past 19 digits, which the short route below refuses), their count, and the
// count after the point. `p` ends after them.
struct PlainDecimal {
  uint64_t mantissa = 0;
  size_t digits = 0, fraction = 0;
};

PlainDecimal ScanPlainDecimal(const char*& p, const char* end) {
  PlainDecimal d;
  const char* const integer = p;
  while (p < end && IsDigit(*p)) d.mantissa = d.mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
  d.digits = static_cast<size_t>(p - integer);
  if (p < end && *p == '.') {
    const char* const decimals = ++p;
    while (p < end && IsDigit(*p)) d.mantissa = d.mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
    d.fraction = static_cast<size_t>(p - decimals);
    d.digits += d.fraction;
  }
  return d;
}

// Digits that make an integer up to 2^53 are that integer divided by an exact power of ten:
// both are exact, so the division rounds once, as the general conversion does.
bool ShortExactValue(const PlainDecimal& d, bool negative, double& value) {
  if (d.digits == 0 || d.digits > 19 || d.fraction > 22 || d.mantissa > (uint64_t{1} << 53)) return false;
  const double v = static_cast<double>(d.mantissa) / kPowersOfTen[d.fraction];
  value = negative ? -v : v;
  return true;
}

}  // namespace

bool MqoFastLine::Cut(std::string_view line) {
  m_tokens.clear();
  m_count = 0;
  m_line = line;
  if (line.size() > INT_MAX) return false;  // token indices are ints
  const unsigned char* data = reinterpret_cast<const unsigned char*>(line.data());
  const uint32_t n = static_cast<uint32_t>(line.size());
  uint32_t i = 0;
  // Tests in the order of how often each class comes up in vertex and face lines.
  while (i < n) {
    const ByteClass c = kClasses.of[data[i]];
    if (c == kText) {
      const uint32_t start = i;
      while (++i < n && kClasses.of[data[i]] == kText) {
      }
      m_tokens.push_back(Span{start, i - start});
    } else if (c == kBlank) {
      ++i;
    } else if (c == kSingle) {
      m_tokens.push_back(Span{i, 1});
      ++i;
    } else if (c == kEnd) {
      break;
    } else {
      CutWithQuotesAndPairs();  // a quote or a byte of 128 and above: the whole rules, from the start
      break;
    }
  }
  m_count = static_cast<int>(m_tokens.size());
  return true;
}

void MqoFastLine::CutWithQuotesAndPairs() {
  m_tokens.clear();
  mqoline::Cursor cursor;
  mqoline::Span token;
  while (mqoline::NextToken(m_line, cursor, token))
    m_tokens.push_back(Span{static_cast<uint32_t>(token.start), static_cast<uint32_t>(token.length)});
}

double MqoFastLine::GetTokenAsDouble(int i) const {
  if (i < 0 || i >= m_count) return 0;
  return ParseLeadingNumberView(GetToken(i));
}

int MqoFastLine::GetTokenAsInt(int i) const {
  if (i < 0 || i >= m_count) return 0;
  return ParseLeadingIntView(GetToken(i));
}

double ParseLeadingNumberView(std::string_view text) {
  // A plain decimal ([sign] digits [. digits], no exponent after it) takes the short exact
  // route where its digits allow.
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const PlainDecimal d = ScanPlainDecimal(p, end);
  const bool exponent = p < end && (*p == 'e' || *p == 'E');
  double value;
  if (!exponent && ShortExactValue(d, negative, value)) return value;
  if (d.digits == 0 && kestrin::ReadNonFiniteWord(text, value)) return value;
  return kestrin::ParseLeadingNumber(std::string(text));
}

int ParseLeadingIntView(std::string_view t) { return kestrin::ParseLeadingInt(t); }

namespace {

// Walks a line token by token with the cutting rules above, without keeping the tokens.
class TokenWalk {
 public:
  enum Kind { kTextToken, kSingleToken, kEndOfLine, kRefused };

  explicit TokenWalk(std::string_view line)
      : m_p(reinterpret_cast<const unsigned char*>(line.data())), m_end(m_p + line.size()) {}

  Kind Next(std::string_view& token) {
    while (m_p < m_end && kClasses.of[*m_p] == kBlank) ++m_p;
    if (m_p == m_end) return kEndOfLine;
    const ByteClass c = kClasses.of[*m_p];
    const char* start = reinterpret_cast<const char*>(m_p);
    if (c == kText) {
      while (++m_p < m_end && kClasses.of[*m_p] == kText) {
      }
      token = std::string_view(start, static_cast<size_t>(reinterpret_cast<const char*>(m_p) - start));
      return kTextToken;
    }
    if (c == kSingle) {
      token = std::string_view(start, 1);
      ++m_p;
      return kSingleToken;
    }
    return c == kEnd ? kEndOfLine : kRefused;
  }

  // The next token is the single character `c`.
  bool Single(char c) {
    std::string_view token;
    return Next(token) == kSingleToken && token[0] == c;
  }
  // The next token is text equal to `word` (ASCII letter case ignored).
  bool Word(std::string_view word) {
    std::string_view token;
    return Next(token) == kTextToken && AsciiEqualsIgnoringCase(token, word);
  }
  bool Int(int& value) {
    std::string_view token;
    return Next(token) == kTextToken && WholeInt(token, value);
  }
  bool Float(float& value) {
    std::string_view token;
    double d;
    if (Next(token) != kTextToken || !WholeDecimal(token, d)) return false;
    value = static_cast<float>(d);
    return true;
  }

 private:
  // An optional minus and digits, nothing else, within the int range: what atoi reads of it.
  static bool WholeInt(std::string_view t, int& value) {
    const size_t sign = !t.empty() && t[0] == '-' ? 1 : 0;
    if (t.size() <= sign || t.size() - sign > 10) return false;
    int64_t v = 0;
    for (size_t k = sign; k < t.size(); ++k) {
      if (!IsDigit(t[k])) return false;
      v = v * 10 + (t[k] - '0');
    }
    if (sign) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
  }
  // A plain decimal (optional minus, digits and point, optional exponent with digits) that
  // is a finite double: what the leading-number rule reads of it, since that rule converts
  // the same characters to the nearest double too. Digits that make an integer up to 2^53
  // with a point and no exponent take the short exact route.
  static bool WholeDecimal(std::string_view t, double& value) {
    const char* p = t.data();
    const char* const end = p + t.size();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    if (p == end || !(IsDigit(*p) || *p == '.')) return false;
    const PlainDecimal d = ScanPlainDecimal(p, end);
    if (p == end && ShortExactValue(d, negative, value)) return true;
    const auto [stop, ec] = std::from_chars(t.data(), end, value);
    return ec == std::errc() && stop == end;
  }

  const unsigned char* m_p;
  const unsigned char* m_end;
};

}  // namespace

bool ReadUsualFaceLine(std::string_view line, MqoFaceLine& face) {
  TokenWalk walk(line);
  std::string_view token;
  // The corner count: digits only, 2 to 4.
  if (walk.Next(token) != TokenWalk::kTextToken || token.size() != 1 || token[0] < '2' || token[0] > '4') return false;
  const int n = token[0] - '0';
  face.corners = n;
  if (!walk.Word("V") || !walk.Single('(')) return false;
  for (int j = 0; j < n; ++j)
    if (!walk.Int(face.vertices[j])) return false;
  if (!walk.Single(')')) return false;
  face.hasMaterial = false;
  face.hasUVs = false;
  TokenWalk::Kind kind = walk.Next(token);
  if (kind == TokenWalk::kTextToken && AsciiEqualsIgnoringCase(token, "M")) {
    if (!walk.Single('(') || !walk.Int(face.material) || !walk.Single(')')) return false;
    face.hasMaterial = true;
    kind = walk.Next(token);
  }
  if (kind == TokenWalk::kTextToken && AsciiEqualsIgnoringCase(token, "UID")) {
    if (!walk.Single('(') || walk.Next(token) != TokenWalk::kTextToken || !walk.Single(')')) return false;
    kind = walk.Next(token);
  }
  if (kind == TokenWalk::kTextToken && AsciiEqualsIgnoringCase(token, "UV")) {
    if (!walk.Single('(')) return false;
    for (int j = 0; j < n; ++j)
      if (!walk.Float(face.uvs[j][0]) || !walk.Float(face.uvs[j][1])) return false;
    if (!walk.Single(')')) return false;
    face.hasUVs = true;
    kind = walk.Next(token);
  }
  return kind == TokenWalk::kEndOfLine;
}

bool ReadUsualVertexLine(std::string_view line, float xyz[3]) {
  TokenWalk walk(line);
  std::string_view token;
  return walk.Float(xyz[0]) && walk.Float(xyz[1]) && walk.Float(xyz[2]) && walk.Next(token) == TokenWalk::kEndOfLine;
}
