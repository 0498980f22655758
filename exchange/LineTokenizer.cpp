#include "exchange/LineTokenizer.h"

#include <climits>
#include <cmath>

#include "platform/Cp932.h"
#include "platform/Numbers.h"

StringSeparator::StringSeparator() {
  for (char c : {'(', ')', ',', ':', ';', '=', '[', ']', '{', '}'}) m_singleCharTokens[static_cast<int>(c)] = true;
}

int StringSeparator::Separate(std::string_view text) {
  std::string pending;
  int index = 0;
  bool quoted = false;
  auto emit = [&] {
    SetToken(index++, pending);
    pending.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (kestrin::IsCp932LeadByte(c)) {
      // The pair stays whole; a lead byte at the very end is kept alone.
      pending += static_cast<char>(c);
      if (i + 1 < text.size() && text[i + 1] != '\0') pending += text[++i];
      continue;
    }
    if (c == '\0' || c == '\r' || c == '\n') break;
    if (c == ' ' || c == '\t') {
      if (quoted) {
        pending += static_cast<char>(c);
      } else if (!pending.empty()) {
        emit();
      }
    } else if (c == static_cast<unsigned char>(m_quote)) {
      if (quoted) {
        emit();  // even when empty: "" is one empty token
      } else if (!pending.empty()) {
        emit();
      }
      quoted = !quoted;
    } else if (c < 128 && m_singleCharTokens[c] && !quoted) {
      if (!pending.empty()) emit();
      SetToken(index++, std::string_view(text.data() + i, 1));
    } else {
      pending += static_cast<char>(c);
    }
  }
  if (!pending.empty()) emit();
  m_count = index;
  return m_count;
}

const std::string& StringSeparator::GetToken(int i) const {
  static const std::string empty;
  return i >= 0 && i < m_count && i < static_cast<int>(m_tokens.size()) ? m_tokens[i] : empty;
}

bool StringSeparator::TokenEquals(int i, std::string_view text) const {
  if (i < 0 || i >= m_count) return false;
  const std::string& token = m_tokens[i];
  if (token.size() != text.size()) return false;
  for (size_t k = 0; k < token.size(); ++k) {
    unsigned char a = static_cast<unsigned char>(token[k]), b = static_cast<unsigned char>(text[k]);
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

double StringSeparator::GetTokenAsDouble(int i) const {
  if (i < 0 || i >= m_count) return 0;
  return kestrin::ParseLeadingNumber(m_tokens[i]);
}

float StringSeparator::GetTokenAsFloat(int i) const { return static_cast<float>(GetTokenAsDouble(i)); }

int StringSeparator::GetTokenAsInt(int i) const {
  if (i < 0 || i >= m_count) return 0;
  return kestrin::ParseLeadingInt(m_tokens[i]);
}

void StringSeparator::SetToken(int i, std::string_view text) {
  if (i < 0) return;
  if (i >= m_capacity) {
    m_tokens.resize(static_cast<size_t>(i) + 1);
    m_capacity = i + 1;
  }
  m_tokens[i].assign(text.data(), text.size());
}

int AsciiFileString::ReadLine() {
  m_line.clear();
  if (!m_file) {
    m_count = -1;
    return m_count;
  }
  int c;
  bool any = false;
  while ((c = std::fgetc(m_file)) != EOF) {
    any = true;
    m_line += static_cast<char>(c);
    if (c == '\n') break;
  }
  m_count = any ? Separate(m_line) : -1;
  return m_count;
}
