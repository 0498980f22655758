#include "scene/Document.h"

#include <algorithm>
#include <cstring>

#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/LargeBlocks.h"

float g_fileVersion = 1.0f;

namespace {
// Smallest byte size of each record, so counts can be checked against the bytes left.
constexpr size_t kVectorBytes = 15;
constexpr size_t kUvBytes = 8;
constexpr size_t kClickBytes = 23;
constexpr size_t kModelBytes = 26;
constexpr size_t kFaceBytes = 38;
constexpr size_t kMaterialBytes = 41;
constexpr size_t kStepBytes = 29;        // the part every version has
constexpr size_t kStepBytesFrom08 = 17;  // the panel, second text and undo lists of 0.8 on
constexpr size_t kListBytes = 4;

// Whether `count` face records follow the read position in full, looked over without
// reading them: a face takes four times its smallest record in memory, so room for a model's
// faces is made only when the document really holds them. The bytes the records take, or 0
// when they do not all follow.
size_t FaceRecordsFollow(const CArchive& ar, size_t count) {
  // The normal, removed flag, material and the two flags; then four lists: corners (4 bytes
  // each), two lists of edge bits (1 byte each) and UVs (8 bytes each).
  constexpr size_t kFixed = kVectorBytes + 1 + 4 + 1 + 1;
  constexpr size_t kItemBytes[] = {4, 1, 1, kUvBytes};
  size_t at = 0;
  for (size_t face = 0; face < count; ++face) {
    at += kFixed;
    for (size_t itemBytes : kItemBytes) {
      int32_t items = 0;
      if (!ar.Peek(at, &items, 4) || items < 0) return 0;
      at += 4 + static_cast<size_t>(items) * itemBytes;
      if (at > ar.Remaining()) return 0;
    }
  }
  return at;
}

template <typename T, typename F>
void IoList2(CArchive& ar, std::vector<std::vector<T>>& lists, size_t minBytes, F io) {
  IoList(ar, lists, kListBytes, [&](std::vector<T>& inner) { IoList(ar, inner, minBytes, io); });
}

// A code (a step type or tool mode, a panel) is stored as its number, kept as it stands.
template <typename Code>
void IoCode(CArchive& ar, Code& code) {
  int32_t number = static_cast<int32_t>(code);
  ar.Io(number);
  if (ar.IsLoading()) code = static_cast<Code>(number);
}
}  // namespace

// ---- records ----

void CVector::Serialize(CArchive& ar) {
  ar.Io(m_isRemoved);
  ar.Io(m_x);
  ar.Io(m_y);
  ar.Io(m_z);
  ar.Io(m_isSelected);
  ar.Io(m_isMarked);
}

void CUV::Serialize(CArchive& ar) {
  ar.Io(m_u);
  ar.Io(m_v);
}

