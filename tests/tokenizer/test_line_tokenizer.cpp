// The MQO reader's line tokenizer and the path helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "exchange/LineTokenizer.h"
#include "platform/PathHelpers.h"

namespace {

std::vector<std::string> Tokens(StringSeparator& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.GetCount(); ++i) out.emplace_back(s.GetToken(i));
  return out;
}

using List = std::vector<std::string>;

// "表" is 0x95 0x5C in CP932: its trail byte is a backslash.
const std::string kHyo = "\x95\x5C";
// "ソ" is 0x83 0x5C; "（" (full-width bracket) is 0x81 0x69.
const std::string kSo = "\x83\x5C";

}  // namespace

TEST(StringSeparator, CutsLinesIntoTokens) {
  struct Case {
    std::string line;
    List tokens;
  } cases[] = {
      {"\t\"mat 1\" col(1.000 0.500 0.000 1.000)", {"mat 1", "col", "(", "1.000", "0.500", "0.000", "1.000", ")"}},
      {"3 V(0 1 2)", {"3", "V", "(", "0", "1", "2", ")"}},
      {"", {}},
      {"   \t  ", {}},
      {"a,b", {"a", ",", "b"}},
      {"a=(b)", {"a", "=", "(", "b", ")"}},
      {"{", {"{"}},
      {"x:y;[z]", {"x", ":", "y", ";", "[", "z", "]"}},
      {"\"x y\"z", {"x y", "z"}},
      {"\"\"", {""}},
      {"a \"\" b", {"a", "", "b"}},
      {"\"(1)\"", {"(1)"}},
      {"\"open to the end", {"open to the end"}},
      {"tex(\"C:\\tex\\" + kHyo + ".bmp\")", {"tex", "(", "C:\\tex\\" + kHyo + ".bmp", ")"}},
      {kSo + "\"x", {kSo, "x"}},
      {"a\r\nb", {"a"}},
      {std::string("a\0b", 3), {"a"}},
      {"ab\x81", {"ab\x81"}},  // a lone lead byte at the very end is kept
      {"\x81( x", {"\x81(", "x"}},  // a trail byte equal to '(' is no bracket
  };
  StringSeparator s;
  for (const Case& c : cases) {
    EXPECT_EQ(s.Separate(c.line), static_cast<int>(c.tokens.size())) << c.line;
    EXPECT_EQ(Tokens(s), c.tokens) << c.line;
  }
}

TEST(StringSeparator, AccessorsAreSafePastTheCount) {
  StringSeparator s;
  s.Separate("Vertex 8 { 1.5e2 -3 abc");
  EXPECT_TRUE(s.TokenEquals(0, "vertex"));
  EXPECT_TRUE(s.TokenEquals(0, "VERTEX"));
  EXPECT_FALSE(s.TokenEquals(0, "vertexx"));
  EXPECT_EQ(s.GetTokenAsInt(1), 8);
  EXPECT_FLOAT_EQ(s.GetTokenAsFloat(3), 150.0f);
  EXPECT_DOUBLE_EQ(s.GetTokenAsDouble(4), -3.0);
  EXPECT_EQ(s.GetTokenAsFloat(5), 0.0f);  // no leading number
  s.Separate("a");
  // Nothing of the longer line before it is visible past the count.
  EXPECT_FALSE(s.TokenEquals(1, "8"));
  EXPECT_EQ(s.GetToken(1), "");
  EXPECT_EQ(s.GetTokenAsInt(1), 0);
  EXPECT_EQ(s.GetTokenAsFloat(-1), 0.0f);
}

