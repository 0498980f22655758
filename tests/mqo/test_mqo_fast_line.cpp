// The reader's shortcut for bulk lines must cut and convert exactly as the tokenizer does.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "exchange/LineTokenizer.h"
#include "exchange/MqoFastLine.h"
#include "platform/Numbers.h"

namespace {

// Same tokens and conversions as StringSeparator.
void ExpectSameAsTokenizer(const std::string& line) {
  SCOPED_TRACE(line);
  StringSeparator slow;
  MqoFastLine fast;
  const int count = slow.Separate(line);
  ASSERT_TRUE(fast.Cut(line));
  ASSERT_EQ(fast.GetCount(), count);
  for (int i = -1; i <= count; ++i) {
    EXPECT_EQ(fast.GetToken(i), i >= 0 && i < count ? std::string_view(slow.GetToken(i)) : std::string_view());
    EXPECT_EQ(fast.GetTokenAsInt(i), slow.GetTokenAsInt(i));
    const double a = fast.GetTokenAsDouble(i), b = slow.GetTokenAsDouble(i);
    EXPECT_TRUE(a == b && std::signbit(a) == std::signbit(b)) << i << ": " << a << " " << b;
    EXPECT_EQ(fast.TokenEquals(i, "v"), slow.TokenEquals(i, "v"));
  }
}

TEST(MqoFastLine, CutsLikeTheTokenizer) {
  for (const char* line :
       {"", "   \t ", "\t\t4 V(0 1 2 3) M(0) UV(0.000000 0.5 1 0 1 1 0 1)\r\n", "\t\t-1.5 2e3 +.5\n",
        "a,b", "a=(b)", "{", "x\0y z", "x\ry", "vertex 8 {", "\t}\r\n", "data [ 96 ]", "3 v(0 1 2);: M(1)",
        "\"quoted\" (1)", "\x83\x43\x83\x58 1 2", "1.5.5 -0.0 -0 00012 0x1F 1e 1e+ 1e-400 1e400 99999999999999999999"}) {
    ExpectSameAsTokenizer(line);
  }
  ExpectSameAsTokenizer(std::string("x\0y z", 5));
  // Quotes and double-byte characters, whose trail bytes may look like brackets or quotes.
  for (const char* line :
       {"\"x y\"z", "\"\"", "a \"\" b", "\"(1)\"", "\"open to the end", "\x83\x5C\"x", "ab\x81", "\x81( x",
        "tex(\"C:\\tex\\\x95\x5C.bmp\") col(1 0 0 1)", "\t\t3 V(0 1 2) \"\x82\xA0\" 4", "\x81\"q\" (", "\xFF\x80 x"}) {
    ExpectSameAsTokenizer(line);
  }
  ExpectSameAsTokenizer(std::string("a\x81\0b c", 6));  // a lead byte before a NUL stays alone
}

TEST(MqoFastLine, NumbersReadAsTheLeadingNumberRule) {
  std::mt19937 random(7);
  const std::string alphabet = "0123456789.-+eE x";
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const int length = 1 + static_cast<int>(random() % 24);
    for (int k = 0; k < length; ++k) {
      // Mostly digits, so that long plain decimals come up often.
      const unsigned pick = random() % 40;
      text += pick < 28 ? static_cast<char>('0' + pick % 10) : alphabet[random() % alphabet.size()];
    }
    const double a = ParseLeadingNumberView(text), b = kestrin::ParseLeadingNumber(text);
    ASSERT_TRUE(a == b && std::signbit(a) == std::signbit(b)) << text << ": " << a << " " << b;
    ASSERT_EQ(static_cast<float>(a), static_cast<float>(b));
  }
  // Values the writer produces, around float precision.
  for (int i = 0; i < 100000; ++i) {
    const float f = std::ldexp(static_cast<float>(random()) / 4294967296.0f, static_cast<int>(random() % 40) - 20);
    const std::string text = kestrin::FormatF(i % 2 ? f : -f);
    ASSERT_EQ(ParseLeadingNumberView(text), kestrin::ParseLeadingNumber(text)) << text;
  }
}

}  // namespace
