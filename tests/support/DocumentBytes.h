#pragma once
// Saving and loading scenes in memory, for tests.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Archive.h"
#include "scene/Document.h"

namespace fixtures {

// The bytes of `scene` as a document written at `version` (older versions leave out the
// fields their files lack: this is how old documents are made for tests).
inline std::vector<uint8_t> DocumentBytes(CCentigrade& scene, float version = 1.0f) {
  CArchive ar;
  ar.m_version = version;
  CKestrinDoc doc;
  doc.Serialize(ar, scene);
  return ar.Buffer();
}

inline bool LoadBytes(const std::vector<uint8_t>& bytes, CCentigrade& scene, CKestrinDoc* doc = nullptr,
                      std::string* error = nullptr) {
  CKestrinDoc local;
  return LoadDocumentBytes(bytes.data(), bytes.size(), scene, doc ? *doc : local, error);
}

}  // namespace fixtures
