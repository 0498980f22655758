/*
 * Edits the faces and vertices of a CModel and applies each edit to every model of a CCentigrade
 * scene. Undoable edits fill per-model undo lists as they go. Weld saves every face's corners and
 * flags the faces it retires. Near weld and separate save corners and flag the vertices they
 * retire, and the face-removal rules flag the faces they remove. Each Restore method takes back
 * the lists its own edit wrote, and the scene wrappers size that storage per model, run the model
 * edit, then refresh normals, centres or selection as needed.
 */
#include "operations/MeshEdits.h"
#include "operations/Undo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "operations/Selection.h"
#include "operations/UndoRevert.h"
#include "scene/Geometry.h"

namespace {

using IndexLists = std::vector<std::vector<int>>;

// The corner list of every live visible face; removed and hidden faces keep an empty list.
void SaveCorners(const CModel& model, IndexLists& lists) {
  // One entry per face at the time of the save, so list f pairs with face f; faces the edit
  // appends afterwards have no entry.
  lists.assign(model.m_faces.size(), {});
  for (size_t f = 0; f < model.m_faces.size(); ++f)
    if (model.m_faces[f].IsLiveAndVisible()) lists[f] = model.m_faces[f].m_vertices;
}

// Saved corners back position by position, where both the face and the list have one.
void PutCornersBackByPosition(CModel& model, const IndexLists& lists) {
  // Bounded by both sizes: faces appended after the save are left alone, and a face whose list is
  // shorter keeps its remaining corners.
  const size_t count = std::min(lists.size(), model.m_faces.size());
  for (size_t f = 0; f < count; ++f) {
    CFace& face = model.m_faces[f];
    if (!face.IsLiveAndVisible()) continue;
    const size_t positions = std::min(lists[f].size(), face.m_vertices.size());
    // A saved index that no longer names a vertex is skipped, so the face keeps its current corner
    // at that position.
    for (size_t k = 0; k < positions; ++k)
      if (model.IsVertexIndex(lists[f][k])) face.m_vertices[k] = lists[f][k];
  }
}

void ClearRemovedByFlags(std::vector<CVector>& vertices, const std::vector<int>& flags) {
  // Vertex v comes back only when its flag is nonzero; flags beyond the vertex list are ignored.
  const size_t count = std::min(flags.size(), vertices.size());
  for (size_t v = 0; v < count; ++v)
    if (flags[v] != 0) vertices[v].m_isRemoved = false;
}

// How many of face a's corners face b holds (each corner of a counted once).
int SharedCorners(const CFace& a, const CFace& b) {
  // Example: a = {1, 2, 3} and b = {3, 2, 1, 4} give 3, the count both face tests compare with a's
  // corner count.
  int k = 0;
  for (int v : a.m_vertices)
    if (std::find(b.m_vertices.begin(), b.m_vertices.end(), v) != b.m_vertices.end()) ++k;
  return k;
}

// Faces that can hold every corner of face i: the live visible users of its first corner,
// after i and below faceCount, in index order (the order of the plain scan over all faces).
template <typename Test>
int FirstLaterFaceHoldingAll(const CModel& model, const VertexFaceTable& facesByVertex, int i,
                             int faceCount, Test test) {
  const CFace& face = model.m_faces[i];
  // A face with no corners has no first corner to look up and matches nothing.
  if (face.m_vertices.empty()) return -1;
  const FaceIndexList users = facesByVertex.FacesOf(face.m_vertices[0]);
  // Any face holding all of face i's corners holds its first one, so that corner's users are the
  // only candidates. upper_bound needs them in ascending order and starts past i, so each pair is
  // tested once, with the earlier face as i.
  for (auto it = std::upper_bound(users.begin(), users.end(), i); it != users.end() && *it < faceCount; ++it) {
    const CFace& other = model.m_faces[*it];
    if (!other.IsLiveAndVisible()) continue;  // removed earlier in the same pass
    if (test(face, other)) return *it;
  }
  return -1;
}

bool IsBackFacingDuplicate(const CFace& face, const CFace& other, int minShared) {
  const int k = SharedCorners(face, other);
  // Example: triangles {0, 1, 2} and {2, 1, 0} share 3 corners, all of the first's, and their
  // normals point opposite ways (dot product below 0), so the later one is a back-facing
  // duplicate.
  return k >= minShared && k == face.CornerCount() && Dot(other.m_normal, face.m_normal) < 0;
}

bool IsOverlapping(const CFace& face, const CFace& other) {
  const int k = SharedCorners(face, other);
  // More than two shared corners keeps lines out; a dot product of 0 or more, a zero normal
  // included, counts as facing the same way.
  return k > 2 && k == face.CornerCount() && Dot(other.m_normal, face.m_normal) >= 0;
}

// Grid of unit cells over the live vertices with finite coordinates, for the near weld's box
// test: two points closer than 1 on an axis lie in the same or neighbouring cells.
struct CellKey {
  long long x, y, z;
  bool operator==(const CellKey&) const = default;
};
struct CellHash {
  // Equality compares all three coordinates, so two cells that hash alike only share a bucket and
  // are never merged.
  size_t operator()(const CellKey& k) const {
    return std::hash<long long>()(k.x * 73856093LL ^ k.y * 19349663LL ^ k.z * 83492791LL);
  }
};

long long CellOf(float value) {
  // Floor puts a negative value in the cell below it (-0.5 goes to -1). The clamp keeps huge
  // finite values inside the long long range before the cast, with room left for the neighbour
  // offsets of plus or minus 1.
  const double c = std::floor(static_cast<double>(value));
  return static_cast<long long>(std::clamp(c, -4.0e18, 4.0e18));
}

bool IsFinite(const CVector& v) { return std::isfinite(v.m_x) && std::isfinite(v.m_y) && std::isfinite(v.m_z); }

bool WithinUnitBox(const CVector& e, const CVector& c) {
  // A box test, strict on each axis: points 0.9 apart on every axis pass, points exactly 1 apart
  // on one axis do not.
  return std::fabs(e.m_x - c.m_x) < 1.0f && std::fabs(e.m_y - c.m_y) < 1.0f && std::fabs(e.m_z - c.m_z) < 1.0f;
}

}  // namespace

