#include "platform/Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

#include "platform/PathHelpers.h"

namespace kestrin {

bool IsCp932LeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

namespace {

// One conversion through iconv. `lenient` replaces undecodable input with `replacement`
// (one input byte skipped at a time) instead of failing.
bool Convert(const char* to, const char* from, const std::string& in, std::string& out, bool lenient,
             const std::string& replacement) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string result;
  std::vector<char> buffer(4 * in.size() + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  bool ok = true;
  while (srcLeft > 0) {
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    result.append(buffer.data(), dst - buffer.data());
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (!lenient) {
      ok = false;
      break;
    }
    // EILSEQ or EINVAL (truncated sequence at the end): skip one byte.
    result += replacement;
    ++src;
    --srcLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  if (ok) {
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    result.append(buffer.data(), dst - buffer.data());
  }
  iconv_close(cd);
  if (ok) out = std::move(result);
  return ok;
}

}  // namespace

std::string Cp932ToUtf8(const std::string& cp932) {
  std::string out;
  Convert("UTF-8", "CP932", cp932, out, true, "\xEF\xBF\xBD");
  return out;
}

bool Utf8ToCp932(const std::string& utf8, std::string& out) {
  return Convert("CP932", "UTF-8", utf8, out, false, "");
}

std::string Cp932ToLower(const std::string& cp932) {
  std::string out = cp932;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsCp932LeadByte(c) && i + 1 < out.size()) {
      ++i;  // keep the trail byte as it is, even when it looks like a letter
    } else {
      out[i] = AsciiLower(out[i]);
    }
  }
  return out;
}

}  // namespace kestrin

namespace kestrin {
std::string Cp932(const char* utf8) {
  std::string out;
  if (!Utf8ToCp932(utf8, out)) out = utf8;  // program texts are all representable
  return out;
}
}  // namespace kestrin

namespace kestrin {
std::string Utf16LeToCp932(const std::string& utf16le) {
  std::string utf8;
  Convert("UTF-8", "UTF-16LE", utf16le, utf8, true, "?");
  return Utf8ToCp932Lossy(utf8);
}

std::string Utf8ToCp932Lossy(const std::string& utf8) {
  std::string out;
  if (Utf8ToCp932(utf8, out)) return out;
  // Convert code point by code point so one foreign character does not lose the rest.
  out.clear();
  size_t i = 0;
  while (i < utf8.size()) {
    size_t len = 1;
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    std::string piece;
    if (Utf8ToCp932(utf8.substr(i, len), piece))
      out += piece;
    else
      out += '?';
    i += len;
  }
  return out;
}

std::string PathForMessage(const std::string& utf8) { return Utf8ToCp932Lossy(utf8); }
}  // namespace kestrin
