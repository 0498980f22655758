#pragma once
// Cutting a file path into its name and extension, and a scene's texture name as a path.
// Texts from the scene are CP932, where a two-byte character's trail byte may equal '\\' or
// '.'; paths from the system are UTF-8, which is scanned byte by byte.
#include <string>
#include <string_view>

enum class PathText {
  Cp932,  // a name held by the scene (texture names, document texts)
  Utf8,   // a path of the running system (dialogs, command line)
};

// out := the text after the last '.' of the last path element ('\\' or '/'), or empty.
// Always true.
bool ExtractFileExtension(std::string& out, const std::string& path, PathText text = PathText::Cp932);

// out := the last path element. False (out unchanged) for an empty path or one that ends in
// a separator.
bool ExtractFileName(std::string& out, const std::string& path, PathText text = PathText::Cp932);

// ASCII letters lower-cased, every other byte kept, in every locale (std::tolower follows the
// user's: a Turkish one lowers 'I' to a dotless i): file extensions, names and keywords compared
// ignoring case. A CP932 trail byte may be lowered too: compare such texts with Cp932ToLower.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
std::string AsciiLower(std::string text);
// a and b equal but for the case of ASCII letters.
inline bool AsciiEqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k] && AsciiLower(a[k]) != AsciiLower(b[k])) return false;
  return true;
}

// A scene's texture name (CP932, Windows separators) as a path of this system.
std::string TextureNameToPath(const std::string& name);
