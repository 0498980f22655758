#pragma once
// Binary FBX files written by a test record by record (the 32-bit record heads before 7.5, the
// 64-bit ones from 7.5), and a little-endian file rewritten with big-endian numbers.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace fbx_binary {

struct Record {
  std::string name;
  std::string properties;  // encoded
  uint32_t count = 0;
  std::vector<Record> children;

  template <typename T>
  Record& Raw(char type, T value) {
    properties += type;
    properties.append(reinterpret_cast<const char*>(&value), sizeof value);
    ++count;
    return *this;
  }
  Record& I(int32_t v) { return Raw('I', v); }
  Record& L(int64_t v) { return Raw('L', v); }
  Record& D(double v) { return Raw('D', v); }
  Record& S(const std::string& v) {
    Raw('S', static_cast<uint32_t>(v.size()));
    properties += v;
    return *this;
  }
  template <typename T>
  Record& Array(char type, const std::vector<T>& values, bool compress) {
    std::string bytes(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    if (compress) {
      uLongf size = compressBound(bytes.size());
      std::string packed(size, '\0');
      compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                bytes.size(), 9);
      packed.resize(size);
      bytes = packed;
    }
    properties += type;
    for (uint32_t v : {static_cast<uint32_t>(values.size()), uint32_t{compress}, static_cast<uint32_t>(bytes.size())})
      properties.append(reinterpret_cast<const char*>(&v), 4);
    properties += bytes;
    ++count;
    return *this;
  }
  // An array of `count` elements whose deflated bytes are given.
  Record& Packed(char type, uint32_t elements, const std::string& packed) {
    properties += type;
    for (uint32_t v : {elements, uint32_t{1}, static_cast<uint32_t>(packed.size())})
      properties.append(reinterpret_cast<const char*>(&v), 4);
    properties += packed;
    ++count;
    return *this;
  }
  Record& Add(Record child) {
    children.push_back(std::move(child));
    return *this;
  }
};

inline Record R(const std::string& name) { return Record{name, "", 0, {}}; }

inline void Put32(std::string& out, size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); }
inline void Put64(std::string& out, size_t at, uint64_t v) { std::memcpy(out.data() + at, &v, 8); }

// The bytes of a record's head: 13 in the 32-bit form, 25 in the 64-bit one (`wide`).
inline size_t HeadBytes(bool wide) { return wide ? 25 : 13; }

// A record's head at `at`: where it ends (from the file's start), its property count and bytes.
inline void PutHead(std::string& out, size_t at, bool wide, uint64_t end, uint64_t count, uint64_t bytes) {
  if (wide) {
    Put64(out, at, end), Put64(out, at + 8, count), Put64(out, at + 16, bytes);
  } else {
    Put32(out, at, static_cast<uint32_t>(end)), Put32(out, at + 4, static_cast<uint32_t>(count));
    Put32(out, at + 8, static_cast<uint32_t>(bytes));
  }
}

inline void Encode(const Record& r, std::string& out, bool wide = false) {
  const size_t start = out.size();
  out.append(HeadBytes(wide) - 1, '\0');
  out += static_cast<char>(r.name.size());
  out += r.name;
  out += r.properties;
  for (const Record& c : r.children) Encode(c, out, wide);
  if (!r.children.empty()) out.append(HeadBytes(wide), '\0');
  PutHead(out, start, wide, out.size(), r.count, r.properties.size());
}

// "Cube", "Model" -> the binary form's "Cube\0\1Model".
inline std::string Name(const std::string& name, const std::string& kind) {
  return name + std::string("\0\1", 2) + kind;
}

// A whole file of `version` holding the top-level records, in the 64-bit form from 7500.
inline std::string File(uint32_t version, std::initializer_list<const Record*> top) {
  std::string out("Kaydara FBX Binary  \0\x1a\0", 23);
  out.append(reinterpret_cast<const char*>(&version), 4);
  const bool wide = version >= 7500;
  for (const Record* r : top) Encode(*r, out, wide);
  out.append(HeadBytes(wide), '\0');
  return out;
}

// `bytes` zeros, deflated a block at a time (never held whole).
inline std::string DeflatedZeros(size_t bytes) {
  z_stream stream{};
  deflateInit(&stream, 9);
  const std::string zeros(1 << 20, '\0');
  std::string packed;
  char out[1 << 16];
  for (;;) {
    if (stream.avail_in == 0 && bytes > 0) {
      const size_t block = std::min(bytes, zeros.size());
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
      stream.avail_in = static_cast<uInt>(block);
      bytes -= block;
    }
    stream.next_out = reinterpret_cast<Bytef*>(out);
    stream.avail_out = sizeof out;
    const int result = deflate(&stream, bytes == 0 ? Z_FINISH : Z_NO_FLUSH);
    packed.append(out, sizeof out - stream.avail_out);
    if (result == Z_STREAM_END || result == Z_STREAM_ERROR) break;
  }
  deflateEnd(&stream);
  return packed;
}

