#pragma once
// The MQO reader on any bytes, shared by the libFuzzer target (tests/fuzz/fuzz_mqo.cpp) and the
// ordinary test that replays its corpus (tests/mqo/test_mqo_fuzz_corpus.cpp), so every seed and
// every crash once found runs in CI through the very same code.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "exchange/LineTokenizer.h"
#include "exchange/MqoFastLine.h"
#include "exchange/MqoReader.h"
#include "exchange/MqoWriter.h"

namespace mqofuzz {

// What ReadAndCheck returns for an input the reader gave up on for want of memory: the program
// says so in its memory message (ImportMqoFile), a failure like the reader's own codes.
constexpr int kOutOfMemory = -100;

// Reads bytes as the program reads a file: through a stream that knows its size, which sets
// the reader's memory budget, with running out of memory (the budget's refusal included) a
// failure it reports, not an end.
inline int ImportBytes(CCentigrade& scene, const void* data, size_t size) {
  std::FILE* file = std::tmpfile();
  if (!file) return MQO_OK;
  if (size) std::fwrite(data, 1, size, file);
  std::rewind(file);
  int code;
  try {
    code = ImportMqoStream(scene, file);
  } catch (const std::bad_alloc&) {
    code = kOutOfMemory;
  }
  std::fclose(file);
  return code;
}

// The bulk-line shortcut must cut and convert each line as the tokenizer does.
inline bool CuttingAgrees(const uint8_t* data, size_t size) {
  StringSeparator slow;
  MqoFastLine fast;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(start, end - start);
    start = end;
    const int count = slow.Separate(line);
    if (!fast.Cut(line)) continue;
    if (fast.GetCount() != count) return false;
    for (int i = 0; i < count; ++i) {
      if (fast.GetToken(i) != slow.GetToken(i) || fast.GetTokenAsInt(i) != slow.GetTokenAsInt(i)) return false;
      const double a = fast.GetTokenAsDouble(i), b = slow.GetTokenAsDouble(i);
      if (!(a == b || (a != a && b != b))) return false;
    }
  }
  return true;
}

// Reads `data` and checks what the reader promises: a result code of its own; faces of 2 to 4
// corners with one UV each, naming existing vertices and materials; and what it read writes
// out as a file that reads back whole. Returns the reader's code (0 or one of its failures),
// kOutOfMemory, or 1 when a promise was broken. Texture messages go to whatever host is set.
inline int ReadAndCheck(const uint8_t* data, size_t size) {
  if (!CuttingAgrees(data, size)) return 1;
  CCentigrade scene;
  const int code = ImportBytes(scene, data, size);
  if (code != kOutOfMemory && (code > MQO_OK || code < MQO_ERR_VERSION)) return 1;
  // A failure leaves the scene as it was.
  if (code != MQO_OK) return scene.m_models.size() == 1 && scene.m_materials.size() == 1 ? code : 1;
  for (const CModel& model : scene.m_models) {
    for (const CFace& face : model.m_faces) {
      if (face.m_vertices.size() != face.m_uvs.size() || face.m_vertices.size() < 2 || face.m_vertices.size() > 4)
        return 1;
      for (int v : face.m_vertices)
        if (v < 0 || v >= static_cast<int>(model.m_vertices.size())) return 1;
      if (face.m_material < 0 || face.m_material >= static_cast<int>(scene.m_materials.size())) return 1;
    }
  }
  const std::string text = BuildMqoText(scene);
  CCentigrade back;
  return ImportBytes(back, text.data(), text.size()) == MQO_OK ? code : 1;
}

}  // namespace mqofuzz
