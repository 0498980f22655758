#pragma once
// The value records the scene is built from. Deletion is a removed flag, never an erase,
// so every index held by a face, a step or undo data stays valid.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Indices.h"
#include "platform/SmallVector.h"
#include "scene/Panels.h"
#include "scene/StepTypes.h"

class CArchive;
class CFace;
class DibStream;
class CMaterial;
class COperation;
class MqoTextOutput;

// Per-corner lists of a face: a face has at most four corners, so they stay inline.
using CornerList = SmallVector<int, 4>;
using EdgeBits = SmallVector<bool, 4>;

// CP932 bytes, as every text of the scene.
using CString = std::string;

class CVector {
 public:
  CVector() = default;
  CVector(float x, float y, float z) : m_x(x), m_y(y), m_z(z) {}

  // Results carry no flags of either operand.
  CVector operator+(const CVector& o) const { return CVector(m_x + o.m_x, m_y + o.m_y, m_z + o.m_z); }
  CVector operator-(const CVector& o) const { return CVector(m_x - o.m_x, m_y - o.m_y, m_z - o.m_z); }
  CVector operator*(float f) const { return CVector(m_x * f, m_y * f, m_z * f); }
  CVector operator/(float f) const { return CVector(m_x / f, m_y / f, m_z / f); }

  // Neither removed nor hidden: the vertices drawing, picking and the tools look at.
  bool IsLiveAndVisible() const { return !m_isRemoved && !m_isHidden; }
  void Serialize(CArchive& ar);

  float m_x = 0, m_y = 0, m_z = 0;
  bool m_isRemoved = false;
  bool m_isHidden = false;  // tested with the removed flag as a skip flag; nothing sets it
  bool m_isSelected = false;
  bool m_isMarked = false;
};

class CUV {
 public:
  CUV() = default;
  CUV(float u, float v) : m_u(u), m_v(v) {}
  void Serialize(CArchive& ar);
  float m_u = 0, m_v = 0;
};

// A list of face indices seen in the derived normal data: a view of the model's vertex face
// table, valid until the next normal pass. A corner keeps only how many faces it averaged,
// not which: its list has a size but no entries to read.
class FaceIndexList {
 public:
  using value_type = int;
  using iterator = const int*;
  using const_iterator = const int*;

  FaceIndexList() = default;
  FaceIndexList(const int* data, size_t size) : m_data(data), m_size(size) {}
  static FaceIndexList CountOnly(size_t count) { return FaceIndexList(nullptr, count); }

  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  bool HasEntries() const { return m_data != nullptr || m_size == 0; }
  const int* begin() const { return m_data; }
  const int* end() const { return m_data ? m_data + m_size : m_data; }
  // The walks that resume a scan part-way index the list; a count-only list has no entries to index.
  int operator[](size_t i) const { return m_data[i]; }

  friend bool operator==(const FaceIndexList& a, const std::vector<int>& b) {
    return a.HasEntries() && a.m_size == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  const int* m_data = nullptr;
  size_t m_size = 0;
};

// Derived per-vertex face list or per-corner smoothed normal, as the vertex face table and a
// face's corner normals present an entry; never stored in a document.
class CVertex {
 public:
  CVertex() = default;
  CVertex(const CVector& normal, FaceIndexList faces) : m_normal(normal), m_faceIndices(faces) {}

  CVector m_position;
  CVector m_normal;
  FaceIndexList m_faceIndices;
  bool m_reserved1 = false;
  bool m_reserved2 = false;
};

// An iterator over entries that a container makes on demand (CVertex values), so that range
// loops over the derived normal data keep reading like loops over records.
template <typename Container>
class MadeEntryIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = CVertex;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = CVertex;

  MadeEntryIterator(const Container* owner, size_t i) : m_owner(owner), m_i(i) {}
  CVertex operator*() const { return (*m_owner)[m_i]; }
  MadeEntryIterator& operator++() {
    ++m_i;
    return *this;
  }
  MadeEntryIterator operator++(int) {
    MadeEntryIterator old = *this;
    ++m_i;
    return old;
  }
  bool operator==(const MadeEntryIterator& o) const { return m_i == o.m_i; }
  bool operator!=(const MadeEntryIterator& o) const { return m_i != o.m_i; }

