#pragma once
// Whole-file reading and atomic writing: a failed save never leaves a half-written file
// in place of a good one.
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {

// Reads a whole file. False with a reason in `error` when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error = nullptr);

// Writes to a temporary file beside `path`, flushes it to disk and renames it over `path`.
// On failure the old file, if any, is untouched and no temporary file is left.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

}  // namespace kestrin