namespace {

bool ByteFlag(uint8_t b) { return b != 0; }

float FloatAt(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

// A vector record from its 15 bytes.
void DecodeVector(const uint8_t* p, CVector& v) {
  v.m_isRemoved = ByteFlag(p[0]);
  v.m_x = FloatAt(p + 1);
  v.m_y = FloatAt(p + 5);
  v.m_z = FloatAt(p + 9);
  v.m_isSelected = ByteFlag(p[13]);
  v.m_isMarked = ByteFlag(p[14]);
}

}  // namespace

void CFace::Serialize(CArchive& ar) {
  if (ar.IsLoading()) {
    // The fixed fields in one piece, then the lists straight into the face's own.
    const uint8_t* p = ar.Take(kVectorBytes + 7);
    DecodeVector(p, m_normal);
    p += kVectorBytes;
    m_isRemoved = ByteFlag(p[0]);
    std::memcpy(&m_material, p + 1, 4);
    m_isSelected = ByteFlag(p[5]);
    m_isMarked = ByteFlag(p[6]);
    IoIntList(ar, m_vertices);
    IoBitList(ar, m_edgeSelected);
    IoBitList(ar, m_edgeMarked);
    const int32_t uvs = ar.IoCount(0, kUvBytes);
    m_uvs.resize(static_cast<size_t>(uvs));
    ar.Spend(HeapBytes(m_uvs));
    static_assert(sizeof(CUV) == kUvBytes, "a UV is its two floats, as stored");
    if (uvs > 0) ar.Read(m_uvs.data(), static_cast<size_t>(uvs) * kUvBytes);
    return;
  }
  m_normal.Serialize(ar);
  ar.Io(m_isRemoved);
  ar.Io(m_material);
  ar.Io(m_isSelected);
  ar.Io(m_isMarked);
  IoIntList(ar, m_vertices);
  IoBitList(ar, m_edgeSelected);
  IoBitList(ar, m_edgeMarked);
  IoList(ar, m_uvs, kUvBytes, [&](CUV& uv) { uv.Serialize(ar); });
}

void CModel::Serialize(CArchive& ar) {
  ar.Io(m_isRemoved);
  ar.Io(m_name);
  int32_t vertexCount = ar.IoCount(static_cast<int32_t>(m_vertices.size()), 0);
  int32_t faceCount = ar.IoCount(static_cast<int32_t>(m_faces.size()), 0);
  if (ar.IsLoading()) {
    // Four more fields follow the counts before the elements themselves.
    if (static_cast<uint64_t>(vertexCount) * kVectorBytes + static_cast<uint64_t>(faceCount) * kFaceBytes + 16 >
        ar.Remaining())
      throw ArchiveError("a count larger than the document");
    m_vertices.clear();
    m_faces.clear();
  }
  ar.Io(m_smoothingAngle);
  ar.Io(m_mirrorAxis);
  ar.Io(m_state);
  ar.Io(m_subdivisionLevel);
  if (ar.IsLoading()) {
    // The vertex records are all there (checked above): decoded where they lie.
    const uint8_t* p = ar.Take(static_cast<size_t>(vertexCount) * kVectorBytes);
    ar.Spend(static_cast<uint64_t>(vertexCount) * sizeof(CVector));
    kestrin::ReserveLarge(m_vertices, static_cast<size_t>(vertexCount));
    for (int32_t i = 0; i < vertexCount; ++i, p += kVectorBytes) {
      CVector v;
      DecodeVector(p, v);
      m_vertices.push_back(v);
    }
    ar.ReleaseRead();
    // Room for the faces is made only when the document really holds them all.
    if (faceCount > 0 && FaceRecordsFollow(ar, static_cast<size_t>(faceCount)) == 0)
      throw ArchiveError("the document ends early");
    ReadElements(ar, m_faces, static_cast<size_t>(faceCount), kFaceBytes, [&](CFace& f) {
      f.Serialize(ar);
      ar.ReleaseRead();
    });
    return;
  }
  for (CVector& v : m_vertices) v.Serialize(ar);
  for (CFace& f : m_faces) f.Serialize(ar);
}

void CMaterial::Serialize(CArchive& ar) {
  ar.Io(m_isRemoved);
  ar.Io(m_name);
  for (float* f : {&m_red, &m_green, &m_blue, &m_opacity, &m_diffuse, &m_ambient, &m_emission, &m_specular,
                   &m_power})
    ar.Io(*f);
  ar.Io(m_textureName);
  ar.Io(m_alphaPlaneName);
  ar.Io(m_bumpName);
}

void CAnimation::Serialize(CArchive& ar) {
  m_translate.Serialize(ar);
  m_rotate.Serialize(ar);
  m_scale.Serialize(ar);
}

void COperation::Serialize(CArchive& ar) {
  IoCode(ar, m_type);
  ar.Io(m_param1);
  ar.Io(m_param2);
  ar.Io(m_param3);
  ar.Io(m_text);
  auto ioInt = [&](int& v) { ar.Io(v); };
  IoList2(ar, m_selectedVertices, 4, ioInt);
  IoList2(ar, m_selectedFaces, 4, ioInt);
  IoList2(ar, m_selectedEdges, 8, [&](EdgeRef& e) {
    ar.Io(e.m_face);
    ar.Io(e.m_edge);
  });
  if (ar.m_version < 0.8f) {
    if (ar.IsLoading()) m_panel = kPanelNone;
    return;
  }
  IoCode(ar, m_panel);
  ar.Io(m_text2);
  IoList2(ar, m_undoIndices, 4, ioInt);
  IoList2(ar, m_undoPositions, 16, [&](VertexPosition& p) {
    ar.Io(p.m_vertex);
    ar.Io(p.m_x);
    ar.Io(p.m_y);
    ar.Io(p.m_z);
  });
  IoList(ar, m_undoIndexLists, kListBytes,
         [&](std::vector<std::vector<int>>& lists) { IoList2(ar, lists, 4, ioInt); });
}

void CCentigrade::Serialize(CArchive& ar) {
  const size_t stepBytes = ar.m_version >= 0.8f ? kStepBytes + kStepBytesFrom08 : kStepBytes;
  int32_t models = ar.IoCount(static_cast<int32_t>(m_models.size()), kModelBytes);
  int32_t materials = ar.IoCount(static_cast<int32_t>(m_materials.size()), kMaterialBytes);
  int32_t steps = ar.IoCount(static_cast<int32_t>(m_steps.size()), stepBytes);
  if (ar.IsLoading()) {
    if (static_cast<uint64_t>(models) * kModelBytes + static_cast<uint64_t>(materials) * kMaterialBytes +
            static_cast<uint64_t>(steps) * stepBytes >
        ar.Remaining())
      throw ArchiveError("a count larger than the document");
    // The three lists are emptied now and filled at the end of the record, one element as
    // each is read.
    m_models.clear();
    m_materials.clear();
    m_steps.clear();
  }
  ar.Io(m_smoothShading);
  ar.Io(m_zoom);
  ar.Io(m_currentStep);
  ar.Io(m_pickedIndex);
  ar.Io(m_currentMaterial);
  ar.Io(m_currentModel);
  IoCode(ar, m_toolMode);
  ar.Io(m_reserved3);
  ar.Io(m_hasHiddenFaces);
  ar.Io(m_viewAngle);
  IoList(ar, m_clicks, kClickBytes, [&](FaceToolClick& c) {
    ar.Io(c.m_vertex);  // the vertex comes first in the file
    ar.Io(c.m_model);
    c.m_position.Serialize(ar);
  });
  ar.Io(m_verticesPerFace);
  ar.Io(m_selectionFixed);
  if (ar.m_version >= 0.93f)
    ar.Io(m_reserved1);
  else if (ar.IsLoading())
    m_reserved1 = 0;
  m_position.Serialize(ar);
  m_preview.Serialize(ar);
  if (ar.m_version >= 0.8f) m_polygon.Serialize(ar);
  m_scale.Serialize(ar);
  m_divisions.Serialize(ar);
  m_rotation.Serialize(ar);
  m_camera.Serialize(ar);
  m_clipboard.Serialize(ar);
  m_pointerPlane.Serialize(ar);
  if (ar.IsLoading()) {
    ReadElements(ar, m_models, static_cast<size_t>(models), kModelBytes, [&](CModel& m) { m.Serialize(ar); });
    ReadElements(ar, m_materials, static_cast<size_t>(materials), kMaterialBytes,
                 [&](CMaterial& m) { m.Serialize(ar); });
    ReadElements(ar, m_steps, static_cast<size_t>(steps), stepBytes, [&](COperation& s) { s.Serialize(ar); });
    return;
  }
  for (CModel& m : m_models) m.Serialize(ar);
  for (CMaterial& m : m_materials) m.Serialize(ar);
  for (COperation& s : m_steps) s.Serialize(ar);
}

void CKestrinDoc::Serialize(CArchive& ar, CCentigrade& scene) {
  float version = ar.IsStoring() ? ar.m_version : 1.0f;
  bool keepAll = ar.IsStoring() ? true : m_keepAllSteps;
  if (ar.IsStoring()) {
    ar.Io(version);
    ar.Io(keepAll);
  } else {
    ar.Io(version);
    ar.Io(keepAll);
    ar.m_version = version;
    m_keepAllSteps = keepAll;
  }
  scene.Serialize(ar);
}

// ---- validation ----

namespace {

// A model is in one of the list's four states, and its faces name existing vertices with
// consistent per-corner lists.
bool ModelIsSound(const CModel& model, int minCorners, std::string* why) {
  // A state outside the four would be editable for one tool and locked for the next.
  if (!CModel::IsValidState(model.m_state)) {
    if (why) *why = "a model in list state " + std::to_string(model.m_state);
    return false;
  }
  for (const CFace& face : model.m_faces) {
    const int n = face.CornerCount();
    if (n < minCorners || n > 4) {
      if (why) *why = "a face with " + std::to_string(n) + " corners";
      return false;
    }
    if (!model.HasValidCorners(face)) {
      if (why) *why = "a face corner names a vertex that does not exist";
      return false;
    }
    if (static_cast<int>(face.m_edgeSelected.size()) != n || static_cast<int>(face.m_edgeMarked.size()) != n) {
      if (why) *why = "a face whose edge flags do not match its corners";
      return false;
    }
    if (!face.m_uvs.empty() && static_cast<int>(face.m_uvs.size()) != n) {
      if (why) *why = "a face whose texture coordinates do not match its corners";
      return false;
    }
  }
  return true;
}

bool SceneIsSound(CCentigrade& scene, std::string* why) {
  for (const CModel& model : scene.m_models)
    if (!ModelIsSound(model, 2, why)) return false;
  for (const CModel* model : {&scene.m_preview, &scene.m_clipboard, &scene.m_pointerPlane})
    if (!ModelIsSound(*model, 2, why)) return false;
  // The face under construction is scratch: when it does not agree with its clicks it is
  // dropped rather than costing the user the whole document.
  bool clicksSound = scene.m_polygon.m_vertices.size() == scene.m_clicks.size();
  for (const FaceToolClick& click : scene.m_clicks) {
    const int models = static_cast<int>(scene.m_models.size());
    if (click.m_model < -1 || click.m_model >= models || click.m_vertex < 0) clicksSound = false;
    else if (click.m_model >= 0 && !scene.m_models[click.m_model].IsVertexIndex(click.m_vertex))
      clicksSound = false;
  }
  if (!clicksSound || !ModelIsSound(scene.m_polygon, 1, nullptr) || scene.m_polygon.m_faces.size() > 1) {
    scene.m_polygon = CModel();
    scene.m_clicks.clear();
  }
  return true;
}

// Indices that drive lists and panels are brought into range.
void ClampIndices(CCentigrade& scene) {
  const int models = static_cast<int>(scene.m_models.size());
  const int materials = static_cast<int>(scene.m_materials.size());
  scene.m_currentModel = std::clamp(scene.m_currentModel, -1, models - 1);
  scene.m_currentMaterial = materials > 0 ? std::clamp(scene.m_currentMaterial, 0, materials - 1) : 0;
  // The current step is placed by the open command's rule, which handles any value.
  scene.m_verticesPerFace = std::clamp(scene.m_verticesPerFace, 2, 4);
  for (COperation& step : scene.m_steps)
    step.m_panel = PanelFromNumber(std::clamp(PanelNumber(step.m_panel), 0, kPanelCount - 1));
}

// Moves what a document stores from `from` into `to`; everything else in `to` stays.
void AdoptStoredFields(CCentigrade& to, CCentigrade& from, bool hasPolygon) {
  to.m_models = std::move(from.m_models);
  to.m_materials = std::move(from.m_materials);
  to.m_steps = std::move(from.m_steps);
  to.m_smoothShading = from.m_smoothShading;
  to.m_zoom = from.m_zoom;
  to.m_currentStep = from.m_currentStep;
  to.m_pickedIndex = from.m_pickedIndex;
  to.m_currentMaterial = from.m_currentMaterial;
  to.m_currentModel = from.m_currentModel;
  to.m_toolMode = from.m_toolMode;
  to.m_reserved3 = from.m_reserved3;
  to.m_hasHiddenFaces = from.m_hasHiddenFaces;
  to.m_viewAngle = from.m_viewAngle;
  to.m_clicks = std::move(from.m_clicks);
  to.m_verticesPerFace = from.m_verticesPerFace;
  to.m_selectionFixed = from.m_selectionFixed;
  to.m_reserved1 = from.m_reserved1;
  to.m_position = from.m_position;
  to.m_preview = std::move(from.m_preview);
  if (hasPolygon) to.m_polygon = std::move(from.m_polygon);
  to.m_scale = from.m_scale;
  to.m_divisions = from.m_divisions;
  to.m_rotation = from.m_rotation;
  to.m_camera = from.m_camera;
  to.m_clipboard = std::move(from.m_clipboard);
  to.m_pointerPlane = std::move(from.m_pointerPlane);
}

}  // namespace

bool SaveDocumentFile(const std::string& path, CCentigrade& scene, std::string* error) {
  g_fileVersion = 1.0f;
  kestrin::AtomicFileWriter file;
  if (!file.Open(path, error)) return false;
  // Streamed to the file in blocks: a large scene is never held twice in memory.
  CArchive ar(
      [](void* context, const uint8_t* data, size_t size) {
        return static_cast<kestrin::AtomicFileWriter*>(context)->Write(data, size);
      },
      &file);
  CKestrinDoc header;
  header.Serialize(ar, scene);
  ar.Flush();
  return file.Commit(error);
}

namespace {

bool LoadDocument(CArchive& ar, size_t size, CCentigrade& scene, CKestrinDoc& doc, std::string* error) {
  if (size == 0) {
    if (error) *error = "the document is empty";
    return false;
  }
  // The scratch scene starts from the current one's unstored fields only where the file
  // lacks them (the face under construction of old files), so a default one serves.
  CCentigrade scratch;
  CKestrinDoc header;
  try {
    header.Serialize(ar, scratch);
  } catch (const ArchiveError& e) {
    if (error) *error = e.what();
    return false;
  } catch (const std::bad_alloc&) {
    if (error) *error = "the document is too large";
    return false;
  }
  if (!SceneIsSound(scratch, error)) return false;
  ClampIndices(scratch);
  AdoptStoredFields(scene, scratch, ar.m_version >= 0.8f);
  doc.m_keepAllSteps = header.m_keepAllSteps;
  g_fileVersion = ar.m_version;
  return true;
}

}  // namespace

bool LoadDocumentBytes(const uint8_t* data, size_t size, CCentigrade& scene, CKestrinDoc& doc, std::string* error) {
  CArchive ar(data, size);
  return LoadDocument(ar, size, scene, doc, error);
}

bool LoadDocumentFile(const std::string& path, CCentigrade& scene, CKestrinDoc& doc, std::string* error) {
  // Read into memory of our own first: another program writing or cutting the file meanwhile
  // makes the load fail, never the program. The bytes read are let go as the scene is built,
  // so that a large document is not held twice.
  kestrin::FileBytes file;
  if (!file.Read(path, error)) return false;
  CArchive ar(file.data(), file.size());
  ar.SetReleaser(
      [](void* context, size_t, size_t to) { static_cast<kestrin::FileBytes*>(context)->ReleaseBefore(to); },
      &file);
  return LoadDocument(ar, file.size(), scene, doc, error);
}