 private:
  const Container* m_owner;
  size_t m_i;
};

// The smoothed normal of each corner of a face, kept inside the face (no block of its own):
// three floats a corner and how many faces were averaged into it. Empty until the normal pass
// has seen the face; a face of more than four corners keeps none.
class CornerNormals {
 public:
  static constexpr size_t kMaxCorners = 4;
  using const_iterator = MadeEntryIterator<CornerNormals>;
  using iterator = const_iterator;

  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  // The normal of corner k, with clear flags.
  CVector Normal(size_t k) const { return CVector(m_xyz[k][0], m_xyz[k][1], m_xyz[k][2]); }
  size_t FaceCount(size_t k) const { return m_faces[k]; }
  CVertex operator[](size_t k) const { return CVertex(Normal(k), FaceIndexList::CountOnly(m_faces[k])); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, m_size); }

  // Written by the normal pass only.
  void SetSize(size_t n) { m_size = static_cast<uint8_t>(n <= kMaxCorners ? n : 0); }
  void Set(size_t k, float x, float y, float z, size_t faces) {
    m_xyz[k][0] = x;
    m_xyz[k][1] = y;
    m_xyz[k][2] = z;
    m_faces[k] = static_cast<uint16_t>(faces < 0xFFFF ? faces : 0xFFFF);  // a count past 65535 stays there
  }
  // The corners in reverse order (a flipped face).
  void Reverse() {
    std::reverse(m_xyz, m_xyz + m_size);
    std::reverse(m_faces, m_faces + m_size);
  }

 private:
  float m_xyz[kMaxCorners][3] = {};
  uint16_t m_faces[kMaxCorners] = {};
  uint8_t m_size = 0;
};

// For every vertex, the faces that use it in ascending face order: one flat list of face
// indices and where each vertex's run begins, filled by counting first. Which faces it lists
// is the builder's choice (Listing).
class VertexFaceTable {
 public:
  using const_iterator = MadeEntryIterator<VertexFaceTable>;
  using iterator = const_iterator;

  enum class Listing {
    // Every face that is not removed (hidden ones too), once for each of its corners at the
    // vertex: the normal pass, where a face naming a vertex twice counts twice.
    kNotRemovedPerCorner,
    // Faces neither removed nor hidden, each once: what the selection floods, belt walks and
    // mesh edits look at.
    kLiveAndVisibleOnce,
  };

  size_t size() const { return m_start.empty() ? 0 : m_start.size() - 1; }
  void clear() {
    m_start.clear();
    m_faces.clear();
  }
  FaceIndexList Faces(size_t v) const {
    return FaceIndexList(m_faces.data() + m_start[v], m_start[v + 1] - m_start[v]);
  }
  // The faces of vertex v; none for an index outside the table (a damaged corner).
  FaceIndexList FacesOf(int v) const {
    return v >= 0 && static_cast<size_t>(v) < size() ? Faces(static_cast<size_t>(v)) : FaceIndexList();
  }
  CVertex operator[](size_t v) const { return CVertex(CVector(), Faces(v)); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  // Rebuilds the table over `vertexCount` vertices from the faces `listing` names; corners that
  // name no vertex of the list are left out.
  void Build(const std::vector<CFace>& faces, size_t vertexCount, Listing listing);

 private:
  std::vector<uint32_t> m_start;  // vertex v's faces are m_faces[m_start[v] .. m_start[v + 1])
  std::vector<int> m_faces;
};

class CFace {
 public:
  CFace() = default;
  explicit CFace(int material) : m_material(material) {}

  int CornerCount() const { return static_cast<int>(m_vertices.size()); }
  // A face is a line (2 corners), a triangle or a quad.
  static bool IsCornerCount(int n) { return n >= 2 && n <= 4; }
  // Edge i joins corner i and corner (i + 1) mod n, so a line has one edge, not two.
  static int EdgeCountOf(int corners) { return corners == 2 ? 1 : corners; }
  int EdgeCount() const { return EdgeCountOf(CornerCount()); }
  // Neither removed nor hidden: the faces drawing, picking and the tools look at.
  bool IsLiveAndVisible() const { return !m_isRemoved && !m_isHidden; }
  void AddVertex(int vertex);
  void SetVertices(const std::vector<int>& vertices);
  void SetEdgeSelected(int edge, bool value) { m_edgeSelected[edge] = value; }
  bool IsEdgeSelected(int edge) const { return m_edgeSelected[edge]; }
  void SetAllEdgesSelected(bool value);
  void SelectIfEdgeSelected();
  void MarkVertices(std::vector<CVector>& vertices) const;
  void Flip();
  CVector GetCornerNormal(int corner) const { return m_cornerNormals.Normal(static_cast<size_t>(corner)); }
  void Serialize(CArchive& ar);

