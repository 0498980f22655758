#pragma once
// A small SHA-256 (FIPS 180-4) for the probe's pixel digests.
#include <cstddef>
#include <cstdint>
#include <string>

namespace probe {

// Lower-case hex digest of a byte block.
std::string Sha256Hex(const uint8_t* data, size_t size);

}  // namespace probe