// ---- weld ----

void CModel::WeldSelectedVertices(IndexLists& lists, std::vector<int>& flags) {
  if (!IsEditable()) return;
  const int faceCount = static_cast<int>(m_faces.size());
  // Saved before any corner changes, so the restore gets the lists as they were.
  SaveCorners(*this, lists);
  flags.assign(faceCount, 0);

  auto isLiveSelected = [&](int v) {
    return IsVertexIndex(v) && !m_vertices[v].m_isRemoved && m_vertices[v].m_isSelected;
  };
  // The first live selected corner met, in face order then corner order, becomes the target, and
  // every later live selected corner is renamed to it. The other selected vertices are not
  // removed, only no longer named by live visible faces.
  int target = -1;
  for (CFace& face : LiveVisibleFaces(m_faces)) {
    for (int& v : face.m_vertices) {
      if (!isLiveSelected(v)) continue;
      if (target < 0)
        target = v;
      else
        v = target;
    }
  }
  // Nothing selected: faces that already repeat a corner are not this weld's business.
  if (target < 0) return;

  // Runs only over the faces that existed before the weld, so the copies appended below are not
  // revisited. Dropped corners are invalid or removed ones and repeats; each first occurrence is
  // kept along with its position.
  for (int f = 0; f < faceCount; ++f) {
    if (!m_faces[f].IsLiveAndVisible()) continue;
    const CFace& face = m_faces[f];
    std::vector<int> kept, positions;
    for (int k = 0; k < face.CornerCount(); ++k) {
      const int v = face.m_vertices[k];
      if (!IsVertexIndex(v) || m_vertices[v].m_isRemoved) continue;
      if (std::find(kept.begin(), kept.end(), v) != kept.end()) continue;
      kept.push_back(v);
      positions.push_back(k);
    }
    // Example: quad {5, 7, 5, 9} keeps {5, 7, 9} at positions {0, 1, 3} and is replaced by a
    // triangle; an unchanged face is skipped.
    if (static_cast<int>(kept.size()) == face.CornerCount()) continue;
    flags[f] = 1;
    // Two or fewer distinct corners leave no face, so the face is only retired, with no copy.
    if (kept.size() <= 2) {
      m_faces[f].m_isRemoved = true;
      continue;
    }
    // The original is retired and flagged and the cleaned copy appended, so undo can revive the
    // original and cut the copy.
    CFace copy = face;
    copy.SetVertices(kept);
    // The kept corners keep their own texture coordinates.
    if (face.m_uvs.size() == face.m_vertices.size()) {
      copy.m_uvs.clear();
      for (int k : positions) copy.m_uvs.push_back(face.m_uvs[k]);
    }
    m_faces[f].m_isRemoved = true;
    m_faces.push_back(std::move(copy));
  }
}