  // The four flags share one word, and every list is inline: a quad takes no heap block.
  int m_material = 0;
  CVector m_normal;
  bool m_isSelected = false;
  bool m_isMarked = false;
  bool m_isRemoved = false;
  bool m_isHidden = false;
  CornerList m_vertices;
  SmallVector<CUV, 4> m_uvs;
  EdgeBits m_edgeSelected;
  EdgeBits m_edgeMarked;
  CornerNormals m_cornerNormals;
};

// The faces of a list that are live (not removed), or live and visible, in index order: a loop
// over them says so once instead of skipping the others in its body, since deleted faces stay
// in their list. Like the list's own iterators, valid while the list does not grow.
template <typename Face>
class FaceRange {
 public:
  class iterator {
   public:
    iterator(Face* at, Face* end, bool visibleOnly) : m_at(at), m_end(end), m_visibleOnly(visibleOnly) { Skip(); }
    Face& operator*() const { return *m_at; }
    iterator& operator++() {
      ++m_at;
      Skip();
      return *this;
    }
    bool operator!=(const iterator& o) const { return m_at != o.m_at; }

   private:
    void Skip() {
      while (m_at != m_end && (m_visibleOnly ? !m_at->IsLiveAndVisible() : m_at->m_isRemoved)) ++m_at;
    }
    Face* m_at;
    Face* m_end;
    bool m_visibleOnly;
  };

  FaceRange(Face* first, size_t count, bool visibleOnly)
      : m_first(first), m_end(first + count), m_visibleOnly(visibleOnly) {}
  iterator begin() const { return iterator(m_first, m_end, m_visibleOnly); }
  iterator end() const { return iterator(m_end, m_end, m_visibleOnly); }

 private:
  Face* m_first;
  Face* m_end;
  bool m_visibleOnly;
};

inline FaceRange<CFace> LiveFaces(std::vector<CFace>& faces) {
  return FaceRange<CFace>(faces.data(), faces.size(), false);
}
inline FaceRange<const CFace> LiveFaces(const std::vector<CFace>& faces) {
  return FaceRange<const CFace>(faces.data(), faces.size(), false);
}
// Those IsLiveAndVisible keeps.
inline FaceRange<CFace> LiveVisibleFaces(std::vector<CFace>& faces) {
  return FaceRange<CFace>(faces.data(), faces.size(), true);
}
inline FaceRange<const CFace> LiveVisibleFaces(const std::vector<CFace>& faces) {
  return FaceRange<const CFace>(faces.data(), faces.size(), true);
}

// CModel::m_state: the model list's eye (visible) and key (locked). Documents, MQO files and
// the list's steps store these numbers. Drawing skips the hidden states; editing and picking
// take part only in kModelEditable.
enum ModelState : int {
  kModelEditable = 0,      // visible and editable
  kModelLocked = 1,        // visible and locked
  kModelHiddenLocked = 2,  // hidden and locked
  kModelHidden = 3,        // hidden and unlocked
};

class CModel {
 public:
  CModel() { Reset(); }

  void Reset();
  // Editing and picking take part only in state 0; a state outside the four is none of them.
  // The scene-wide selections look at the state alone, removed models included.
  bool HasEditableState() const { return m_state == kModelEditable; }
  bool IsEditable() const { return !m_isRemoved && HasEditableState(); }
  // Drawing shows the visible states, locked or not.
  bool IsShown() const { return m_state == kModelEditable || m_state == kModelLocked; }
  static bool IsValidState(int state) { return state >= kModelEditable && state <= kModelHidden; }
  bool IsVertexIndex(int v) const { return IsIndex(m_vertices, v); }
  // Whether every corner of the face names a vertex of this model.
  bool HasValidCorners(const CFace& face) const {
    for (int v : face.m_vertices)
      if (!IsVertexIndex(v)) return false;
    return true;
  }
  void SetName(const CString& name) { m_name = name; }
  void Append(const CModel& other);

