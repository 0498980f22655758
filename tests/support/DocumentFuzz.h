#pragma once
// The document reader on any bytes, shared by the libFuzzer target (tests/fuzz/fuzz_document.cpp)
// and the ordinary test that replays its corpus (tests/core/test_document_corpus.cpp), so every
// seed and every crash once found runs in CI through the very same code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Archive.h"
#include "scene/Document.h"

namespace docfuzz {

// Loads `data` and checks what the reader promises: a failure says why and leaves the scene as
// it was; a loaded scene has faces of 2 to 4 corners that name existing vertices, indices in
// range, and saves as a document that loads again into the same bytes. Returns 1 for a load,
// 0 for a failure, -1 when a promise was broken.
inline int LoadAndCheck(const uint8_t* data, size_t size) {
  CCentigrade scene;
  scene.m_models[0].m_name = "before";
  CKestrinDoc doc;
  std::string error;
  if (!LoadDocumentBytes(data, size, scene, doc, &error))
    return !error.empty() && scene.m_models.size() == 1 && scene.m_models[0].m_name == "before" ? 0 : -1;
  for (const CModel& model : scene.m_models)
    for (const CFace& face : model.m_faces) {
      if (face.CornerCount() < 2 || face.CornerCount() > 4) return -1;
      for (int v : face.m_vertices)
        if (v < 0 || v >= static_cast<int>(model.m_vertices.size())) return -1;
    }
  const int models = static_cast<int>(scene.m_models.size()), materials = static_cast<int>(scene.m_materials.size());
  if (scene.m_currentModel < -1 || scene.m_currentModel >= models) return -1;
  if (materials > 0 && (scene.m_currentMaterial < 0 || scene.m_currentMaterial >= materials)) return -1;
  CArchive out;
  CKestrinDoc header;
  header.Serialize(out, scene);
  const std::vector<uint8_t> saved = out.Buffer();
  CCentigrade back;
  if (!LoadDocumentBytes(saved.data(), saved.size(), back, doc)) return -1;
  CArchive again;
  header.Serialize(again, back);
  return again.Buffer() == saved ? 1 : -1;
}

}  // namespace docfuzz
