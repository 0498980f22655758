#pragma once
// Cutting a file path into its name and extension, and a scene's texture name as a path.
// Texts from the scene are CP932, where a two-byte character's trail byte may equal '\\' or
// '.'; paths from the system are UTF-8, which is scanned byte by byte.
#include <string>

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

// ASCII letters lower-cased, every other byte kept: file extensions and names compared ignoring
// case.
std::string AsciiLower(std::string text);

// A scene's texture name (CP932, Windows separators) as a path of this system.
std::string TextureNameToPath(const std::string& name);