  // Normals and default UVs (geometry maths).
  void UpdateNormals();
  void ComputeFaceNormals();
  void AssignDefaultUVs();

  // ---- selection (operations/Selection.cpp) ----
  void SelectFromMarkedVertices(bool edgesSelectable, bool facesSelectable);
  void SelectConnected(int face, bool value);
  void SelectBelt(int face, int edge, bool value);
  void SetAllVerticesSelected(bool value);
  void ClearVertexMarks();
  void ClearFaceSelection();
  void ClearFaceMarks();
  void SelectAllEdges();
  void SetAllFacesSelected(bool value);
  void MarkSelectionVertices();
  bool GetSelectionBounds(CVector& min, CVector& max) const;
  void SelectVerticesByMaterial(int material);
  void SelectEdgesByMaterial(int material);
  void SelectFacesByMaterial(int material);

  // ---- transforms (operations/Transforms.cpp) ----
  // Each returns the number of vertices it acted on.
  int TranslateSelected(float dx, float dy, float dz);
  int SetSelectedX(float value, COperation* step, int modelIndex);
  int SetSelectedY(float value, COperation* step, int modelIndex);
  int SetSelectedZ(float value, COperation* step, int modelIndex);
  int RotateSelectedX(float s, float c, const CVector& centre);
  int RotateSelectedY(float s, float c, const CVector& centre);
  int RotateSelectedZ(float s, float c, const CVector& centre);
  int ScaleSelectedDelta(float kx, float ky, float kz, const CVector& centre);
  int ScaleSelected(float kx, float ky, float kz, const CVector& centre);
  int ScaleSelectedX(float k, const CVector& centre);
  int ScaleSelectedY(float k, const CVector& centre);
  int ScaleSelectedZ(float k, const CVector& centre);

  // ---- mesh edits (operations/MeshEdits.cpp) ----
  void WeldSelectedVertices(std::vector<std::vector<int>>& lists, std::vector<int>& flags);
  void RestoreWeld(const std::vector<std::vector<int>>& lists, const std::vector<int>& flags);
  void WeldNearVertices(std::vector<std::vector<int>>& lists, std::vector<int>& flags);
  void RestoreWeldNear(const std::vector<std::vector<int>>& lists, const std::vector<int>& flags);
  void SeparateSelectedVertices(std::vector<std::vector<int>>& lists, std::vector<int>& flags);
  void RestoreSeparate(const std::vector<std::vector<int>>& lists, const std::vector<int>& flags);
  int DoubleSideSelected();
  void RemoveBackFacingDuplicates(std::vector<int>& flags);
  void RemoveOverlappingFaces(std::vector<int>& flags);
  void RestoreRemovedFaces(const std::vector<int>& flags);
  void HideSelectedFaces();
  void ShowHiddenFaces();
  void FlipAllFaces();
  void RemoveSelectedFaces();
  void RemoveFace(int face);
  void AddFaceFromEdge(int face, int edge, int material);
  // What the model panel shows and the MQO writer tests: the number of vertices that faces
  // which are not removed use. Changes no flags, so counting never hides or revives a vertex.
  int CountUsedVertices() const;
  int CountLines() const;
  int CountTriangles() const;
  int CountQuads() const;
  // Undo of a merge and of a freeze (operations/UndoLists.cpp, UndoMeshEdits.cpp): lists are
  // only ever cut back, and never below a vertex that a face still names.
  bool RestoreCountsFromText(const CString& text);
  void RestoreFromFreeze(const std::vector<std::vector<int>>& lists, const std::vector<int>& flags);

