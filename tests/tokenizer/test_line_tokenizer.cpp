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
  for (int i = 0; i < s.GetCount(); ++i) out.push_back(s.GetToken(i));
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
  // Slot 1 still holds "8" from the longer line, but nothing past the count is visible.
  EXPECT_FALSE(s.TokenEquals(1, "8"));
  EXPECT_EQ(s.GetToken(1), "");
  EXPECT_EQ(s.GetTokenAsInt(1), 0);
  EXPECT_EQ(s.GetTokenAsFloat(-1), 0.0f);
  EXPECT_GE(s.m_capacity, 6);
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
