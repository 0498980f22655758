#include "platform/PathHelpers.h"

#include <vector>

#include "platform/Cp932.h"

namespace {

// Start offsets of the characters of a text: a CP932 lead byte and its trail byte are one
// character (a lead byte at the very end stands alone).
std::vector<size_t> CharacterStarts(const std::string& path, PathText text) {
  std::vector<size_t> starts;
  starts.reserve(path.size());
  for (size_t i = 0; i < path.size();) {
    starts.push_back(i);
    bool pair = text == PathText::Cp932 && kestrin::IsCp932LeadByte(static_cast<unsigned char>(path[i])) &&
                i + 1 < path.size();
    i += pair ? 2 : 1;
  }
  return starts;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool ExtractFileExtension(std::string& out, const std::string& path, PathText text) {
  std::vector<size_t> starts = CharacterStarts(path, text);
  for (size_t k = starts.size(); k-- > 0;) {
    size_t i = starts[k];
    bool single = k + 1 == starts.size() ? i + 1 == path.size() : starts[k + 1] == i + 1;
    if (!single) continue;  // a two-byte character is neither a dot nor a separator
    if (path[i] == '.') {
      out = path.substr(i + 1);
      return true;
    }
    if (IsSeparator(path[i])) break;
  }
  out.clear();
  return true;
}

bool ExtractFileName(std::string& out, const std::string& path, PathText text) {
  if (path.empty()) return false;
  std::vector<size_t> starts = CharacterStarts(path, text);
  size_t nameStart = 0;
  for (size_t k = starts.size(); k-- > 0;) {
    size_t i = starts[k];
    bool single = k + 1 == starts.size() ? i + 1 == path.size() : starts[k + 1] == i + 1;
    if (single && IsSeparator(path[i])) {
      nameStart = i + 1;
      break;
    }
  }
  if (nameStart >= path.size()) return false;
  out = path.substr(nameStart);
  return true;
}

std::string AsciiLower(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

std::string TextureNameToPath(const std::string& name) {
  std::string path = kestrin::Cp932ToUtf8(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}
