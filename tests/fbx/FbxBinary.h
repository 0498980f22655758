#pragma once
// Binary FBX files (the 32-bit record form, before 7.5) written by a test record by record.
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

inline void Encode(const Record& r, std::string& out) {
  const size_t start = out.size();
  out.append(12, '\0');
  out += static_cast<char>(r.name.size());
  out += r.name;
  out += r.properties;
  for (const Record& c : r.children) Encode(c, out);
  if (!r.children.empty()) out.append(13, '\0');
  Put32(out, start, static_cast<uint32_t>(out.size()));
  Put32(out, start + 4, r.count);
  Put32(out, start + 8, static_cast<uint32_t>(r.properties.size()));
}

// "Cube", "Model" -> the binary form's "Cube\0\1Model".
inline std::string Name(const std::string& name, const std::string& kind) {
  return name + std::string("\0\1", 2) + kind;
}

// A whole file of `version` (below 7500) holding the top-level records.
inline std::string File(uint32_t version, std::initializer_list<const Record*> top) {
  std::string out("Kaydara FBX Binary  \0\x1a\0", 23);
  out.append(reinterpret_cast<const char*>(&version), 4);
  for (const Record* r : top) Encode(*r, out);
  out.append(13, '\0');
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

}  // namespace fbx_binary
