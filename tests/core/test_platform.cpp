#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/Cp932.h"
#include "platform/Host.h"
#include "platform/Numbers.h"

using namespace kestrin;

TEST(Cp932, RoundTripsJapaneseAndRefusesWhatItCannotHold) {
  std::string cp;
  ASSERT_TRUE(Utf8ToCp932("名前が重複しています！", cp));
  // 名 is 0x96 0xBC in code page 932.
  EXPECT_EQ(static_cast<unsigned char>(cp[0]), 0x96);
  EXPECT_EQ(static_cast<unsigned char>(cp[1]), 0xBC);
  EXPECT_EQ(Cp932ToUtf8(cp), "名前が重複しています！");
  // A backslash stays a backslash (CP932, not SHIFT_JIS's yen sign).
  ASSERT_TRUE(Utf8ToCp932("C:\\tex\\a.bmp", cp));
  EXPECT_EQ(cp, "C:\\tex\\a.bmp");
  EXPECT_EQ(Cp932ToUtf8("C:\\a"), "C:\\a");
  // Characters outside the code page are refused and leave the output alone.
  std::string untouched = "keep";
  EXPECT_FALSE(Utf8ToCp932("emoji 😀", untouched));
  EXPECT_FALSE(Utf8ToCp932("\xC3\x28", untouched));  // invalid UTF-8
  EXPECT_EQ(untouched, "keep");
  // An undecodable byte shows as a replacement character rather than vanishing.
  EXPECT_EQ(Cp932ToUtf8(std::string("a\x81", 2)), "a\xEF\xBF\xBD");
}

TEST(Cp932, LowerCasingFoldsAsciiOnlyAndNeverATrailByte) {
  // ソ is 0x83 0x5C, ア is 0x83 0x41 (trail byte 'A'), ｱ is the single byte 0xB1.
  const std::string so("\x83\x5C", 2), a("\x83\x41", 2);
  struct Case {
    std::string in, out;
  } cases[] = {
      {"MODEL1", "model1"},
      {"Box", "box"},
      {a + "BC", a + "bc"},
      {"X" + a, "x" + a},
      {so + "Z", so + "z"},
      {"\xB1Q", "\xB1q"},
      {std::string("\x83", 1), std::string("\x83", 1)},  // a lone lead byte at the end
  };
  for (const Case& c : cases) EXPECT_EQ(Cp932ToLower(c.in), c.out) << c.in;
}

TEST(Numbers, ParsesLeadingDecimalLikeAtofButNothingElse) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1", 1},        {"  -2.5xyz", -2.5}, {"+3", 3},      {".5", 0.5},  {"5.", 5},    {"1e3", 1000},
      {"1e", 1},       {"1e+", 1},          {"2E-2", 0.02}, {"", 0},      {"abc", 0},   {"-", 0},
      {".", 0},        {"nan", 0},          {"inf", 0},     {"-inf", 0},  {"0x10", 0},  {"1,5", 1},
      {"\t7\n", 7},    {"0.5", 0.5},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseLeadingNumber(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isinf(ParseLeadingNumber("1e400")));
  EXPECT_EQ(ParseLeadingNumber("1e-400"), 0.0);
}

// The words writers write for infinity and NaN, read as those values only as a whole text;
// everything else reads as the leading-number rule reads it.
TEST(Numbers, NumbersAsWrittenReadTheWordsForInfinityAndNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"inf", inf},      {"-inf", -inf},   {"+inf", inf},    {"INF", inf}, {"Infinity", inf},
               {"-infinity", -inf}, {"1.5", 1.5},   {"information", 0}, {"infx", 0}, {" inf", 0},
               {"inf ", 0},       {"--inf", 0},     {"1e400", inf},   {"", 0},      {"1.#INF00", 1}};
  for (const Case& c : cases) EXPECT_EQ(ParseNumberAsWritten(c.text), c.value) << c.text;
  for (const char* text : {"nan", "NaN", "+nan"}) {
    EXPECT_TRUE(std::isnan(ParseNumberAsWritten(text)) && !std::signbit(ParseNumberAsWritten(text))) << text;
  }
  EXPECT_TRUE(std::isnan(ParseNumberAsWritten("-nan")) && std::signbit(ParseNumberAsWritten("-nan")));
  for (const char* text : {"nan(ind)", "nanx", "-1.#IND00"}) EXPECT_FALSE(std::isnan(ParseNumberAsWritten(text))) << text;
}

TEST(Numbers, FieldFloatsAreAlwaysFinite) {
  EXPECT_EQ(ParseFieldFloat("1e39"), 0.0f);  // overflows a float
  EXPECT_EQ(ParseFieldFloat("-1e400"), 0.0f);
  EXPECT_EQ(ParseFieldFloat("nan"), 0.0f);
  EXPECT_EQ(ParseFieldFloat("0x10"), 0.0f);
  EXPECT_FLOAT_EQ(ParseFieldFloat("3.25"), 3.25f);
}

TEST(Numbers, ClampsBeforeConverting) {
  EXPECT_EQ(ClampToInt(1e30, 1, 1000), 1000);
  EXPECT_EQ(ClampToInt(-1e30, 1, 1000), 1);
  EXPECT_EQ(ClampToInt(NAN, 1, 1000), 1);
  EXPECT_EQ(ClampToInt(NAN, -5, 5), 0);
  EXPECT_EQ(ClampToInt(INFINITY, 0, 24), 24);
  EXPECT_EQ(ClampToInt(7.9, 0, 24), 7);
}

TEST(Numbers, FormatsLikePrintfInTheCLocaleWhateverTheLocale) {
  const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "C"};
  for (const char* name : locales) {
    std::setlocale(LC_NUMERIC, name);  // may fail where the locale is not installed; then C is tested
    EXPECT_EQ(FormatF(0), "0.000000");
    EXPECT_EQ(FormatF(-1.5), "-1.500000");
    EXPECT_EQ(FormatF(1e20), "100000000000000000000.000000");
    EXPECT_EQ(FormatF(0.0000004), "0.000000");
    EXPECT_EQ(FormatF(2.0000005), "2.000001");
    EXPECT_EQ(FormatF3(1, 2, 3), "1.000000,2.000000,3.000000");
    EXPECT_EQ(FormatD(-42), "-42");
    EXPECT_DOUBLE_EQ(ParseLeadingNumber("1.5"), 1.5);
  }
  std::setlocale(LC_NUMERIC, "C");
}

TEST(Host, RecorderCapturesAndScopesRestore) {
  RecordingHost outer, inner;
  {
    ScopedHost a(&outer);
    CurrentHost().ShowMessage("one");
    {
      ScopedHost b(&inner);
      CurrentHost().RequestRepaint();
      CurrentHost().SetModified(true);
    }
    CurrentHost().ShowMessage("two");
  }
  EXPECT_EQ(outer.messages, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(inner.repaints, 1);
  EXPECT_TRUE(inner.modified);
  EXPECT_FALSE(outer.modified);
}