  // ---- clipboard, mirror copy and diagonals (operations/Clipboard.cpp, MirrorDiagonal.cpp) ----
  // Appends copies of every vertex and face of `source`, after clearing the removed flags of
  // the source's own vertices and faces.
  void PasteFrom(CModel& source);
  // Append a mirrored copy of the whole source (flags copied, no flag tested).
  void MirrorCopyXY(const CModel& source);
  void MirrorCopyYZ(const CModel& source);
  void MirrorCopyZX(const CModel& source);
  // A live, visible, selected quad becomes two triangles (the quad stays, removed and
  // selected): 2. Anything else: 0.
  int TriangulateFace(int face);
  // `lists` := every face's corner list; then every selected quad is split.
  void TriangulateSelected(std::vector<std::vector<int>>& lists);
  // The neighbour of edge `edge` of face `face` for the diagonal tools: the first other live,
  // visible face with `minCorners`..`maxCorners` corners sharing that edge. False for none.
  bool FindDiagonalNeighbour(int face, int edge, int minCorners, int maxCorners, int& other, int& otherEdge) const;
  // Diagonal tools on edge `edge` of triangle `face`; false (nothing changed) without a
  // neighbouring triangle. The two old faces stay, removed and selected.
  bool SwapDiagonal(int face, int edge);
  bool DeleteDiagonal(int face, int edge);
  // Inserts the edge's midpoint and splits the face and its neighbour; returns the number of
  // faces appended, 0 when nothing was done.
  int AddVertexOnDiagonal(int face, int edge);

  // ---- extrude and bevel (operations/Extrude.cpp) ----
  // Each does nothing for a removed model or one in a state other than 0. The extrusions
  // append the new vertices and faces, flag the faces they replace removed, and fill the
  // undo lists: region: one empty list per old vertex, one flag per old face; each face: the
  // old corner list of every face, one entry per old vertex.
  void ExtrudeSelectedRegion(int material, std::vector<std::vector<int>>& lists, std::vector<int>& flags);
  void ExtrudeEachFace(int material, std::vector<std::vector<int>>& lists, std::vector<int>& flags);
  void MoveSelectedFacesAlongNormals(float amount);
  void BevelSelectedFaces(float amount);
  // ---- belt cut and boundary delete (operations/BeltCut.cpp) ----
  // `lists` becomes one list [the vertex count before], `flags` one flag per old face, set
  // for each face the tool removed.
  void BeltCut(int face, int edge, std::vector<std::vector<int>>& lists, std::vector<int>& flags);
  void DeleteBoundaryLine(int face, int edge, std::vector<std::vector<int>>& lists, std::vector<int>& flags);

  // Primitive generators (operations/Primitives.cpp): each replaces the whole content of the
  // model; division counts are truncated and clamped to the panel bounds.
  void GeneratePlane(CVector position, CVector size, CVector divisions, int orientation, int material);
  void GenerateBox(CVector position, CVector size, CVector divisions, int material);
  void GenerateSphere(CVector position, CVector size, CVector divisions, int material);
  void GenerateCylinder(CVector position, CVector size, CVector divisions, int material);
  void GenerateCone(CVector position, CVector size, CVector divisions, int material);
  void GenerateRing(CVector position, CVector size, CVector divisions, int material);

  // ---- polygon tool, knife and planar UVs (operations/PolygonTool.cpp, Knife.cpp, UvProjection.cpp) ----
  // Rebuilds the model as one triangle facing the viewer through `anchor` (the pointer plane).
  void BuildPointerTriangle(const float modelview[16], const CVector& anchor);
  // Intersects the eye ray through the window point (view pixels, y downwards, in a view of
  // viewWidth x viewHeight) with the plane of the first three vertices shifted by `point`.
  // True with the intersection in `point`; false (point unchanged) for a ray parallel to the
  // plane, fewer than three vertices or an empty view.
  bool UnprojectToPlane(float x, float y, float viewWidth, float viewHeight, const float modelview[16],
                        const double projection[16], CVector& point) const;
  // Cuts the live visible triangles and quads that the knife surface (V1, V2, V3), (V1, V3, V4)
  // crosses. Appends [vertex count before] to `undoLists` and makes `undoFlags` one flag per
  // face before (1: removed by the cut). `cutEdges`, when given, gets for every new vertex
  // (in order) the two corners of the edge it lies on.
  void KnifeCut(const CVector& v1, const CVector& v2, const CVector& v3, const CVector& v4,
                std::vector<std::vector<int>>& undoLists, std::vector<int>& undoFlags,
                std::vector<std::pair<int, int>>* cutEdges = nullptr);
  // Merges the marked cut points that lie within 1 of each other into the lower one. With
  // `cutEdges` (as KnifeCut gave them) only points on the same original edge are merged.
  void WeldCutVertices(const std::vector<std::pair<int, int>>* cutEdges = nullptr);
  // Writes the planar projection's UVs into the selected live visible faces (live model in
  // state 0 only). A plane of zero (or non-finite) size changes nothing.
  void ApplyPlanarUV(const CVector& position, const CVector& rotation, const CVector& size);

