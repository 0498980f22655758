#pragma once
// The document archive: little-endian fields with no padding, written to or read from a
// byte buffer. Reading past the end throws ArchiveError, so a truncated document fails
// wherever it stops.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CArchive {
 public:
  // A storing archive that appends to its own buffer.
  CArchive() : m_storing(true) {}
  // A storing archive that hands its bytes to `sink` in large blocks (Flush sends the rest).
  using Sink = bool (*)(void* context, const uint8_t* data, size_t size);
  CArchive(Sink sink, void* context) : m_storing(true), m_sink(sink), m_sinkContext(context) {}
  // Sends what is buffered to the sink; false when the sink failed (now or before).
  bool Flush();
  // A loading archive over bytes that outlive it.
  CArchive(const uint8_t* data, size_t size) : m_storing(false), m_data(data), m_size(size) {}
  // Loading: told which bytes the reader is done with, so that a mapped file need not stay
  // in memory whole while the scene is built from it. Called with [from, to), page-sized or
  // larger; the bytes may be read again afterwards (they come back from the file).
  using Releaser = void (*)(void* context, size_t from, size_t to);
  void SetReleaser(Releaser releaser, void* context) {
    m_releaser = releaser;
    m_releaserContext = context;
  }
  // Hands the bytes before the read position to the releaser once a good many have passed.
  void ReleaseRead() {
    if (m_releaser && m_pos - m_released >= kReleaseStep) {
      m_releaser(m_releaserContext, m_released, m_pos);
      m_released = m_pos;
    }
  }
  // Hands `length` bytes from `offset` ahead of the read position to the releaser (bytes a
  // reader looked over before reading them).
  void ReleaseAhead(size_t offset, size_t length) {
    if (m_releaser && offset <= Remaining() && length > 0)
      m_releaser(m_releaserContext, m_pos + offset, m_pos + offset + std::min(length, Remaining() - offset));
  }

  bool IsStoring() const { return m_storing; }
  bool IsLoading() const { return !m_storing; }

  // The version the records are written or read at; document fields present only in newer
  // files are skipped below their version (compared in single precision).
  float m_version = 1.0f;

  // The bytes written so far.
  const std::vector<uint8_t>& Buffer() {
    m_buffer.resize(m_used);
    return m_buffer;
  }
  size_t Remaining() const { return m_size - m_pos; }
  size_t Position() const { return m_pos; }
  // Copies n bytes from `offset` bytes ahead of the read position without moving it; false
  // when the document ends before them. Lets a reader look over what follows before it
  // allocates for it.
  bool Peek(size_t offset, void* p, size_t n) const {
    if (offset > Remaining() || n > Remaining() - offset) return false;
    std::memcpy(p, m_data + m_pos + offset, n);
    return true;
  }

  // Both directions through one call, so each record lists its fields once.
  void Io(bool& v) {
    uint8_t b = v ? 1 : 0;
    IoRaw(&b, 1);
    v = b != 0;
  }
  void Io(int32_t& v) { IoRaw(&v, 4); }
  void Io(float& v) { IoRaw(&v, 4); }
  void Io(uint8_t& v) { IoRaw(&v, 1); }
  void Io(std::string& text);

  // A list count on reading: fails unless `count` elements of at least `minBytes` each
  // can still follow, so a damaged count can never make us allocate beyond the file.
  int32_t IoCount(int32_t count, size_t minBytes);

  void Write(const void* p, size_t n) {
    // Grown in large steps: a document is written a few bytes at a time.
    if (n > m_buffer.size() - m_used) Grow(n);
    std::memcpy(m_buffer.data() + m_used, p, n);
    m_used += n;
  }
  void Read(void* p, size_t n) {
    if (n > m_size - m_pos) throw ArchiveError("the document ends early");
    std::memcpy(p, m_data + m_pos, n);
    m_pos += n;
  }
  // Loading: the next n bytes where they lie, read past.
  const uint8_t* Take(size_t n) {
    if (n > m_size - m_pos) throw ArchiveError("the document ends early");
    const uint8_t* p = m_data + m_pos;
    m_pos += n;
    return p;
  }

 private:
  void IoRaw(void* p, size_t n) {
    if (m_storing)
      Write(p, n);
    else
      Read(p, n);
  }
  std::string ReadWideText(uint32_t chars);
  void Grow(size_t n);

  bool m_storing;
  std::vector<uint8_t> m_buffer;
  size_t m_used = 0;
  Sink m_sink = nullptr;
  void* m_sinkContext = nullptr;
  bool m_sinkFailed = false;
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  size_t m_pos = 0;
  static constexpr size_t kReleaseStep = size_t{4} << 20;
  Releaser m_releaser = nullptr;
  void* m_releaserContext = nullptr;
  size_t m_released = 0;
};

// Makes room for `count` elements about to be read, but for no more than the bytes left in
// the document would take as elements in memory: an element may be larger in memory than in
// the file, so a damaged count must not claim memory the file cannot fill. The list grows
// past that as its elements are actually read.
template <typename List>
void ReserveForReading(const CArchive& ar, List& items, size_t count) {
  items.reserve(items.size() + std::min(count, ar.Remaining() / sizeof(typename List::value_type)));
}

// Appends `count` default elements, each read by `io` as soon as it is made.
template <typename List, typename F>
void ReadElements(CArchive& ar, List& items, size_t count, F io) {
  ReserveForReading(ar, items, count);
  for (size_t i = 0; i < count; ++i) {
    items.emplace_back();
    io(items.back());
  }
}

// List helpers over any vector-like container: list(T), with `io` handling one element.
template <typename List, typename F>
void IoList(CArchive& ar, List& items, size_t minBytes, F io) {
  int32_t count = static_cast<int32_t>(items.size());
  count = ar.IoCount(count, minBytes);
  if (ar.IsLoading()) {
    items.clear();
    ReadElements(ar, items, static_cast<size_t>(count), io);
    return;
  }
  for (auto& item : items) io(item);
}

// list(bool) stored as one byte per bit.
template <typename Bits>
void IoBitList(CArchive& ar, Bits& bits) {
  int32_t count = static_cast<int32_t>(bits.size());
  count = ar.IoCount(count, 1);
  uint8_t bytes[64];
  if (ar.IsLoading()) {
    bits.resize(static_cast<size_t>(count));
    for (int32_t done = 0; done < count;) {
      const int32_t n = std::min<int32_t>(count - done, 64);
      ar.Read(bytes, static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) bits[done + i] = bytes[i] != 0;
      done += n;
    }
  } else {
    for (int32_t done = 0; done < count;) {
      const int32_t n = std::min<int32_t>(count - done, 64);
      for (int32_t i = 0; i < n; ++i) bytes[i] = bits[done + i] ? 1 : 0;
      ar.Write(bytes, static_cast<size_t>(n));
      done += n;
    }
  }
}

// list(i32), read and written as one block.
template <typename Ints>
void IoIntList(CArchive& ar, Ints& values) {
  int32_t count = static_cast<int32_t>(values.size());
  count = ar.IoCount(count, 4);
  if (ar.IsLoading()) {
    values.resize(static_cast<size_t>(count));
    if (count > 0) ar.Read(values.data(), static_cast<size_t>(count) * 4);
  } else if (count > 0) {
    ar.Write(values.data(), static_cast<size_t>(count) * 4);
  }
}