TEST(AsciiFileString, ReadsLinesOfAnyLengthThenEndOfFile) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::string longToken(9000, 'x');
  std::string text = "Metasequoia Document\r\n\n  \n" + longToken + " y\nlast";
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  AsciiFileString reader(file);
  EXPECT_EQ(reader.ReadLine(), 2);
  EXPECT_TRUE(reader.TokenEquals(1, "document"));
  EXPECT_EQ(reader.ReadLine(), 0);
  EXPECT_EQ(reader.ReadLine(), 0);
  EXPECT_EQ(reader.ReadLine(), 2);  // a 9000-byte token stays whole
  EXPECT_EQ(reader.GetToken(0), longToken);
  EXPECT_EQ(reader.ReadLine(), 1);  // a last line without a line feed
  EXPECT_EQ(reader.GetToken(0), "last");
  EXPECT_EQ(reader.ReadLine(), -1);
  EXPECT_EQ(reader.m_count, -1);
  EXPECT_FALSE(reader.TokenEquals(0, "last"));
  EXPECT_EQ(reader.ReadLine(), -1);
  std::fclose(file);
}

TEST(PathHelpers, ExtensionAndNameOfCp932Texts) {
  struct Case {
    std::string path, extension, name;
    bool hasName;
  } cases[] = {
      {"dir.old\\file", "", "file", true},
      {"a.b.JPG", "JPG", "a.b.JPG", true},
      {".bmp", "bmp", ".bmp", true},
      {"file.", "", "file.", true},
      {"", "", "", false},
      {"C:\\tex\\", "", "", false},
      {"wood.bmp", "bmp", "wood.bmp", true},
      {"C:/tex/wood.bmp", "bmp", "wood.bmp", true},
      // A backslash trail byte is no separator: the name is the whole last element.
      {"C:\\tex\\" + kHyo + "\\" + kSo + "a.bmp", "bmp", kSo + "a.bmp", true},
      {"tex\\" + kHyo + ".tga", "tga", kHyo + ".tga", true},
      {"dir.x\\" + kHyo, "", kHyo, true},
  };
  for (const Case& c : cases) {
    std::string ext = "unchanged", name = "unchanged";
    EXPECT_TRUE(ExtractFileExtension(ext, c.path));
    EXPECT_EQ(ext, c.extension) << c.path;
    EXPECT_EQ(ExtractFileName(name, c.path), c.hasName) << c.path;
    EXPECT_EQ(name, c.hasName ? c.name : "unchanged") << c.path;
  }
}

TEST(PathHelpers, Utf8PathsAreScannedPlainly) {
  // "ト" is E3 83 88 in UTF-8: read as CP932, 0x88 would be a lead byte that swallows the dot.
  std::string path = "/home/user/\xE3\x83\x86\xE3\x82\xAF\xE3\x82\xB9\xE3\x83\x81\xE3\x83\xA3/\xE3\x83\x88.mqo";
  std::string ext, name;
  EXPECT_TRUE(ExtractFileExtension(ext, path, PathText::Utf8));
  EXPECT_EQ(ext, "mqo");
  EXPECT_TRUE(ExtractFileName(name, path, PathText::Utf8));
  EXPECT_EQ(name, "\xE3\x83\x88.mqo");
  ExtractFileExtension(ext, path, PathText::Cp932);
  EXPECT_NE(ext, "mqo");  // why the UTF-8 variant exists
}

TEST(StringSeparator, ALongLineGivesTheSameTokensInAnyOrder) {
  // Hundreds of tokens of every kind (quoted texts with blanks and brackets, empty quotes,
  // double-byte characters whose trail byte is a backslash or a bracket, single characters),
  // read front to back first, then back to front and leaping about: the same tokens each time.
  std::string line;
  List expected;
  for (int k = 0; k < 300; ++k) {
    const std::string word = "w" + std::to_string(k) + kHyo;
    line += word + " (\"q " + std::to_string(k) + " )\"\"\"" + "\x81(" + "=";
    expected.insert(expected.end(), {word, "(", "q " + std::to_string(k) + " )", "", "\x81(", "="});
  }
  StringSeparator s;
  ASSERT_EQ(s.Separate(line + "\r\n"), static_cast<int>(expected.size()));
  EXPECT_EQ(Tokens(s), expected);
  for (int i = static_cast<int>(expected.size()) - 1; i >= 0; --i) ASSERT_EQ(s.GetToken(i), expected[i]) << i;
  for (int step = 0, i = 0; step < 5000; ++step, i = (i * 7 + 13) % static_cast<int>(expected.size()))
    ASSERT_EQ(s.GetToken(i), expected[i]) << i;
}
