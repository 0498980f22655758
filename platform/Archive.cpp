#include "platform/Archive.h"

#include <iconv.h>

#include "platform/Cp932.h"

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
  if (m_used > 0 && !m_sinkFailed) m_sinkFailed = !m_sink(m_sinkContext, m_buffer.data(), m_used);
  m_used = 0;
  return !m_sinkFailed;
}

void CArchive::Io(bool& v) {
  uint8_t b = v ? 1 : 0;
  IoRaw(&b, 1);
  v = b != 0;
}

int32_t CArchive::IoCount(int32_t count, size_t minBytes) {
  IoRaw(&count, 4);
  if (m_storing) return count;
  if (count < 0) throw ArchiveError("a negative count");
  if (minBytes > 0 && static_cast<uint64_t>(count) * minBytes > Remaining())
    throw ArchiveError("a count larger than the document");
  return count;
}

void CArchive::Io(std::string& text) {
  if (m_storing) {
    const size_t n = text.size();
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
      return;
    }
    if (n > Remaining()) throw ArchiveError("a text longer than the document");
    text.assign(reinterpret_cast<const char*>(m_data + m_pos), n);
    m_pos += n;
    return;
  }
}

std::string CArchive::ReadWideText(uint32_t chars) {
  if (static_cast<uint64_t>(chars) * 2 > Remaining()) throw ArchiveError("a text longer than the document");
  std::string utf16(reinterpret_cast<const char*>(m_data + m_pos), static_cast<size_t>(chars) * 2);
  m_pos += static_cast<size_t>(chars) * 2;
  return kestrin::Utf16LeToCp932(utf16);
}

void IoBitList(CArchive& ar, std::vector<bool>& bits) {
  int32_t count = static_cast<int32_t>(bits.size());
  count = ar.IoCount(count, 1);
  if (ar.IsLoading()) {
    bits.assign(static_cast<size_t>(count), false);
    for (int32_t i = 0; i < count; ++i) {
      uint8_t b;
      ar.Read(&b, 1);
      bits[i] = b != 0;
    }
  } else {
    for (bool bit : bits) {
      uint8_t b = bit ? 1 : 0;
      ar.Write(&b, 1);
    }
  }
}

void IoIntList(CArchive& ar, std::vector<int>& values) {
  int32_t count = static_cast<int32_t>(values.size());
  count = ar.IoCount(count, 4);
  if (ar.IsLoading()) {
    values.resize(static_cast<size_t>(count));
    if (count > 0) ar.Read(values.data(), static_cast<size_t>(count) * 4);
  } else if (count > 0) {
    ar.Write(values.data(), static_cast<size_t>(count) * 4);
  }
}