void CModel::RestoreWeld(const IndexLists& lists, const std::vector<int>& flags) {
  if (!IsEditable()) return;
  // The weld writes one list and one flag per face it saw. A model it skipped has neither,
  // and data that disagree come from a damaged document: cutting the face list by them could
  // throw away faces the weld never made.
  if (lists.empty() || lists.size() != flags.size()) return;
  // Reviving the flagged originals first makes them live again, so the loop below also puts their
  // saved corners back.
  const size_t flagged = std::min(flags.size(), m_faces.size());
  for (size_t f = 0; f < flagged; ++f)
    if (flags[f] != 0) m_faces[f].m_isRemoved = false;
  // Faces past the saved count are the appended copies, dropped here.
  if (lists.size() < m_faces.size()) m_faces.resize(lists.size());
  for (size_t f = 0; f < m_faces.size(); ++f) {
    CFace& face = m_faces[f];
    if (face.IsLiveAndVisible() && undo::IsValidCornerList(*this, lists[f])) undo::PutCornersBack(face, lists[f]);
  }
}

// ---- near weld ----

void CModel::WeldNearVertices(IndexLists& lists, std::vector<int>& flags) {
  if (!IsEditable()) return;
  SaveCorners(*this, lists);
  const int vertexCount = static_cast<int>(m_vertices.size());

  // Buckets hold vertex indices in ascending order, since v rises; removed and non-finite vertices
  // take no part in the weld.
  std::unordered_map<CellKey, std::vector<int>, CellHash> cells;
  for (int v = 0; v < vertexCount; ++v) {
    const CVector& p = m_vertices[v];
    if (p.m_isRemoved || !IsFinite(p)) continue;
    cells[CellKey{CellOf(p.m_x), CellOf(p.m_y), CellOf(p.m_z)}].push_back(v);
  }

  // Pairs (source, destination) in the order of the plain double scan over the vertices.
  std::vector<std::pair<int, int>> pairs;
  std::vector<char> isSource(vertexCount, 0);
  std::vector<int> near;
  // Each vertex that is not already a source collects its neighbours from the 27 cells around it,
  // in index order after the sort. Every neighbour inside the unit box becomes a source paired
  // with it. Example: vertex 0 at x = 0, 1 at x = 0.5 and 2 at x = 1.2, other axes equal, give
  // pair (1, 0) for e = 0. Then e = 1 is skipped as a source, and e = 2 adds (1, 2), since 1 and 2
  // are 0.7 apart.
  for (int e = 0; e < vertexCount; ++e) {
    const CVector& p = m_vertices[e];
    if (p.m_isRemoved || isSource[e] || !IsFinite(p)) continue;
    const CellKey home{CellOf(p.m_x), CellOf(p.m_y), CellOf(p.m_z)};
    near.clear();
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy)
        for (long long dz = -1; dz <= 1; ++dz) {
          auto it = cells.find(CellKey{home.x + dx, home.y + dy, home.z + dz});
          if (it != cells.end()) near.insert(near.end(), it->second.begin(), it->second.end());
        }
    std::sort(near.begin(), near.end());
    for (int c : near) {
      if (c == e || !WithinUnitBox(p, m_vertices[c])) continue;
      pairs.emplace_back(c, e);
      isSource[c] = 1;
    }
  }

  // A source goes to the destination of its first pair.
  std::vector<int> destination(vertexCount, -1);
  // Only the first pair sets a destination, so in the example vertex 1 goes to 0, not to 2.
  for (const auto& [source, dest] : pairs)
    if (destination[source] < 0) destination[source] = dest;
  // Follows destinations until a vertex has none; the guard bounds the steps at the vertex count,
  // so a cycle cannot loop forever.
  auto finalVertex = [&](int v) {
    for (int guard = 0; guard < vertexCount && destination[v] >= 0; ++guard) v = destination[v];
    return v;
  };
  for (CFace& face : LiveVisibleFaces(m_faces)) {
    for (int& v : face.m_vertices)
      if (IsVertexIndex(v)) v = finalVertex(v);
  }

  // Flags are per vertex, sized to the count before the weld; a source paired twice is removed and
  // flagged twice, to the same effect.
  flags.assign(vertexCount, 0);
  for (const auto& pair : pairs) {
    m_vertices[pair.first].m_isRemoved = true;
    flags[pair.first] = 1;
  }
}

