#pragma once
// The MQO reader's shortcut for its bulk lines (vertices and faces): cuts a line by the rules
// StringSeparator cuts it by (MqoLineRules.h) and reads its numbers with the same rules, but
// in place: a token is where it lies in the line, never a copy, so a long line costs a few
// bytes a token. A line of ASCII bytes without a quote character, the usual kind, takes a
// quicker loop over the same byte classes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/PathHelpers.h"

class MqoFastLine {
 public:
  // Cuts `line`; false, with no tokens, for a line past 2 GiB. The tokens are views of `line`:
  // they hold while it does.
  bool Cut(std::string_view line);

  int GetCount() const { return m_count; }
  std::string_view GetToken(int i) const {
    if (i < 0 || i >= m_count) return std::string_view();
    return std::string_view(m_line.data() + m_tokens[i].start, m_tokens[i].length);
  }
  // As StringSeparator: false or 0 for an index outside 0..count-1.
  bool TokenEquals(int i, std::string_view text) const {
    return i >= 0 && i < m_count && AsciiEqualsIgnoringCase(GetToken(i), text);
  }
  double GetTokenAsDouble(int i) const;
  float GetTokenAsFloat(int i) const { return static_cast<float>(GetTokenAsDouble(i)); }
  int GetTokenAsInt(int i) const;

 private:
  void CutWithQuotesAndPairs();

  // Where each token lies in the line: a line of one-byte tokens takes eight bytes a byte here.
  struct Span {
    uint32_t start, length;
  };
  std::string_view m_line;
  std::vector<Span> m_tokens;
  int m_count = 0;
};

// A face line in its usual shape: the corner count (2 to 4), "V(" the corners ")", then
// optionally "M(" a material ")", "UID(" a value ")" and "UV(" two numbers a corner ")" in
// that order, and nothing after; every number a plain decimal, every byte ASCII without a
// quote. Such a line means to the reader exactly what its tokens mean, so it is read in one
// pass without being cut; any other line is left to the tokens.
struct MqoFaceLine {
  int corners = 0;
  int vertices[4] = {};
  bool hasMaterial = false;
  int material = 0;  // as written
  bool hasUVs = false;
  float uvs[4][2] = {};
};
bool ReadUsualFaceLine(std::string_view line, MqoFaceLine& face);
// A vertex line of exactly three plain decimals, read the same way.
bool ReadUsualVertexLine(std::string_view line, float xyz[3]);

// The leading number of a text by kestrin::ParseLeadingNumber's rule, and the writer's words
// for infinity and NaN (kestrin::ReadNonFiniteWord) as the values they name, so that whatever
// the writer writes reads back as what it was; plain decimals of up to 15 digits take a short
// exact route.
double ParseLeadingNumberView(std::string_view text);
// The leading integer by StringSeparator::GetTokenAsInt's rule (atoi, clamped to int).
int ParseLeadingIntView(std::string_view text);
