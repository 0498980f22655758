#pragma once
// An in-memory device-independent bitmap: a BITMAPINFO block (the 40-byte header and its
// colour table) and a separate pixel block, in the Windows DIB layout. A material owns one
// as its texture image; copies are deep (plain value members).
#include <cstdint>
#include <vector>

class DibStream {
 public:
  std::vector<uint8_t> m_header;  // header + colour count x 4 bytes of table; empty when none
  std::vector<uint8_t> m_bits;    // pixel rows, each padded to 4 bytes; empty when none

  bool IsEmpty() const { return m_header.empty() && m_bits.empty(); }
};