void CModel::RestoreWeldNear(const IndexLists& lists, const std::vector<int>& flags) {
  if (!IsEditable()) return;
  // Corners go back by position and the flagged vertices are revived; faces beyond the saved lists
  // are not touched.
  PutCornersBackByPosition(*this, lists);
  ClearRemovedByFlags(m_vertices, flags);
}

// ---- separate ----

void CModel::SeparateSelectedVertices(IndexLists& lists, std::vector<int>& flags) {
  // Only a removed model is skipped here, unlike the edits that check IsEditable.
  if (m_isRemoved) return;
  const int vertexCount = static_cast<int>(m_vertices.size());
  SaveCorners(*this, lists);
  std::vector<char> separated(vertexCount, 0);
  for (CFace& face : LiveVisibleFaces(m_faces)) {
    for (int& v : face.m_vertices) {
      // Each use of a live selected vertex in a live visible face gets its own appended copy, so a
      // vertex shared by three faces becomes three vertices. The copy keeps the original's
      // position and flags.
      if (!IsVertexIndex(v) || m_vertices[v].m_isRemoved || !m_vertices[v].m_isSelected) continue;
      const CVector copy = m_vertices[v];
      m_vertices.push_back(copy);
      separated[v] = 1;
      // The new index is that of the copy just appended at the end.
      v = static_cast<int>(m_vertices.size()) - 1;
    }
  }
  // Flags cover only the vertices that existed before, which is also the count the restore cuts
  // back to; each separated original is retired.
  flags.assign(vertexCount, 0);
  for (int v = 0; v < vertexCount; ++v) {
    if (!separated[v]) continue;
    m_vertices[v].m_isRemoved = true;
    flags[v] = 1;
  }
}

void CModel::RestoreSeparate(const IndexLists& lists, const std::vector<int>& flags) {
  if (m_isRemoved) return;
  // With no saved data there is nothing to restore.
  if (lists.empty() && flags.empty()) return;
  // Corners go back first, so no face names the copies any more when the cut to the old vertex
  // count runs.
  PutCornersBackByPosition(*this, lists);
  // The copies go, but never a vertex some face still names.
  undo::CutVertices(*this, flags.size());
  ClearRemovedByFlags(m_vertices, flags);
}

// ---- double- and single-sided faces ----

