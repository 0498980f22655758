#include "exchange/FbxImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <unordered_map>

#include "exchange/FbxLegacy.h"
#include "exchange/FbxNodeTree.h"
#include "exchange/ImportStep.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/Host.h"
#include "platform/PathHelpers.h"
#include "platform/PipedProcess.h"
#include "scene/StepLog.h"
#include "platform/ProgramFolder.h"

namespace {

bool IsValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > text.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// The bit patterns of a key's position and UV (its normal is always zero), for finding equal keys.
struct KeyBits {
  uint32_t v[5];
  bool operator==(const KeyBits& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};
struct KeyBitsHash {
  size_t operator()(const KeyBits& k) const {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t x : k.v) h = (h ^ x) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

}  // namespace

struct FbxMeshBuilder::Known {
  std::unordered_map<KeyBits, uint32_t, KeyBitsHash> map;
};

namespace {

// What one entry of the key map costs: its node and its share of the buckets.
constexpr uint64_t kKnownEntryBytes = 64;

// A key and a triangle as WriteRecords writes them: five floats; a material and three corners.
constexpr uint64_t kKeyRecordBytes = 5 * 4;
constexpr uint64_t kTriangleRecordBytes = 4 * 4;

// Room for `more` elements, the growth taken from the budget before it is allocated (doubling,
// as the list would grow by itself).
template <typename T>
void MakeRoom(std::vector<T>& list, size_t more, fbxtree::MemoryBudget* budget) {
  if (list.size() + more <= list.capacity()) return;
  const size_t grown = std::max(list.size() + more, 2 * list.capacity());
  if (budget) budget->Take(uint64_t{grown - list.capacity()} * sizeof(T));
  list.reserve(grown);
}

// What growing a list to `total` elements in all would allocate.
template <typename T>
uint64_t GrowthBytes(const std::vector<T>& list, uint64_t total) {
  if (total > list.max_size()) throw std::bad_alloc();
  return total > list.capacity() ? (total - list.capacity()) * sizeof(T) : 0;
}

}  // namespace

FbxMeshBuilder::FbxMeshBuilder(CFbxLoader::MeshRecord& record, fbxtree::MemoryBudget* budget,
                               fbxtree::MemoryBudget* recordBytes)
    : m_record(record), m_known(new Known), m_budget(budget), m_recordBytes(recordBytes) {}

FbxMeshBuilder::~FbxMeshBuilder() {
  // The map goes with the builder; the records stay, and so does what they took.
  if (m_budget) m_budget->Give(kKnownEntryBytes * m_known->map.size());
}

void FbxMeshBuilder::ReserveTriangles(uint64_t triangles) {
  const uint64_t total = m_record.m_triangleMaterials.size() + triangles;
  // Both lists are charged before either is allocated; the records are kept, and so is what
  // they take of the bytes written.
  const uint64_t bytes = GrowthBytes(m_record.m_indices, 3 * total) + GrowthBytes(m_record.m_triangleMaterials, total);
  if (m_recordBytes) m_recordBytes->Take(kTriangleRecordBytes * triangles);
  if (m_budget) m_budget->Take(bytes);
  m_record.m_indices.reserve(static_cast<size_t>(3 * total));
  m_record.m_triangleMaterials.reserve(static_cast<size_t>(total));
}

void FbxMeshBuilder::AddTriangle(const CFbxLoader::VertexKey (&corners)[3], int material) {
  // A model numbers its vertices as ints: a mesh of more distinct corners is more than the
  // program can hold, refused as out of memory rather than numbered past the range.
  if (m_record.m_keys.size() > size_t{INT_MAX} - 3) throw std::bad_alloc();
  MakeRoom(m_record.m_keys, 3, m_budget);
  MakeRoom(m_record.m_indices, 3, m_budget);
  MakeRoom(m_record.m_triangleMaterials, 1, m_budget);
  for (const CFbxLoader::VertexKey& key : corners) {
    const KeyBits bits{{Bits(key.m_position.m_x), Bits(key.m_position.m_y), Bits(key.m_position.m_z),
                        Bits(key.m_uv.m_u), Bits(key.m_uv.m_v)}};
    // Corners that share position and UV become one vertex, numbered in order of first use.
    auto [it, added] = m_known->map.try_emplace(bits, static_cast<uint32_t>(m_record.m_keys.size()));
    if (added) {
      m_record.m_keys.push_back(key);
      if (m_budget) m_budget->Take(kKnownEntryBytes);
      if (m_recordBytes) m_recordBytes->Take(kKeyRecordBytes);
    }
    m_record.m_indices.push_back(it->second);
  }
  m_record.m_triangleMaterials.push_back(material);
}

CString FbxNameToCp932(const std::string& utf8) {
  // A name that is not UTF-8 was written in the code page already: it comes in as it is.
  return IsValidUtf8(utf8) ? kestrin::Utf8ToCp932Lossy(utf8) : utf8;
}

void CFbxLoader::Clear() {
  m_meshes.clear();
  m_materials.clear();
  m_materialIndexByName.clear();
}

namespace {

// Reads the file into records in this process, with our own reader of the file's node tree.
int ReadRecords(const std::string& path, std::vector<CFbxLoader::MeshRecord>& meshes,
                std::vector<CFbxLoader::MaterialRecord>& materials, std::string& error, uint64_t memoryBudget) {
  try {
    // Read into memory of its own: a file cut or rewritten meanwhile fails the read instead
    // of ending the reader, and what was read is one whole file.
    kestrin::FileBytes file;
    if (!file.Read(path, &error)) return file.Opened() ? FBX_ERR_READ : FBX_ERR_OPEN;
    const std::string_view data(reinterpret_cast<const char*>(file.data()), file.size());
    return ReadFbxTree(data, meshes, materials, error, memoryBudget);
  } catch (const std::bad_alloc&) {
    meshes.clear();
    materials.clear();
    error = "out of memory";
    return FBX_ERR_MEMORY;
  } catch (const std::exception& e) {
    meshes.clear();
    materials.clear();
    error = e.what();
    return FBX_ERR_READ;
  }
}

// ---- the records as bytes, to cross from the reading process ----

class RecordWriter {
 public:
  void U32(uint32_t v) { Raw(&v, sizeof v); }
  void F32(float v) { Raw(&v, sizeof v); }
  void Text(const std::string& t) {
    U32(static_cast<uint32_t>(t.size()));
    Raw(t.data(), t.size());
  }
  void Raw(const void* p, size_t n) { m_bytes.append(static_cast<const char*>(p), n); }
  std::string m_bytes;
};

class RecordReader {
 public:
  explicit RecordReader(const std::string& bytes) : m_bytes(bytes) {}
  bool U32(uint32_t& v) { return Raw(&v, sizeof v); }
  bool F32(float& v) { return Raw(&v, sizeof v); }
  bool Text(std::string& t) {
    uint32_t n;
    if (!U32(n) || n > Left()) return false;
    t.assign(m_bytes, m_at, n);
    m_at += n;
    return true;
  }
  // A count of items of at least `itemSize` bytes each, checked against the bytes left.
  bool Count(uint32_t& n, size_t itemSize) { return U32(n) && n <= Left() / itemSize; }
  bool Raw(void* p, size_t n) {
    if (n > Left()) return false;
    std::memcpy(p, m_bytes.data() + m_at, n);
    m_at += n;
    return true;
  }
  size_t Left() const { return m_bytes.size() - m_at; }