  // Drawing with GL (viewport/SceneGL.cpp); a context must be current.
  // The face under construction: its points in cyan, its outline and a white fill.
  void DrawPolygonInProgress() const;
  // Selection-mode drawing under the element names (viewport/Picking.cpp).
  void PickFaces() const;
  void PickEdges() const;
  void PickVertices() const;

  // Writes this model's Object chunk of an MQO file (exchange/MqoWriter.cpp); always true.
  bool WriteMqoObject(MqoTextOutput& out) const;

  void Serialize(CArchive& ar);

  CString m_name;
  int m_mirrorAxis = 0;
  float m_smoothingAngle = 59.5f;
  std::vector<CVector> m_vertices;
  std::vector<CFace> m_faces;
  int m_state = kModelEditable;  // a ModelState
  VertexFaceTable m_vertexInfo;  // derived: the faces of each vertex (UpdateNormals)
  bool m_isRemoved = false;
  int m_subdivisionLevel = 0;  // 0, 2, 4 or 8
};

// Pixel formats a material uploads its texture in (GL_BGR_EXT, GL_BGRA_EXT).
constexpr unsigned int kGlBgr = 0x80E0;
constexpr unsigned int kGlBgra = 0x80E1;

// A GL texture name owned by one material. A copy owns nothing (it uploads its own), a move
// takes the name along and leaves none behind, and a name that is dropped (overwritten, or
// its material destroyed) is queued so that the view deletes it while its GL context is
// current (scene/MaterialTexture.cpp).
class GlTextureName {
 public:
  GlTextureName() = default;
  GlTextureName(unsigned int name) : m_name(name) {}  // NOLINT: assigned like the plain number
  GlTextureName(const GlTextureName&) {}
  GlTextureName(GlTextureName&& other) noexcept : m_name(other.Release()) {}
  GlTextureName& operator=(const GlTextureName& other);
  GlTextureName& operator=(GlTextureName&& other) noexcept;
  GlTextureName& operator=(unsigned int name);
  ~GlTextureName();
  operator unsigned int() const { return m_name; }  // NOLINT
  // Gives up the name without queueing it (the caller deletes it or knows it is gone).
  unsigned int Release();

 private:
  unsigned int m_name = 0;
};

// Texture names dropped since the last call; the caller deletes them in the current context.
std::vector<unsigned int> TakeOrphanedTextureNames();

class CMaterial {
 public:
  CMaterial();
  CMaterial(const CMaterial& other);
  CMaterial& operator=(const CMaterial& other);
  // Takes the image and the uploaded texture name along instead of copying the image and
  // uploading it again; the moved-from material keeps neither.
  CMaterial(CMaterial&& other) noexcept;
  CMaterial& operator=(CMaterial&& other) noexcept;
  ~CMaterial();

  void SetTextureName(const CString& name) { m_textureName = name; }
  void Serialize(CArchive& ar);

  // ---- GL state and texture (scene/MaterialTexture.cpp, viewport/MaterialGL.cpp) ----
  // Rederives the four GL colour arrays from the colour, opacity and factors.
  void UpdateGLColors();
  // Finds and decodes the texture file (no GL needed; the view uploads it when it draws).
  // On failure shows the texture message and keeps the name.
  bool LoadTexture();
  // Takes another texture file: on success the material holds its name and image; a file that
  // cannot be found or decoded leaves the material as it was (its texture and name), shows
  // nothing and gives why in `reason` (CP932). An empty name takes the texture off.
  bool ChangeTexture(const CString& name, std::string* reason = nullptr);
  // Sets the GL material and texture state, uploading the texture first if it is pending.
  // Needs a current GL context.
  void ApplyGL();
  // Deletes this material's own GL texture name. Needs a current GL context.
  void ReleaseGL();

