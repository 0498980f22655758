#pragma once
// The document file: a version, the keep-all-steps flag and the scene record.
#include <string>

#include "scene/Scene.h"

// The document version: 1.0 for a new document and at the start of every save or load,
// replaced by the file's value after a successful load.
extern float g_fileVersion;

// The document's own state (its commands live with the application shell).
class CKestrinDoc {
 public:
  bool m_isInitialized = false;  // the first new or opened document has completed
  bool m_keepAllSteps = true;    // the flag byte of the loaded document

  // Writes or reads the header, then the scene record of `scene`.
  void Serialize(CArchive& ar, CCentigrade& scene);
};

// Saves `scene` as a document, atomically. False with a reason when it cannot be written.
bool SaveDocumentFile(const std::string& path, CCentigrade& scene, std::string* error = nullptr);

// Reads a whole document into a scratch scene, checks it, and only then moves the stored
// fields into `scene` (the fields the file does not hold keep their values). On failure
// `scene`, `doc` and `g_fileVersion` are untouched and `error` says why.
bool LoadDocumentFile(const std::string& path, CCentigrade& scene, CKestrinDoc& doc, std::string* error = nullptr);
// The same over bytes already in memory.
bool LoadDocumentBytes(const uint8_t* data, size_t size, CCentigrade& scene, CKestrinDoc& doc,
                       std::string* error = nullptr);
