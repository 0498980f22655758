/*
 * Buffers and decodes an archive's bytes. When storing, bytes accumulate in m_buffer and, with a
 * sink, are handed on by Flush. When loading, reads come from m_data at m_pos, and counts and
 * lengths that the remaining bytes cannot hold are rejected. Text is stored with a variable-length
 * prefix; on load it may also arrive as 16-bit characters, which are converted to CP932.
 */
#include "platform/Archive.h"

#include <iconv.h>

#include "platform/Cp932.h"

// With a sink, buffered bytes are flushed first, and the buffer grows only if n still does not
// fit. Growth at least doubles the buffer, with 1 MiB of slack with a sink and 64 KiB without.
void CArchive::Grow(size_t n) {
  constexpr size_t kBlock = 1 << 20;
  if (m_sink && m_used > 0) {
    Flush();
    if (n <= m_buffer.size()) return;
  }
  m_buffer.resize(std::max(m_buffer.size() * 2, m_used + n + (m_sink ? kBlock : 65536)));
}

bool CArchive::Flush() {
  if (!m_sink) return true;
  // After one failure the sink is not called again and buffered bytes are dropped, so later
  // flushes keep returning false.
  if (m_used > 0 && !m_sinkFailed) m_sinkFailed = !m_sink(m_sinkContext, m_buffer.data(), m_used);
  m_used = 0;
  return !m_sinkFailed;
}

int32_t CArchive::IoCount(int32_t count, size_t minBytes) {
  IoRaw(&count, 4);
  if (m_storing) return count;
  if (count < 0) throw ArchiveError("a negative count");
  // The product is taken in 64 bits: 1000 items of at least 12 bytes need 12000 bytes left.
  if (minBytes > 0 && static_cast<uint64_t>(count) * minBytes > Remaining())
    throw ArchiveError("a count larger than the document");
  return count;
}

void CArchive::Io(std::string& text) {
  if (m_storing) {
    const size_t n = text.size();
    // Lengths of 255 and up need the 0xFF escape, so a 300-byte text writes 0xFF and then 300 in
    // 16 bits. Lengths of 0xFFFE and up add 0xFFFF and a 32-bit length.
    if (n < 255) {
      uint8_t b = static_cast<uint8_t>(n);
      Write(&b, 1);
    } else if (n < 0xFFFE) {
      uint8_t b = 0xFF;
      uint16_t w = static_cast<uint16_t>(n);
      Write(&b, 1);
      Write(&w, 2);
    } else {
      uint8_t b = 0xFF;
      uint16_t w = 0xFFFF;
      uint32_t d = static_cast<uint32_t>(n);
      Write(&b, 1);
      Write(&w, 2);
      Write(&d, 4);
    }
    Write(text.data(), n);
    return;
  }
  bool wide = false;
  for (;;) {
    uint8_t b;
    Read(&b, 1);
    uint32_t n = b;
    if (b == 0xFF) {
      uint16_t w;
      Read(&w, 2);
      n = w;
      // The marker counts only once; a second 0xFFFE is read as a length.
      if (w == 0xFFFE && !wide) {
        // The wide-text marker: a length prefix of 16-bit characters follows.
        wide = true;
        continue;
      }
      if (w == 0xFFFF) {
        uint32_t d;
        Read(&d, 4);
        if (d == 0xFFFFFFFF) throw ArchiveError("a text longer than the document");
        n = d;
      }
    }
    if (wide) {
      text = ReadWideText(n);
    } else {
      if (n > Remaining()) throw ArchiveError("a text longer than the document");
      text.assign(reinterpret_cast<const char*>(m_data + m_pos), n);
      m_pos += n;
    }
    Spend(HeapBytes(text));
    return;
  }
}

std::string CArchive::ReadWideText(uint32_t chars) {
  if (static_cast<uint64_t>(chars) * 2 > Remaining()) throw ArchiveError("a text longer than the document");
  std::string utf16(reinterpret_cast<const char*>(m_data + m_pos), static_cast<size_t>(chars) * 2);
  m_pos += static_cast<size_t>(chars) * 2;
  return kestrin::Utf16LeToCp932(utf16);
}
