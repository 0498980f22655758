#pragma once
// Reading a Metasequoia MQO text file into a scene: its materials are appended to the
// material list and each object becomes a new model at the end of the model list. Nothing
// already in the scene is changed. An import is all or nothing: a file that fails anywhere
// adds nothing.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "exchange/LineTokenizer.h"
#include "exchange/MqoFastLine.h"
#include "scene/Scene.h"

class StepLog;
class MqoLineReader;

// Result codes of LoaderMQO::Load.
enum MqoResult {
  MQO_OK = 0,
  MQO_ERR_SYNTAX = -1,   // a malformed chunk header, face line or data block
  MQO_ERR_EOF = -2,      // the file ends inside a chunk, or after one without its "Eof" line
  MQO_ERR_NOT_MQO = -3,  // the first line is not the MQO signature
  MQO_ERR_VERSION = -4,  // the second line is not a text format line of version 1 or later
};

// One import: reads the file line by line and appends what it reads to the scene it is given
// as it goes (the import gives it a scene of its own, see ImportMqoStream).
class LoaderMQO {
 public:
  LoaderMQO(CCentigrade* scene, std::FILE* file);
  virtual ~LoaderMQO();
  LoaderMQO(const LoaderMQO&) = delete;
  LoaderMQO& operator=(const LoaderMQO&) = delete;

  // 0, or the code of the first failure.
  int Load();

  CCentigrade* m_scene;
  std::FILE* m_file;
  std::unique_ptr<AsciiFileString> m_tokenizer;
  int m_materialBase = 0;  // materials in the scene before the import (removed ones included)

 private:
  int ReadLine();
  void ReadHeader();
  void ReadChunks();
  void ReadMaterialChunk();
  void ReadMaterialLine(CMaterial& material);
  void ReadObjectChunk(size_t model);
  void ReadVertexChunk(size_t model);
  void ReadFaceChunk(size_t model);
  template <typename Tokens>
  void ReadFaceLine(const Tokens& t, CModel& model);
  // The next line of a vertex or face chunk as it stands; the end of the file gives -2.
  std::string_view ReadBulkLine();
  // Cuts a line of a vertex or face chunk, in place when it can be: the shortcut's tokens, or
  // null with the line cut by the tokenizer.
  const MqoFastLine* CutBulkLine(std::string_view line);
  // Appends the face of a face line in its usual shape.
  void AddUsualFace(const MqoFaceLine& line, CModel& model);
  // How many more entries to make room for, from a chunk header's count, bounded by the
  // bytes left so that a false count cannot claim memory the file could never fill.
  size_t RoomFor(int headerCount, size_t bytesPerLine, size_t bytesPerEntry) const;
  // Takes `records` records of `bytesEach` bytes off the budget; std::bad_alloc, as when memory
  // runs out, when the budget cannot pay for them.
  void Charge(uint64_t records, size_t bytesEach);
  // Skips the chunk a line opens, or the data block it announces; true when it was a chunk.
  bool SkipChunk(int count);
  void SkipBinaryBlock(int count);
  bool EndsWithDataBlock(int count) const;

  MqoLineReader* m_lines;  // m_tokenizer, as the line reader it is
  MqoFastLine m_fastLine;
  int64_t m_fileSize = -1;  // -1 when the stream cannot tell

  // The memory an import may spend on records that a short line can make many of (the
  // triangles of a polygon's fan, materials): 64 bytes a byte of the file, plus a base. A fan
  // triangle costs about 90 times the two bytes its corner takes in the file, the same for a
  // mesh of real pentagons and hexagons as for one polygon of millions of corners, so a smaller
  // bound would refuse ordinary models; this one still stops a short file claiming gigabytes.
  // Every other line makes one record at most, whose size the line's own length bounds.
  static constexpr uint64_t kBudgetPerFileByte = 64;
  static constexpr uint64_t kBudgetBase = uint64_t{64} << 20;
  uint64_t m_budget = UINT64_MAX;  // what is left of it; no bound for a stream of unknown size
};

// What an import came to: whether the file could be opened (and why not), the reader's result
// code, and whether memory ran out while reading it.
struct MqoImportResult {
  bool opened = false;
  int code = MQO_OK;
  bool outOfMemory = false;
  std::string error;  // why the file could not be opened
  bool Succeeded() const { return opened && code == MQO_OK && !outOfMemory; }
};

// Reads an open stream (to its size when the reading starts) into a scene of its own, and
// only when the whole file was read appends that to `scene` and wraps up: a default material
// when the scene has none, checked corner and material indices of the new faces, colours,
// unique names, and the last model made current when the import added one. Any other result
// leaves `scene` as it was. Returns the result code.
int ImportMqoStream(CCentigrade& scene, std::FILE* file);

// Opens `path` (UTF-8; only a regular file) and imports it.
MqoImportResult ImportMqoFile(CCentigrade& scene, const std::string& path);

// The message for a failed import (CP932): the file and what was wrong with it.
std::string MqoImportMessage(const std::string& path, const MqoImportResult& result);

// The open command's MQO branch, whole: notes the model and material counts, imports, makes
// names unique, rebuilds the normals of every model and, for an initialised document,
// records the type-2 step (the counts before the import and the bare file name) and marks the
// document modified. A failed import adds nothing, records no step and shows the message
// naming the file and what was wrong. The caller makes the file's folder the current
// directory first, so that relative texture names are found beside the file.
MqoImportResult OpenMqoFile(CCentigrade& scene, StepLog& log, const std::string& path, bool initialized);