int CModel::DoubleSideSelected() {
  const int faceCount = static_cast<int>(m_faces.size());
  // Returns the face count before any copy is appended, which is where the copies start; a removed
  // model returns its count unchanged.
  if (m_isRemoved) return faceCount;
  // The loop stops at that count, so reversed copies are not themselves doubled; faces under three
  // corners are skipped.
  for (int f = 0; f < faceCount; ++f) {
    const CFace& face = m_faces[f];
    if (!face.IsLiveAndVisible() || !face.m_isSelected || face.CornerCount() < 3) continue;
    // The reversed copy carries its UVs and edge bits with their corners.
    CFace copy = face;
    copy.Flip();
    m_faces.push_back(std::move(copy));
  }
  return faceCount;
}

namespace {
// Removes, for each live visible face in order, the first later face that `matches` it;
// flags[j] = 1 marks each face removed this way.
template <typename Match>
void RemoveLaterMatchingFaces(CModel& model, std::vector<int>& flags, Match matches) {
  const int faceCount = static_cast<int>(model.m_faces.size());
  flags.assign(faceCount, 0);
  // The table is built once, before any face is removed, so a face removed earlier in the pass is
  // still listed and is filtered where it is found.
  const VertexFaceTable facesByVertex = LiveFacesByVertex(model);
  for (int i = 0; i < faceCount; ++i) {
    // A face already removed as some earlier face's match is skipped as i, so of a matching pair
    // only the later face goes. Example: with faces 0 {0, 1, 2} and 1 {2, 1, 0} facing opposite
    // ways, i = 0 removes face 1, and i = 1 is skipped.
    if (!model.m_faces[i].IsLiveAndVisible()) continue;
    const int j = FirstLaterFaceHoldingAll(model, facesByVertex, i, faceCount, matches);
    if (j < 0) continue;
    model.m_faces[j].m_isRemoved = true;
    flags[j] = 1;
  }
}
}  // namespace

void CModel::RemoveBackFacingDuplicates(std::vector<int>& flags) {
  if (!IsEditable()) return;
  // At least three shared corners, so lines are never removed as duplicates.
  RemoveLaterMatchingFaces(*this, flags, [](const CFace& a, const CFace& b) { return IsBackFacingDuplicate(a, b, 3); });
}

void CModel::RemoveOverlappingFaces(std::vector<int>& flags) {
  if (!IsEditable()) return;
  RemoveLaterMatchingFaces(*this, flags, IsOverlapping);
}

void CModel::RestoreRemovedFaces(const std::vector<int>& flags) {
  if (!IsEditable()) return;
  // Flagged faces come back; flags beyond the face list are ignored.
  const size_t count = std::min(flags.size(), m_faces.size());
  for (size_t f = 0; f < count; ++f)
    if (flags[f] != 0) m_faces[f].m_isRemoved = false;
}

// ---- hide, show, flip, remove ----

void CModel::HideSelectedFaces() {
  if (!IsEditable()) return;
  for (CFace& face : m_faces)
    if (face.IsLiveAndVisible() && face.m_isSelected) face.m_isHidden = true;
}

void CModel::ShowHiddenFaces() {
  if (!IsEditable()) return;
  for (CFace& face : m_faces) {
    // Every face that was hidden, removed ones included, ends selected and marked, and every other
    // face loses both, so the selection holds just the faces brought back.
    face.m_isSelected = face.m_isHidden;
    face.m_isMarked = face.m_isHidden;
    face.m_isHidden = false;
  }
}

void CModel::FlipAllFaces() {
  if (!IsEditable()) return;
  for (CFace& face : m_faces) face.Flip();
}

void CModel::RemoveSelectedFaces() {
  if (!IsEditable()) return;
  // Every selected face goes, hidden ones included.
  for (CFace& face : m_faces)
    if (face.m_isSelected) face.m_isRemoved = true;
}