 private:
  const std::string& m_bytes;
  size_t m_at = 0;
};

constexpr uint32_t kRecordsTag = 0x46425852;  // "RXBF"

// How long the reading process may take; far beyond what the largest files need.
constexpr std::chrono::minutes kReaderTimeLimit{5};

std::string WriteRecords(int code, const std::string& error, const std::vector<CFbxLoader::MeshRecord>& meshes,
                         const std::vector<CFbxLoader::MaterialRecord>& materials) {
  RecordWriter w;
  w.U32(kRecordsTag);
  w.U32(static_cast<uint32_t>(code));
  w.Text(error);
  w.U32(static_cast<uint32_t>(materials.size()));
  for (const CFbxLoader::MaterialRecord& m : materials) {
    w.Text(m.m_name);
    for (float f : {m.m_diffuse[0], m.m_diffuse[1], m.m_diffuse[2], m.m_emissive, m.m_ambient, m.m_specular,
                    m.m_shininess})
      w.F32(f);
    w.Text(m.m_diffuseTexture);
  }
  w.U32(static_cast<uint32_t>(meshes.size()));
  for (const CFbxLoader::MeshRecord& m : meshes) {
    w.Text(m.m_name);
    w.U32(static_cast<uint32_t>(m.m_keys.size()));
    for (const CFbxLoader::VertexKey& k : m.m_keys)
      for (float f : {k.m_position.m_x, k.m_position.m_y, k.m_position.m_z, k.m_uv.m_u, k.m_uv.m_v}) w.F32(f);
    w.U32(static_cast<uint32_t>(m.m_triangleMaterials.size()));
    for (size_t t = 0; t < m.m_triangleMaterials.size(); ++t) {
      w.U32(static_cast<uint32_t>(m.m_triangleMaterials[t]));
      for (int c = 0; c < 3; ++c) w.U32(m.m_indices[3 * t + c]);
    }
  }
  return std::move(w.m_bytes);
}

// False when the bytes are not whole records (the reading process stopped part way).
bool ReadRecordBytes(const std::string& bytes, int& code, std::string& error,
                     std::vector<CFbxLoader::MeshRecord>& meshes, std::vector<CFbxLoader::MaterialRecord>& materials) {
  RecordReader r(bytes);
  uint32_t tag, value, count;
  if (!r.U32(tag) || tag != kRecordsTag || !r.U32(value) || !r.Text(error)) return false;
  code = static_cast<int>(value);
  if (!r.Count(count, 4 + 7 * 4 + 4)) return false;
  materials.resize(count);
  for (CFbxLoader::MaterialRecord& m : materials) {
    if (!r.Text(m.m_name)) return false;
    for (float* f : {&m.m_diffuse[0], &m.m_diffuse[1], &m.m_diffuse[2], &m.m_emissive, &m.m_ambient, &m.m_specular,
                     &m.m_shininess})
      if (!r.F32(*f)) return false;
    if (!r.Text(m.m_diffuseTexture)) return false;
  }
  if (!r.Count(count, 4 + 4 + 4)) return false;
  meshes.resize(count);
  for (CFbxLoader::MeshRecord& m : meshes) {
    if (!r.Text(m.m_name) || !r.Count(count, 5 * 4)) return false;
    m.m_keys.resize(count);
    for (CFbxLoader::VertexKey& k : m.m_keys)
      for (float* f : {&k.m_position.m_x, &k.m_position.m_y, &k.m_position.m_z, &k.m_uv.m_u, &k.m_uv.m_v})
        if (!r.F32(*f)) return false;
    if (!r.Count(count, 4 * 4)) return false;
    m.m_triangleMaterials.resize(count);
    m.m_indices.resize(3 * static_cast<size_t>(count));
    for (size_t t = 0; t < count; ++t) {
      if (!r.U32(value)) return false;
      m.m_triangleMaterials[t] = static_cast<int>(value);
      for (int c = 0; c < 3; ++c)
        if (!r.U32(m.m_indices[3 * t + c]) || m.m_indices[3 * t + c] >= m.m_keys.size()) return false;
    }
  }
  return r.Left() == 0;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int WriteFbxRecordsTo(const std::string& path, int fd, uint64_t memoryBudget) {
  std::vector<CFbxLoader::MeshRecord> meshes;
  std::vector<CFbxLoader::MaterialRecord> materials;
  std::string error;
  const int result = ReadRecords(path, meshes, materials, error, memoryBudget);
  return WriteAll(fd, WriteRecords(result, error, meshes, materials)) ? 0 : 1;
}

namespace {

// The reading process may take address space for the file's tree and records; beyond this it
// fails as out of memory instead of taking the machine's memory. KESTRIN_FBX_READER_MEMORY
// (bytes) sets another limit.
uint64_t ReaderMemoryLimit(uint64_t fileSize) {
  if (const char* setting = std::getenv("KESTRIN_FBX_READER_MEMORY"); setting && *setting)
    return std::strtoull(setting, nullptr, 10);
  return (uint64_t{2} << 30) + 16 * fileSize;
}

// Only a file: a device or a pipe could block the reader or feed it without end. Opened
// without waiting, so a pipe never blocks the opening itself.
bool RegularFileSize(const std::string& path, uint64_t& size) {
  struct stat info;
  const int probe = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const bool regular = probe >= 0 && ::fstat(probe, &info) == 0 && S_ISREG(info.st_mode);
  if (probe >= 0) ::close(probe);
  if (regular) size = static_cast<uint64_t>(info.st_size);
  return regular;
}

// The file is read in a process of its own, which hands back the records: damaged data can
// never end the program, and the process runs under a memory limit. It is started as the
// program kestrin-fbxread beside the executable; without it, a copy of this process reads,
// and without any process, this one.
int ReadInReaderProcess(const std::string& path, uint64_t fileSize, const std::atomic<bool>* cancel,
                        std::vector<CFbxLoader::MeshRecord>& meshes,
                        std::vector<CFbxLoader::MaterialRecord>& materials, std::string& error) {
  const uint64_t limit = ReaderMemoryLimit(fileSize);
  const uint64_t budget = limit ? limit : UINT64_MAX;  // 0: no limit
  const kestrin::PipedChild child = kestrin::StartPipedChild(
      {kestrin::PluginDirectory() + "kestrin-fbxread", path, std::to_string(limit)}, [&](int output) {
        kestrin::LimitAddressSpace(limit);
        return WriteFbxRecordsTo(path, output, budget);
      });
  if (child.pid < 0) return ReadRecords(path, meshes, materials, error, budget);

  // A reader that has not finished in time is caught in a loop on damaged data; output past
  // what the reader holds its records to is no records.
  const kestrin::ChildOutput out =
      kestrin::FinishPipedChild(child, FbxRecordBytesLimit(fileSize), kReaderTimeLimit, cancel);
  if (out.ending == kestrin::ChildEnding::Cancelled) {
    error = "the reading was cancelled";
    return FBX_ERR_CANCELLED;
  }
  int code = FBX_ERR_READER;
  if (out.ending != kestrin::ChildEnding::Done || !out.exitedWithZero ||
      !ReadRecordBytes(out.bytes, code, error, meshes, materials)) {
    meshes.clear();
    materials.clear();
    error = out.ending == kestrin::ChildEnding::Late ? "the FBX reader did not finish"
                                                      : "the FBX reader stopped on damaged data";
    return FBX_ERR_READER;
  }
  return code;
}

}  // namespace

int CFbxLoader::Load(const std::string& path, const std::atomic<bool>* cancel) {
  Clear();
  m_error.clear();
  uint64_t fileSize = 0;
  if (!RegularFileSize(path, fileSize)) {
    m_error = "cannot open " + path;
    return FBX_ERR_OPEN;
  }
  std::vector<MeshRecord> meshes;
  std::vector<MaterialRecord> materials;
  int code = ReadInReaderProcess(path, fileSize, cancel, meshes, materials, m_error);
  if (code != FBX_OK) {
    // A code the reading process cannot have meant is a reader failure.
    if (code < FBX_ERR_CANCELLED || code > FBX_OK) code = FBX_ERR_READER;
    return code;
  }

  m_materials = std::move(materials);
  m_meshes = std::move(meshes);
  for (size_t i = 0; i < m_materials.size(); ++i)
    m_materialIndexByName.try_emplace(m_materials[i].m_name, static_cast<int>(i));
  return FBX_OK;
}

namespace {

// Turns the records into scene objects: materials first, then the models.
void AddFbxRecords(CCentigrade& scene, const CFbxLoader& loader, bool withMaterials) {
  std::vector<CMaterial>& m_materials = scene.m_materials;
  std::vector<CModel>& m_models = scene.m_models;
  const int base = static_cast<int>(m_materials.size());
  if (withMaterials) {
    // Materials naming one texture file share one decoded picture and one message.
    const TextureLoadScope textureLoads;
    for (const CFbxLoader::MaterialRecord& record : loader.m_materials) {
      CMaterial& material = m_materials.emplace_back();
      material.m_name = record.m_name;
      material.m_red = record.m_diffuse[0];
      material.m_green = record.m_diffuse[1];
      material.m_blue = record.m_diffuse[2];
      material.m_opacity = 1.0f;
      material.m_diffuse = 1.0f;
      material.m_emission = record.m_emissive;
      material.m_ambient = record.m_ambient;
      material.m_specular = record.m_specular;
      material.m_power = record.m_shininess;
      std::string file;
      // A path that ends in a folder separator names no file: the material gets no texture.
      if (!record.m_diffuseTexture.empty() && ExtractFileName(file, record.m_diffuseTexture, PathText::Utf8)) {
        material.m_textureName = FbxNameToCp932(file);
        material.LoadTexture();
      }
      material.UpdateGLColors();
    }
  }
  // A triangle without a material of the file takes the file's first material, or the scene's
  // first when the file brought none.
  const int added = static_cast<int>(m_materials.size()) - base;
  const int fallback = added > 0 ? base : 0;
  if (m_materials.empty()) {
    m_materials.emplace_back();
    m_materials.back().UpdateGLColors();
  }

  for (const CFbxLoader::MeshRecord& record : loader.m_meshes) {
    CModel& model = m_models.emplace_back();
    model.m_name = record.m_name;
    model.m_smoothingAngle = 89.5f;
    model.m_vertices.reserve(record.m_keys.size());
    for (const CFbxLoader::VertexKey& key : record.m_keys) model.m_vertices.push_back(key.m_position);
    const size_t triangles = record.m_indices.size() / 3;
    model.m_faces.reserve(triangles);
    for (size_t t = 0; t < triangles; ++t) {
      const int r = record.m_triangleMaterials[t];
      CFace face(r >= 0 && r < added ? base + r : fallback);
      // The other side is the visible one here: the corners run the other way round.
      for (int c = 2; c >= 0; --c) {
        const uint32_t k = record.m_indices[3 * t + c];
        face.AddVertex(static_cast<int>(k));
        face.m_uvs.push_back(CUV(record.m_keys[k].m_uv.m_u, 1.0f - record.m_keys[k].m_uv.m_v));
      }
      model.m_faces.push_back(std::move(face));
    }
    // Normals are rebuilt once for the whole scene by the open command.
  }
}

}  // namespace

int AddLoadedFbx(CCentigrade& scene, const CFbxLoader& loader) {
  const size_t modelsBefore = scene.m_models.size();
  AddFbxRecords(scene, loader, true);
  scene.MakeModelNamesUnique();
  scene.MakeMaterialNamesUnique();
  // A file without meshes leaves the current model where it was.
  if (scene.m_models.size() > modelsBefore) scene.m_currentModel = static_cast<int>(scene.m_models.size()) - 1;
  return FBX_OK;
}

int ImportFbxFile(CCentigrade& scene, const std::string& path) {
  CFbxLoader loader;
  const int code = loader.Load(path);
  if (code != FBX_OK) return code;
  return AddLoadedFbx(scene, loader);
}

std::string FbxResultText(int code) {
  switch (code) {
    case FBX_OK: return std::string();
    case FBX_ERR_OPEN: return kestrin::Cp932("ファイルを開けませんでした。");
    case FBX_ERR_NOT_FBX: return kestrin::Cp932("FBXファイルではありません。");
    case FBX_ERR_VERSION: return kestrin::Cp932("このバージョンのFBXファイルは読み込めません。");
    case FBX_ERR_MEMORY: return kestrin::Cp932("ファイルを読み込むためのメモリが足りません。");
    case FBX_ERR_CANCELLED: return kestrin::Cp932("読み込みを中止しました。");
    case FBX_ERR_READER: return kestrin::Cp932("ファイルの読み込みが途中で止まりました。ファイルが壊れている可能性があります。");
    default: return kestrin::Cp932("ファイルが壊れているか、途中で切れています。");
  }
}

std::string FbxFailureMessage(const std::string& path, int code) {
  return kestrin::Cp932("FBXファイルを読み込めませんでした。") + "\n" + kestrin::PathForMessage(path) + "\n" +
         FbxResultText(code);
}

int OpenLoadedFbx(CCentigrade& scene, StepLog& log, const std::string& path, bool initialized,
                  const CFbxLoader& loader, int code) {
  if (code != FBX_OK) {
    // Nothing was read: nothing is added and no step is recorded. A cancel needs no message.
    if (code != FBX_ERR_CANCELLED) kestrin::CurrentHost().ShowMessage(FbxFailureMessage(path, code));
    return code;
  }
  // Only running out of memory can stop the records from coming in; that is said there.
  const bool added = OpenImportedFileIfRead(scene, log, path, initialized, [&] {
    AddLoadedFbx(scene, loader);
    return true;
  });
  return added ? FBX_OK : FBX_ERR_MEMORY;
}