// A little-endian binary file (any version) rewritten as a writer on a big-endian machine
// writes it: the byte-order mark set, and every number turned: the version, the records' ends,
// property counts and lengths, the values, the arrays' heads and their elements (inflated,
// turned and deflated again, so the records that hold them change length and every end after
// them moves). What follows the top-level list (the footer) is kept as it is. Empty when the
// file is not one this can follow.
class BigEndianFile {
 public:
  static std::string From(const std::string& little) {
    BigEndianFile file(little);
    return file.Convert() ? file.m_out : std::string();
  }

 private:
  explicit BigEndianFile(const std::string& in) : m_in(in) {}

  template <typename T>
  T Read() {
    T value{};
    if (m_at + sizeof(T) > m_in.size()) {
      m_ok = false;
      return value;
    }
    std::memcpy(&value, m_in.data() + m_at, sizeof(T));
    m_at += sizeof(T);
    return value;
  }
  template <typename T>
  static std::string Turned(T value) {
    std::string bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T));
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
  }
  template <typename T>
  void Turn() {
    m_out += Turned(Read<T>());
  }
  // Every element of `bytes` turned in place.
  static void TurnElements(std::string& bytes, size_t size) {
    for (size_t at = 0; at + size <= bytes.size(); at += size)
      std::reverse(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
  }

  bool Convert() {
    if (m_in.size() < 27 || m_in.compare(0, 23, std::string("Kaydara FBX Binary  \0\x1a\0", 23)) != 0) return false;
    m_out = m_in.substr(0, 22) + '\1';
    m_at = 23;
    const uint32_t version = Read<uint32_t>();
    m_out += Turned(version);
    m_wide = version >= 7500;
    if (!List()) return false;
    m_out += m_in.substr(m_at);  // the footer
    return m_ok;
  }

  // A list of records up to its record of zeros.
  bool List() {
    for (;;) {
      const size_t start = m_at;
      const uint64_t end = m_wide ? Read<uint64_t>() : Read<uint32_t>();
      const uint64_t count = m_wide ? Read<uint64_t>() : Read<uint32_t>();
      const uint64_t bytes = m_wide ? Read<uint64_t>() : Read<uint32_t>();
      const uint8_t nameLength = Read<uint8_t>();
      if (!m_ok || end > m_in.size()) return false;
      const size_t head = m_out.size();
      m_out.append(m_in, start, HeadBytes(m_wide));
      if (end == 0) return true;
      m_out.append(m_in, m_at, nameLength);
      m_at += nameLength;
      const size_t propertiesAt = m_out.size();
      const size_t propertiesEnd = m_at + bytes;
      for (uint64_t p = 0; p < count; ++p)
        if (!Property()) return false;
      if (m_at != propertiesEnd) return false;
      const uint64_t propertyBytes = m_out.size() - propertiesAt;
      if (m_at < end && !List()) return false;
      if (m_at != end) return false;
      const uint64_t newEnd = m_out.size();
      std::string turned = m_wide ? Turned(newEnd) + Turned(count) + Turned(propertyBytes)
                                  : Turned(static_cast<uint32_t>(newEnd)) + Turned(static_cast<uint32_t>(count)) +
                                        Turned(static_cast<uint32_t>(propertyBytes));
      m_out.replace(head, turned.size(), turned);
    }
  }

  bool Property() {
    const char type = Read<char>();
    m_out += type;
    switch (type) {
      case 'C': Turn<uint8_t>(); break;
      case 'Y': Turn<uint16_t>(); break;
      case 'I':
      case 'F': Turn<uint32_t>(); break;
      case 'L':
      case 'D': Turn<uint64_t>(); break;
      case 'S':
      case 'R': {
        const uint32_t length = Read<uint32_t>();
        m_out += Turned(length);
        m_out.append(m_in, m_at, length);
        m_at += length;
        break;
      }
      case 'f':
      case 'i': return Array(4);
      case 'd':
      case 'l': return Array(8);
      case 'b':
      case 'c': return Array(1);
      default: return false;
    }
    return m_ok && m_at <= m_in.size();
  }

  bool Array(size_t size) {
    const uint32_t count = Read<uint32_t>(), encoding = Read<uint32_t>(), stored = Read<uint32_t>();
    if (!m_ok || m_at + stored > m_in.size()) return false;
    std::string bytes = m_in.substr(m_at, stored);
    m_at += stored;
    if (encoding == 1) {
      std::string plain(static_cast<size_t>(count) * size, '\0');
      uLongf length = plain.size();
      if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                     bytes.size()) != Z_OK ||
          length != plain.size())
        return false;
      TurnElements(plain, size);
      uLongf packed = compressBound(plain.size());
      bytes.assign(packed, '\0');
      compress2(reinterpret_cast<Bytef*>(bytes.data()), &packed, reinterpret_cast<const Bytef*>(plain.data()),
                plain.size(), 9);
      bytes.resize(packed);
    } else {
      TurnElements(bytes, size);
    }
    m_out += Turned(count) + Turned(encoding) + Turned(static_cast<uint32_t>(bytes.size())) + bytes;
    return true;
  }

  const std::string& m_in;
  std::string m_out;
  size_t m_at = 0;
  bool m_wide = false;
  bool m_ok = true;
};

}  // namespace fbx_binary
