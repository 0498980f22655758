#pragma once
// Reading an Autodesk FBX file (ASCII or binary, versions 6 and 7) into a scene: its materials
// are appended to the material list and each mesh becomes a new model of triangles at the end
// of the model list. The file is read whole into plain records first, in a process of its own,
// and the scene is touched only when that succeeded, so a failed import adds nothing.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/Scene.h"

class StepLog;
namespace fbxtree {
class MemoryBudget;
}

// Result codes of an FBX import.
enum FbxResult {
  FBX_OK = 0,
  FBX_ERR_OPEN = -1,     // not a regular file that can be opened
  FBX_ERR_READ = -2,     // damaged or cut short
  FBX_ERR_NOT_FBX = -3,  // no FBX header
  FBX_ERR_VERSION = -4,  // a version the reader does not know
  FBX_ERR_MEMORY = -5,   // the file needs more memory than the reader may take
  FBX_ERR_READER = -6,   // the reading process stopped without a result, or took too long
  FBX_ERR_CANCELLED = -7,  // the user stopped the reading
};

// The reason for a result code, for the user (CP932).
std::string FbxResultText(int code);

// One import's reading stage: reads the file's node tree, triangulates its polygons and
// reduces it to plain records.
class CFbxLoader {
 public:
  struct MaterialRecord {
    CString m_name;                        // CP932
    float m_diffuse[3] = {0.8f, 0.8f, 0.8f};  // DiffuseColor x DiffuseFactor
    float m_emissive = 0;                  // red of EmissiveColor x EmissiveFactor
    float m_ambient = 0;                   // red of AmbientColor x AmbientFactor
    float m_specular = 0;                  // red of SpecularColor x SpecularFactor
    float m_shininess = 1;                 // ShininessExponent, 1 without it
    std::string m_diffuseTexture;          // as the file names it (UTF-8), empty without one
  };

  // One corner of a triangle. Normals are not imported (the caller rebuilds them).
  struct VertexKey {
    CVector m_position;
    CVector m_normal;
    CUV m_uv;  // as stored in the file; (0, 0) without UVs
  };

  struct MeshRecord {
    CString m_name;                      // the node's name, CP932
    std::vector<VertexKey> m_keys;       // distinct corners in order of first use
    std::vector<uint32_t> m_indices;     // three per triangle, into m_keys
    std::vector<int> m_triangleMaterials;  // one per triangle, into m_materials; -1 for none
  };

  CFbxLoader() = default;
  ~CFbxLoader() { Clear(); }
  CFbxLoader(const CFbxLoader&) = delete;
  CFbxLoader& operator=(const CFbxLoader&) = delete;

  // Reads `path` (UTF-8). FBX_OK, or the code of the failure with no records made. When
  // `cancel` becomes true, the reading process is ended at once and the result is
  // FBX_ERR_CANCELLED.
  int Load(const std::string& path, const std::atomic<bool>* cancel = nullptr);
  void Clear();

  std::vector<MeshRecord> m_meshes;
  std::vector<MaterialRecord> m_materials;
  std::map<CString, int> m_materialIndexByName;  // the first of two equal names keeps the entry
  std::string m_error;                           // the reader's reason for a failure
};

// The reader's side of an import (the kestrin-fbxread program beside the executable): reads
// `path` and writes its records to `fd`; returns the exit status (0 when they were written).
// What the file's arrays and records may take is held to `memoryBudget` bytes (the process's
// memory limit), so a file that needs more fails as out of memory before it is allocated.
int WriteFbxRecordsTo(const std::string& path, int fd, uint64_t memoryBudget = UINT64_MAX);

// Fills a mesh record triangle by triangle: corners equal in position and UV, bit for bit,
// become one key, numbered in order of first use.
class FbxMeshBuilder {
 public:
  // The records' growth and the key map are taken from `budget` when one is given, and the
  // records' size as written from `recordBytes`.
  explicit FbxMeshBuilder(CFbxLoader::MeshRecord& record, fbxtree::MemoryBudget* budget = nullptr,
                          fbxtree::MemoryBudget* recordBytes = nullptr);
  ~FbxMeshBuilder();
  FbxMeshBuilder(const FbxMeshBuilder&) = delete;
  FbxMeshBuilder& operator=(const FbxMeshBuilder&) = delete;
  // Room for `triangles` more triangles, taken from the budget whole before any is added, so
  // that a mesh too large for it fails before its triangles are made.
  void ReserveTriangles(uint64_t triangles);
  // Corners in the file's order; `material` indexes the loader's materials (-1 for none).
  void AddTriangle(const CFbxLoader::VertexKey (&corners)[3], int material);

 private:
  struct Known;
  CFbxLoader::MeshRecord& m_record;
  std::unique_ptr<Known> m_known;
  fbxtree::MemoryBudget* m_budget;
  fbxtree::MemoryBudget* m_recordBytes;
};

// A name as the file holds it (UTF-8) in the scene's code page: characters the code page cannot
// hold become '?', and a name that is not UTF-8 at all is kept as its raw bytes.
CString FbxNameToCp932(const std::string& utf8);

// Imports `path` (UTF-8) into `scene` and wraps up: a default material when the scene has none,
// unique names, the GL colours of the new materials, and the last new model made current.
// Returns the result code; a failure leaves the scene as it was.
int ImportFbxFile(CCentigrade& scene, const std::string& path);

// Adds the records of a loader that read a file successfully, with the wrap-up of
// ImportFbxFile. Returns FBX_OK.
int AddLoadedFbx(CCentigrade& scene, const CFbxLoader& loader);

// The message for a failed import of `path` (UTF-8): the file and the reason, in CP932.
std::string FbxFailureMessage(const std::string& path, int code);

// The open command's FBX branch, with a loader that has read the file already (successfully or
// not): notes the model and material counts, imports, makes names unique, rebuilds the normals
// of every model and, for an initialised document, records the type-2 step (the counts before
// the import and the bare file name) and marks the document modified. A failed import adds
// nothing, records no step and says why through the host.
int OpenLoadedFbx(CCentigrade& scene, StepLog& log, const std::string& path, bool initialized,
                  const CFbxLoader& loader, int code);
