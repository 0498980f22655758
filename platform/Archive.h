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

#include "platform/LargeBlocks.h"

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
  CArchive(const uint8_t* data, size_t size)
      : m_storing(false), m_data(data), m_size(size), m_budget(uint64_t{4} * size + (uint64_t{100} << 20)) {}
  // Loading: told which bytes the reader is done with, so that the file's bytes need not stay
  // in memory whole while the scene is built from them. Called with [from, to), page-sized or
  // larger, only behind the read position: those bytes are never read again.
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
  // Loading: counts `bytes` of memory that the records read are about to take. That memory and
  // the file's bytes still held stay within four times the file plus 100 MiB, so that no
  // document, however its records are shaped, takes memory out of proportion to its size:
  // past that the load fails as a document too large.
  void Spend(uint64_t bytes) {
    m_spent += bytes;
    if (m_spent + (m_size - m_released) > m_budget) throw ArchiveError("the document is too large");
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
  uint64_t m_budget = 0;
  uint64_t m_spent = 0;
};

// What a list holds outside its own object (a list that keeps a few elements in place takes
// nothing more for them).
template <typename List>
size_t HeapBytes(const List& items) {
  const char* data = reinterpret_cast<const char*>(items.data());
  const char* self = reinterpret_cast<const char*>(&items);
  return data && (data < self || data >= self + sizeof(List)) ? items.capacity() * sizeof(*items.data()) : 0;
}

// Appends `count` default elements, each read by `io` as soon as it is made. The elements'
// records, of at least `minBytes` each, must all still follow; room for all of them is made at
// once, within the load's memory budget.
template <typename List, typename F>
void ReadElements(CArchive& ar, List& items, size_t count, size_t minBytes, F io) {
  if (static_cast<uint64_t>(count) * minBytes > ar.Remaining()) throw ArchiveError("the document ends early");
  ar.Spend(static_cast<uint64_t>(count) * sizeof(typename List::value_type));
  items.reserve(items.size() + count);
  kestrin::AdviseLargeBlock(items.data(), items.capacity() * sizeof(typename List::value_type));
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
    ReadElements(ar, items, static_cast<size_t>(count), minBytes, io);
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
    ar.Spend(HeapBytes(bits));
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
    ar.Spend(HeapBytes(values));
    if (count > 0) ar.Read(values.data(), static_cast<size_t>(count) * 4);
  } else if (count > 0) {
    ar.Write(values.data(), static_cast<size_t>(count) * 4);
  }
}