void CModel::RemoveFace(int index) {
  if (m_isRemoved || !IsIndex(m_faces, index)) return;
  CFace& face = m_faces[index];
  // A face already removed leaves its vertices alone too.
  if (face.m_isRemoved) return;
  face.m_isRemoved = true;
  // The face's selected vertices are retired with it, whether or not other faces still name them.
  for (int v : face.m_vertices)
    if (IsVertexIndex(v) && m_vertices[v].m_isSelected) m_vertices[v].m_isRemoved = true;
}

// ---- face from an edge ----

void CModel::AddFaceFromEdge(int index, int edge, int material) {
  if (!IsIndex(m_faces, index)) return;
  const CFace& face = m_faces[index];
  const int n = face.CornerCount();
  if (!CFace::IsCornerCount(n) || edge < 0 || edge >= face.EdgeCount()) return;
  // The edge runs from corner `edge` to the next corner, wrapping after the last.
  const int start = face.m_vertices[edge];
  const int end = face.m_vertices[(edge + 1) % n];
  if (!IsVertexIndex(start) || !IsVertexIndex(end)) return;
  // Example: an edge from vertex 4 to 7 on a model of 10 vertices appends copies 10 (of 4) and 11
  // (of 7) and the quad {10, 11, 7, 4}, whose selected edge 0 joins the two copies.
  const int first = static_cast<int>(m_vertices.size());
  // The copies are taken by value before the pushes, since a push_back may reallocate m_vertices.
  const CVector startCopy = m_vertices[start];
  const CVector endCopy = m_vertices[end];
  m_vertices.push_back(startCopy);
  m_vertices.push_back(endCopy);
  CFace added(material);
  added.SetVertices({first, first + 1, end, start});
  added.SetEdgeSelected(0, true);
  added.m_uvs.assign(4, CUV(0, 0));
  m_faces.push_back(std::move(added));
}

// ---- counts ----

int CModel::CountUsedVertices() const {
  // Each vertex counts once however many faces name it; a corner that is not a vertex index is not
  // counted.
  std::vector<char> used(m_vertices.size(), 0);
  int count = 0;
  for (const CFace& face : LiveFaces(m_faces)) {
    for (int v : face.m_vertices) {
      if (!IsVertexIndex(v) || used[v]) continue;
      used[v] = 1;
      ++count;
    }
  }
  return count;
}

namespace {

int CountLiveVisible(const std::vector<CFace>& faces, int corners) {
  int count = 0;
  for (const CFace& face : faces)
    if (face.IsLiveAndVisible() && face.CornerCount() == corners) ++count;
  return count;
}

}  // namespace

int CModel::CountLines() const { return CountLiveVisible(m_faces, 2); }
int CModel::CountTriangles() const { return CountLiveVisible(m_faces, 3); }
int CModel::CountQuads() const { return CountLiveVisible(m_faces, 4); }

// ---- CCentigrade ----

namespace {

// The per-model undo lists of a step, sized to the model count; a skipped model keeps empty
// lists. Without a step the edit works on scratch lists.
struct UndoLists {
  // With a step, both of its per-model lists are cleared and sized to the model count, so a model
  // the edit skips keeps empty entries. Lists and Flags then hand out the slot of model i.
  UndoLists(COperation* step, size_t models) : m_step(step) {
    if (m_step) {
      m_step->m_undoIndexLists.assign(models, {});
      m_step->m_undoIndices.assign(models, {});
    }
  }
  // Without a step, every model writes into the same scratch lists, which are dropped afterwards.
  IndexLists& Lists(size_t i) { return m_step ? m_step->m_undoIndexLists[i] : m_scratchLists; }
  std::vector<int>& Flags(size_t i) { return m_step ? m_step->m_undoIndices[i] : m_scratchFlags; }

  COperation* m_step;
  IndexLists m_scratchLists;
  std::vector<int> m_scratchFlags;
};

}  // namespace

