/*
 * Cuts a line into tokens without copying each one. SeparateInPlace walks the line once, counting
 * tokens and keeping the cursor before every 64th. Locate finds token i again by walking on from
 * the current walk or from the checkpoint before it, and keeps the last 16 tokens walked in a ring
 * for looking back. AsciiFileString reads each line into its own buffer and cuts it in place.
 */
#include "exchange/LineTokenizer.h"

#include <algorithm>
#include <climits>

#include "exchange/MqoFastLine.h"
#include "platform/PathHelpers.h"

int StringSeparator::Separate(std::string_view text) {
  // The tokens point into m_copy, so they stay valid after the caller's text is gone.
  m_copy.assign(text.data(), text.size());
  return SeparateInPlace(m_copy);
}

int StringSeparator::SeparateInPlace(std::string_view text) {
  m_line = text;
  m_checkpoints.clear();
  Cursor cursor;
  m_checkpoints.push_back(cursor);
  Span token;
  int count = 0;
  // Token indices are ints: a line of more tokens shows its first INT_MAX.
  while (count < INT_MAX && Next(cursor, token)) {
    if (++count % kCheckpointEvery == 0) m_checkpoints.push_back(cursor);
  }
  // The walk and the ring described the previous line, so they are reset.
  m_walk = Cursor();
  m_walkIndex = 0;
  m_held = 0;
  m_count = count;
  return m_count;
}

StringSeparator::Span StringSeparator::Locate(int i) const {
  if (i < m_walkIndex && i >= m_walkIndex - m_held) return m_recent[i % kRecent];
  // Back along the line, or far ahead: from the checkpoint before the token.
  const int checkpoint = i / kCheckpointEvery;
  // With the walk at 71, i = 100 walks on from 71, while i = 200 jumps to checkpoint 3 (token 192)
  // and walks 9 tokens.
  if (i < m_walkIndex || checkpoint * kCheckpointEvery > m_walkIndex) {
    m_walk = m_checkpoints[static_cast<size_t>(checkpoint)];
    m_walkIndex = checkpoint * kCheckpointEvery;
    m_held = 0;
  }
  // Next's result goes unchecked because callers keep i below m_count.
  while (m_walkIndex <= i) {
    Span token;
    Next(m_walk, token);
    m_recent[m_walkIndex % kRecent] = token;
    ++m_walkIndex;
    m_held = std::min(m_held + 1, kRecent);
  }
  return m_recent[i % kRecent];
}

std::string_view StringSeparator::GetToken(int i) const {
  if (i < 0 || i >= m_count) return std::string_view();
  const Span token = Locate(i);
  return m_line.substr(token.start, token.length);
}

bool StringSeparator::TokenEquals(int i, std::string_view text) const {
  if (i < 0 || i >= m_count) return false;
  return AsciiEqualsIgnoringCase(GetToken(i), text);
}

double StringSeparator::GetTokenAsDouble(int i) const {
  if (i < 0 || i >= m_count) return 0;
  return ParseLeadingNumberView(GetToken(i));
}

float StringSeparator::GetTokenAsFloat(int i) const { return static_cast<float>(GetTokenAsDouble(i)); }

int StringSeparator::GetTokenAsInt(int i) const {
  if (i < 0 || i >= m_count) return 0;
  return ParseLeadingIntView(GetToken(i));
}

int AsciiFileString::ReadLine() {
  m_line.clear();
  if (!m_file) {
    m_count = -1;
    return m_count;
  }
  int c;
  bool any = false;
  // The newline stays in the line. A last line without one still counts, so -1 comes only when no
  // byte was read.
  while ((c = std::fgetc(m_file)) != EOF) {
    any = true;
    m_line += static_cast<char>(c);
    if (c == '\n') break;
  }
  m_count = any ? SeparateInPlace(m_line) : -1;
  return m_count;
}
