#pragma once
// Why a file could not be read or written, said in Japanese. The common system errors have
// sentences of our own; any other error number falls back to the system's own text.
#include <string>

namespace kestrin {

// The reason for system error number `code`, in code page 932 (as every message text).
std::string ErrorText(int code);

// The reason for a path that names something other than a regular file (a folder, a device).
std::string NotRegularFileText(const std::string& path);

// Reads a failure worded as the file functions word it, "<path>: <the system's text>" or
// "<path>: not a regular file", and gives the path and the Japanese reason. False, with the
// outputs untouched, when `error` does not end in a reason it knows.
bool SplitFileError(const std::string& error, std::string* path, std::string* cp932Reason);

}  // namespace kestrin