  CString m_name = "Material1";
  float m_red = 0.8f, m_green = 0.8f, m_blue = 0.8f;
  float m_opacity = 1.0f;
  int m_shader = 0;  // the MQO "shader" value; nothing reads it, not copied, not saved
  float m_diffuse = 1.0f;
  float m_ambient = 0.25f;
  float m_emission = 0.0f;
  float m_specular = 0.0f;
  float m_power = 5.0f;
  CString m_textureName;
  CString m_alphaPlaneName;
  CString m_bumpName;
  GlTextureName m_textureId;  // GL texture name, 0 until one is uploaded
  // The decoded picture, never changed once made: copies of the material and materials that
  // name the same file in one load share it, while each uploads its own GL texture from it.
  std::shared_ptr<const DibStream> m_image;
  // Derived from the defaults above, as UpdateGLColors would.
  float m_glDiffuse[4] = {0.8f, 0.8f, 0.8f, 1};
  float m_glAmbient[4] = {0.2f, 0.2f, 0.2f, 1};
  float m_glSpecular[4] = {0, 0, 0, 1};
  float m_glEmission[4] = {0, 0, 0, 1};
  int m_glComponents = 3;
  unsigned int m_glFormat = kGlBgr;
  bool m_isRemoved = false;
  void* m_fbxMaterial = nullptr;  // export scratch; never copied
};

// While one lives on this thread (around one document open or import), materials whose texture
// names reach the same file (device and inode) share one decoded image, a file that fails is
// tried and reported once, and the pictures are held to TextureLoadTotal together.
// A scope opened inside another adds nothing.
class TextureLoadScope {
 public:
  TextureLoadScope();
  ~TextureLoadScope();
  TextureLoadScope(const TextureLoadScope&) = delete;
  TextureLoadScope& operator=(const TextureLoadScope&) = delete;
  struct Cache;

 private:
  std::unique_ptr<Cache> m_cache;
};

// What one load's decoded pictures may take together, counted as the budget counts one picture
// (4 bytes a pixel): 2 GiB, or a quarter of the physical memory where that is less
// (KESTRIN_TEXTURE_MEMORY, in bytes, sets another). Past it a picture is refused with the
// memory message.
uint64_t TextureLoadTotal();

// Why a texture file could not be read into `image`, as the texture message says it (CP932):
// the file missing or unreadable, or the reader's refusal.
std::string TextureReadFailure(const std::string& path, const DibStream& image);

// The texture message: the fixed text, the texture's name and, on a line of its own, why it
// failed (all CP932).
std::string TextureFailureMessage(const CString& name, const std::string& reason);

class CAnimation {
 public:
  CAnimation() : m_scale(1, 1, 1) {}
  CVector Translate(float dx, float dy, float dz);
  CVector Rotate(float dx, float dy, float dz);
  void Serialize(CArchive& ar);

  CVector m_translate;
  CVector m_rotate;  // degrees about X, then Y, then Z
  CVector m_scale;
};

struct EdgeRef {
  int m_face = 0;
  int m_edge = 0;  // edge i joins corners i and (i + 1) mod n
};

struct VertexPosition {
  int m_vertex = 0;
  float m_x = 0, m_y = 0, m_z = 0;
};

struct FaceToolClick {
  FaceToolClick() = default;
  FaceToolClick(int model, int vertex, const CVector& position)
      : m_model(model), m_vertex(vertex), m_position(position) {}
  int m_model = -1;  // -1: a free point
  int m_vertex = 0;
  CVector m_position;
};

class COperation {
 public:
  COperation() = default;
  COperation(StepType type, float param1, float param2, float param3, const CString& text, Panel panel,
             const CString& text2)
      : m_type(type), m_param1(param1), m_param2(param2), m_param3(param3), m_text(text), m_panel(panel),
        m_text2(text2) {}
  void Serialize(CArchive& ar);

  StepType m_type = kStepNone;
  float m_param1 = 0, m_param2 = 0, m_param3 = 0;
  CString m_text;
  Panel m_panel = kPanelNone;
  CString m_text2;
  std::vector<std::vector<int>> m_selectedVertices;
  std::vector<std::vector<int>> m_selectedFaces;
  std::vector<std::vector<int>> m_undoIndices;
  std::vector<std::vector<std::vector<int>>> m_undoIndexLists;
  std::vector<std::vector<EdgeRef>> m_selectedEdges;
  std::vector<std::vector<VertexPosition>> m_undoPositions;
};
