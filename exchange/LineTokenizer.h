#pragma once
// The lexer of the MQO reader: cuts one CP932 text line into tokens by the rules of
// MqoLineRules.h (blanks separate, ten characters stand alone, a quoted text is one token, a
// two-byte character is never split).
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/MqoLineRules.h"

class StringSeparator {
 public:
  StringSeparator() = default;
  virtual ~StringSeparator() = default;

  // Cuts one line (up to the first NUL, CR or LF) into a copy of its own; returns the token
  // count.
  int Separate(std::string_view text);

  int GetCount() const { return m_count; }
  // Token i of the last line, valid until the next line is cut; empty for an index outside
  // 0..count-1.
  std::string_view GetToken(int i) const;
  // True when i < count and token i equals text ignoring ASCII letter case.
  bool TokenEquals(int i, std::string_view text) const;
  // Token i's leading number (atof's rule, in any locale); 0 outside 0..count-1.
  float GetTokenAsFloat(int i) const;
  double GetTokenAsDouble(int i) const;
  // Token i's leading integer (atoi's rule, clamped to int); 0 outside 0..count-1.
  int GetTokenAsInt(int i) const;

  int m_count = 0;  // -1 after ReadLine met the end of the file

 protected:
  // Cuts a line that stays where it lies, unchanged, until the next line is cut: no copy.
  int SeparateInPlace(std::string_view text);

 private:
  // Every token is one stretch of the line, so a line is kept as it is and its tokens are found
  // again by walking it from a checkpoint: a line of millions of one-byte tokens costs a few
  // bytes a token for the checkpoints, where a copy of each token cost forty.
  using Cursor = mqoline::Cursor;
  using Span = mqoline::Span;
  static constexpr int kCheckpointEvery = 64;
  static constexpr int kRecent = 16;  // tokens kept behind the walk, for a look back along the line

  bool Next(Cursor& cursor, Span& token) const { return mqoline::NextToken(m_line, cursor, token); }
  Span Locate(int i) const;

  std::string m_copy;                  // the line, when Separate was given one to copy
  std::string_view m_line;             // the line being cut
  std::vector<Cursor> m_checkpoints;   // the cursor before tokens 0, 64, 128, ...
  mutable Cursor m_walk;               // the cursor before token m_walkIndex
  mutable int m_walkIndex = 0;
  mutable int m_held = 0;              // tokens just before m_walkIndex held in m_recent
  mutable Span m_recent[kRecent];      // token k at k % kRecent
};

// Feeds the separator from an open file (not owned), one line per call, whatever its length.
class AsciiFileString : public StringSeparator {
 public:
  explicit AsciiFileString(std::FILE* file) : m_file(file) {}
  ~AsciiFileString() override = default;

  // Reads and cuts the next line; the token count, or -1 at the end of the file.
  virtual int ReadLine();

  std::FILE* m_file;

 private:
  std::string m_line;
};
