#pragma once
// Locale-independent number texts: step texts, MQO and FBX numbers and panel fields
// must read and write the same whatever the user's locale.
#include <string>
#include <string_view>

namespace kestrin {

// Reads the leading decimal number of a text the way atof does (leading blanks, sign,
// digits, point, exponent), but never "nan", "inf" or hex. No number gives 0.
double ParseLeadingNumber(const std::string& text);

// The words that "%f" and the shortest-form writers write for the numbers digits cannot say,
// as a whole text: "inf", "infinity" and "nan", ASCII letter case ignored, with an optional
// sign (kept by NaN too). False, `value` unchanged, for any other text.
bool ReadNonFiniteWord(std::string_view text, double& value);

// What a file's writer meant by a number: ParseLeadingNumber, and the words above as the values
// they name, so that infinity and NaN written by the exporters read back as themselves.
double ParseNumberAsWritten(const std::string& text);

// The leading decimal integer of a text the way atoi reads it (leading blanks, sign, digits),
// clamped to the int range instead of overflowing; no digits give 0.
int ParseLeadingInt(std::string_view text);

// A field value as float: like ParseLeadingNumber, and non-finite results (also those
// that overflow a float, such as 1e39) become 0.
float ParseFieldFloat(const std::string& text);

// A number converted to int after clamping to [lo, hi], so the conversion is always
// defined; NaN counts as 0 (then clamped), infinities clamp to the bounds.
int ClampToInt(double value, int lo, int hi);

// printf "%f" and "%d" in the C locale.
std::string FormatF(double value);
std::string FormatD(long long value);
// "%f,%f,%f"
std::string FormatF3(double x, double y, double z);

}  // namespace kestrin
