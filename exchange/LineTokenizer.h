#pragma once
// The lexer of the MQO reader: cuts one CP932 text line into tokens. Blanks separate tokens,
// ( ) , : ; = [ ] { } are tokens by themselves, and a double-quoted text is one token
// without its quotes. A two-byte character is never split, whatever its trail byte.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class StringSeparator {
 public:
  StringSeparator();
  virtual ~StringSeparator() = default;

  // Cuts one line (up to the first NUL, CR or LF); returns the token count.
  int Separate(std::string_view text);

  int GetCount() const { return m_count; }
  // Token i of the last line; empty for an index outside 0..count-1.
  const std::string& GetToken(int i) const;
  // True when i < count and token i equals text ignoring ASCII letter case.
  bool TokenEquals(int i, std::string_view text) const;
  // Token i's leading number (atof's rule, in any locale); 0 outside 0..count-1.
  float GetTokenAsFloat(int i) const;
  double GetTokenAsDouble(int i) const;
  // Token i's leading integer (atoi's rule, clamped to int); 0 outside 0..count-1.
  int GetTokenAsInt(int i) const;
  void SetToken(int i, std::string_view text);

  std::vector<std::string> m_tokens;  // slots only grow; slots past m_count hold leftovers
  int m_capacity = 0;
  int m_count = 0;  // -1 after ReadLine met the end of the file
  bool m_singleCharTokens[128] = {};
  char m_quote = '"';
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
