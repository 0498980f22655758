#pragma once
// Bounds-checked reading of file bytes held in memory, shared by the image readers.
#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t ReadBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t ReadBe32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline void WriteLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A read position in a byte block; every read says whether the bytes were there.
class ByteCursor {
 public:
  ByteCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  size_t Remaining() const { return m_size - m_pos; }
  bool AtEnd() const { return m_pos >= m_size; }

  // Reads n bytes into out; on a short read nothing is consumed.
  bool Read(void* out, size_t n) {
    if (n > Remaining()) return false;
    if (n) std::memcpy(out, m_data + m_pos, n);
    m_pos += n;
    return true;
  }
  // Steps over n bytes; false (position at the end) when fewer remain.
  bool Skip(uint64_t n) {
    if (n > Remaining()) {
      m_pos = m_size;
      return false;
    }
    m_pos += static_cast<size_t>(n);
    return true;
  }
  // The next byte, or -1 at the end (like fgetc).
  int Get() { return m_pos < m_size ? m_data[m_pos++] : -1; }
  const uint8_t* Current() const { return m_data + m_pos; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};