void CCentigrade::WeldSelectedVertices(COperation* step) {
  // The position from before the weld goes with the step to KeepCentresInStep, after the gizmo
  // centre is recomputed.
  const CVector before = m_position;
  UndoLists undo(step, m_models.size());
  for (size_t i = 0; i < m_models.size(); ++i) m_models[i].WeldSelectedVertices(undo.Lists(i), undo.Flags(i));
  UpdateGizmoCenter();
  KeepCentresInStep(*this, before, step);
}

void CCentigrade::WeldNearVertices(COperation* step) {
  UndoLists undo(step, m_models.size());
  for (size_t i = 0; i < m_models.size(); ++i) m_models[i].WeldNearVertices(undo.Lists(i), undo.Flags(i));
}

void CCentigrade::SeparateSelectedVertices(COperation* step) {
  UndoLists undo(step, m_models.size());
  for (size_t i = 0; i < m_models.size(); ++i) m_models[i].SeparateSelectedVertices(undo.Lists(i), undo.Flags(i));
}

void CCentigrade::DoubleSideSelected(COperation* step) {
  // Removed models keep an empty entry; each other model records the face count from which its
  // reversed copies start.
  if (step) step->m_undoIndices.assign(m_models.size(), {});
  for (size_t i = 0; i < m_models.size(); ++i) {
    if (m_models[i].m_isRemoved) continue;
    const int before = m_models[i].DoubleSideSelected();
    if (step) step->m_undoIndices[i].push_back(before);
  }
  UpdateAllNormals();
}

namespace {

void RemoveFacesByRule(CCentigrade& scene, COperation* step, void (CModel::*rule)(std::vector<int>&)) {
  if (step) step->m_undoIndices.assign(scene.m_models.size(), {});
  std::vector<int> scratch;
  for (size_t i = 0; i < scene.m_models.size(); ++i) {
    CModel& model = scene.m_models[i];
    if (model.m_isRemoved) continue;
    // Face normals are computed first because both rules compare them; normals are updated again
    // after the removals.
    model.ComputeFaceNormals();
    (model.*rule)(step ? step->m_undoIndices[i] : scratch);
    model.UpdateNormals();
  }
}

}  // namespace

void CCentigrade::RemoveBackFacingDuplicates(COperation* step) {
  RemoveFacesByRule(*this, step, &CModel::RemoveBackFacingDuplicates);
}

void CCentigrade::RemoveOverlappingFaces(COperation* step) {
  RemoveFacesByRule(*this, step, &CModel::RemoveOverlappingFaces);
}

void CCentigrade::HideSelectedFaces() {
  for (CModel& model : m_models) model.HideSelectedFaces();
}

void CCentigrade::UnhideSelectedFaces() {
  for (CModel& model : m_models) {
    // Only selected faces are shown again; the selection itself is left as it is.
    if (!model.IsEditable()) continue;
    for (CFace& face : model.m_faces)
      if (face.m_isSelected) face.m_isHidden = false;
  }
}

void CCentigrade::ShowHiddenFaces() {
  for (CModel& model : m_models) model.ShowHiddenFaces();
}

void CCentigrade::FlipSelectedFaces() {
  for (CModel& model : m_models) {
    if (!model.IsEditable()) continue;
    // Every selected face flips, hidden and removed ones included, and then all normals are
    // updated.
    for (CFace& face : model.m_faces)
      if (face.m_isSelected) face.Flip();
  }
  UpdateAllNormals();
}

void CCentigrade::AddFaceFromEdge(int model, int face, int edge) {
  // An invalid model index changes nothing, not even the current model. Otherwise the model
  // becomes current and the new face takes the current material.
  if (!IsIndex(m_models, model)) return;
  m_currentModel = model;
  m_models[model].AddFaceFromEdge(face, edge, m_currentMaterial);
  m_models[model].UpdateNormals();
}

void CCentigrade::EndFaceFromEdgeDrag() {
  if (CModel* model = GetCurrentModel()) {
    // The current model's normals are recomputed, then the selection and marks are cleared.
    model->ComputeFaceNormals();
    model->UpdateNormals();
  }
  ClearSelection();
  ClearMarks();
}
