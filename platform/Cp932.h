#pragma once
// Texts in the scene are raw code page 932 bytes; these convert at the edges only.
#include <string>

namespace kestrin {

// True for a byte that starts a two-byte character in code page 932.
bool IsCp932LeadByte(unsigned char c);

// CP932 -> UTF-8 for showing a text or opening a file it names. Bytes that do not
// decode are replaced by U+FFFD so that a damaged name still shows.
std::string Cp932ToUtf8(const std::string& cp932);

// UTF-8 -> CP932. Returns false (and leaves out untouched) when the text holds a
// character that code page 932 cannot represent or is not valid UTF-8.
bool Utf8ToCp932(const std::string& utf8, std::string& out);

// Lower-cases ASCII letters only, never the trail byte of a two-byte character.
std::string Cp932ToLower(const std::string& cp932);

}  // namespace kestrin

namespace kestrin {
// A fixed UTF-8 text of the program (a message, a menu text) in the scene's code page.
std::string Cp932(const char* utf8);
}  // namespace kestrin

namespace kestrin {
// UTF-16LE -> CP932, for the wide texts an archive may hold; characters the code page
// cannot hold become '?'.
std::string Utf16LeToCp932(const std::string& utf16le);
// UTF-8 -> CP932, one character at a time: characters the code page cannot hold (and bytes that
// are not UTF-8) become '?', the rest is kept, so one foreign character does not lose the rest.
std::string Utf8ToCp932Lossy(const std::string& utf8);
// A system text (a path, a reason) for a message or a step text in the scene's code page, by
// the one rule every message follows: Utf8ToCp932Lossy's. Raw UTF-8 in a CP932 text would
// show as other characters.
std::string PathForMessage(const std::string& utf8);
}  // namespace kestrin
