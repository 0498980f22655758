/*
 * Appends mirrored copies of selected faces, splits selected quads into triangles and edits the
 * diagonal shared by two faces. Mirror copy runs per model: the selected faces and their vertices
 * go to the scene clipboard, then are appended to the model reflected in one axis and turned
 * round. The step records where the appended part starts. Triangulation and the diagonal tools
 * append new faces with the UVs of the corners they come from and retire the faces they replace,
 * leaving them removed and selected.
 */
#include "operations/MirrorDiagonal.h"
#include "operations/Clipboard.h"
#include "operations/Undo.h"

#include <climits>
#include <initializer_list>
#include <vector>

namespace {

// A corner's UV; (0, 0) where the face keeps fewer UVs than corners (an empty list is allowed).
CUV UVAt(const CFace& face, int corner) {
  return IsIndex(face.m_uvs, corner) ? face.m_uvs[corner] : CUV();
}

// Corner k of `face` counted from `start`, modulo its corner count.
int Corner(const CFace& face, int start, int k) {
  const int n = face.CornerCount();
  // The double modulo keeps a negative position in range: with 4 corners, start + k = -1 gives
  // corner 3. The face must have at least one corner.
  return face.m_vertices[((start + k) % n + n) % n];
}
CUV CornerUV(const CFace& face, int start, int k) {
  const int n = face.CornerCount();
  return UVAt(face, ((start + k) % n + n) % n);
}

// Appends a triangle or quad with the given corners and the UVs of the corners they come from.
void AppendFace(CModel& model, int material, std::initializer_list<int> corners, std::initializer_list<CUV> uvs) {
  // Only 3 or 4 corners are expected. The UVs are written by index into the list AddQuad or
  // AddTriangle just sized to the corner count, so uvs must not be longer than corners.
  const int* c = corners.begin();
  if (corners.size() == 4)
    AddQuad(model, material, c[0], c[1], c[2], c[3]);
  else
    AddTriangle(model, material, c[0], c[1], c[2]);
  CFace& added = model.m_faces.back();
  int k = 0;
  for (const CUV& uv : uvs) added.m_uvs[k++] = uv;
}

void Retire(CFace& face) {
  face.m_isRemoved = true;
  face.m_isSelected = true;
}

// A mirrored face runs the other way round; its UVs and edge bits go with their corners
// (the same reversal as a flip, whatever the face's flags).
void ReverseCorners(CFace& face) {
  const bool removed = face.m_isRemoved, hidden = face.m_isHidden;
  face.m_isRemoved = face.m_isHidden = false;
  face.Flip();
  face.m_isRemoved = removed;
  face.m_isHidden = hidden;
}

void MirrorInto(CModel& target, const CModel& source, float CVector::*axis) {
  // Mirroring a model into itself works from a copy, because the loops below append to the very
  // vectors they would otherwise be reading.
  const CModel copy = &source == &target ? source : CModel();
  const CModel& from = &source == &target ? copy : source;
  // Appended faces name appended vertices: with 8 vertices already in the target, source face {0,
  // 1, 2} becomes {8, 9, 10}.
  const int k = static_cast<int>(target.m_vertices.size());
  for (CVector v : from.m_vertices) {
    v.*axis = -(v.*axis);
    target.m_vertices.push_back(v);
  }
  // Every source face is copied with its flags, removed and hidden ones included.
  for (CFace face : from.m_faces) {
    for (int& v : face.m_vertices) v += k;
    ReverseCorners(face);
    target.m_faces.push_back(std::move(face));
  }
}

// Splits `face` (3 or 4 corners) at the midpoint vertex m inserted on its edge `edge`; the
// corner at m takes the UV of corner `edge`. Returns the faces appended.
int SplitAtEdge(CModel& model, const CFace& face, int edge, int m) {
  const int mat = face.m_material;
  const CUV um = UVAt(face, edge);
  // Corners and UVs are counted from `edge`, so c(0) and c(1) are the ends of the split edge and m
  // lies between them. Example: triangle {4, 5, 6} split on edge 1 gives {5, m, 4} and {m, 6, 4}.
  auto c = [&](int k) { return Corner(face, edge, k); };
  auto u = [&](int k) { return CornerUV(face, edge, k); };
  if (face.CornerCount() == 3) {
    AppendFace(model, mat, {c(0), m, c(2)}, {u(0), um, u(2)});
    AppendFace(model, mat, {m, c(1), c(2)}, {um, u(1), u(2)});
    return 2;
  }
  // A quad becomes three triangles, each holding m: {c0, m, c3}, {m, c1, c2} and {m, c2, c3}.
  AppendFace(model, mat, {c(0), m, c(3)}, {u(0), um, u(3)});
  AppendFace(model, mat, {m, c(1), c(2)}, {um, u(1), u(2)});
  AppendFace(model, mat, {m, c(2), c(3)}, {um, u(2), u(3)});
  return 3;
}

// A triangle or quad whose corners all name vertices, live and visible, with `edge` its own.
bool IsDiagonalFace(const CModel& model, int f, int edge, int minCorners, int maxCorners) {
  if (!IsIndex(model.m_faces, f)) return false;
  const CFace& face = model.m_faces[f];
  const int n = face.CornerCount();
  if (!face.IsLiveAndVisible() || n < minCorners || n > maxCorners || edge < 0 || edge >= n) return false;
  for (int v : face.m_vertices)
    if (!model.IsVertexIndex(v)) return false;
  return true;
}

}  // namespace

bool EdgesMatch(const CFace& a, int i, const CFace& b, int j) {
  const int na = a.CornerCount(), nb = b.CornerCount();
  if (i < 0 || i >= na || j < 0 || j >= nb) return false;
  const int a0 = a.m_vertices[i], a1 = a.m_vertices[(i + 1) % na];
  const int b0 = b.m_vertices[j], b1 = b.m_vertices[(j + 1) % nb];
  return (a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0);
}

// ---- appending faces ----

void AddQuad(CModel& model, int material, int v0, int v1, int v2, int v3) {
  CFace face(material);
  face.SetVertices({v0, v1, v2, v3});
  face.m_uvs.assign(4, CUV());
  model.m_faces.push_back(std::move(face));
}

void AddTriangle(CModel& model, int material, int v0, int v1, int v2) {
  CFace face(material);
  face.SetVertices({v0, v1, v2});
  face.m_uvs.assign(3, CUV());
  model.m_faces.push_back(std::move(face));
}

// ---- mirror copy ----

void CopySelectedFacesToClipboard(CCentigrade& scene, const CModel& model) {
  CModel& clipboard = scene.m_clipboard;
  // The clipboard is emptied first, so it is empty on every early return.
  clipboard = CModel();
  if (!scene.m_facesSelectable) return;
  if (model.m_isRemoved || !model.IsShown()) return;
  // Maps each source vertex to its clipboard copy, -1 until it is copied, so a vertex shared by
  // several selected faces is copied once.
  std::vector<int> copied(model.m_vertices.size(), -1);
  for (const CFace& face : model.m_faces) {
    if (!face.m_isSelected) continue;
    if (!model.HasValidCorners(face)) continue;
    CopyFaceWithVertices(clipboard, model, face, copied);
  }
}

// The plane names the two coordinates kept; the third is negated, z for XY.
void CModel::MirrorCopyXY(const CModel& source) { MirrorInto(*this, source, &CVector::m_z); }
void CModel::MirrorCopyYZ(const CModel& source) { MirrorInto(*this, source, &CVector::m_x); }
void CModel::MirrorCopyZX(const CModel& source) { MirrorInto(*this, source, &CVector::m_y); }

namespace {

void MirrorCopyAll(CCentigrade& scene, COperation* step, void (CModel::*mirror)(const CModel&)) {
  const CVector before = scene.m_position;
  const size_t n = scene.m_models.size();
  if (step) {
    // Resized rather than reassigned. Each model then appends its face count, as a one-element
    // list, and its vertex count from before the mirror, which is where its appended faces and
    // vertices begin.
    step->m_undoIndexLists.resize(n);
    step->m_undoIndices.resize(n);
  }
  for (size_t i = 0; i < n; ++i) {
    CModel& model = scene.m_models[i];
    // The clipboard is refilled for each model, so each mirror appends only that model's own
    // selection, and the clipboard ends holding the last model's.
    CopySelectedFacesToClipboard(scene, model);
    if (step) {
      step->m_undoIndexLists[i].push_back({static_cast<int>(model.m_faces.size())});
      step->m_undoIndices[i].push_back(static_cast<int>(model.m_vertices.size()));
    }
    (model.*mirror)(scene.m_clipboard);
    model.UpdateNormals();
  }
  scene.UpdateGizmoCenter();
  KeepCentresInStep(scene, before, step);
  scene.Render();
}

}  // namespace

void CCentigrade::MirrorCopyXY(COperation* step) { MirrorCopyAll(*this, step, &CModel::MirrorCopyXY); }
void CCentigrade::MirrorCopyYZ(COperation* step) { MirrorCopyAll(*this, step, &CModel::MirrorCopyYZ); }
void CCentigrade::MirrorCopyZX(COperation* step) { MirrorCopyAll(*this, step, &CModel::MirrorCopyZX); }

// ---- triangulation ----

int CModel::TriangulateFace(int f) {
  if (!IsIndex(m_faces, f)) return 0;
  // A copy, because AppendFace pushes onto m_faces and may reallocate it; q points into the copy.
  // Example: quad {0, 1, 2, 3} becomes {0, 1, 2} and {2, 3, 0}, split on the diagonal from 0 to 2.
  const CFace quad = m_faces[f];
  if (!quad.IsLiveAndVisible() || !quad.m_isSelected || quad.CornerCount() != 4) return 0;
  const int* q = quad.m_vertices.data();
  const CUV u[4] = {UVAt(quad, 0), UVAt(quad, 1), UVAt(quad, 2), UVAt(quad, 3)};
  AppendFace(*this, quad.m_material, {q[0], q[1], q[2]}, {u[0], u[1], u[2]});
  AppendFace(*this, quad.m_material, {q[2], q[3], q[0]}, {u[2], u[3], u[0]});
  m_faces[f].m_isRemoved = true;  // stays selected: undo finds it by that
  return 2;
}

void CModel::TriangulateSelected(std::vector<std::vector<int>>& lists) {
  // Unlike SaveCorners, this saves the corners of every face, removed and hidden ones included.
  lists.assign(m_faces.size(), {});
  for (size_t f = 0; f < m_faces.size(); ++f) lists[f].assign(m_faces[f].m_vertices.begin(), m_faces[f].m_vertices.end());
  // The appended triangles are visited too and, not being selected quads, left alone.
  for (int f = 0; f < static_cast<int>(m_faces.size()); ++f) TriangulateFace(f);
}

void CCentigrade::TriangulateSelected(COperation* step) {
  // Models that are not editable keep an empty entry.
  if (step) step->m_undoIndexLists.resize(m_models.size());
  std::vector<std::vector<int>> scratch;
  for (size_t i = 0; i < m_models.size(); ++i) {
    CModel& model = m_models[i];
    if (!model.IsEditable()) continue;
    model.TriangulateSelected(step ? step->m_undoIndexLists[i] : scratch);
    model.UpdateNormals();
  }
  ClearSelection();
  ClearMarks();
  Render();
}

// ---- diagonal tools ----

bool CModel::FindDiagonalNeighbour(int face, int edge, int minCorners, int maxCorners, int& other,
                                   int& otherEdge) const {
  if (!IsIndex(m_faces, face)) return false;
  const CFace& a = m_faces[face];
  if (!a.IsLiveAndVisible()) return false;
  // The first face in index order, other than `face`, that is live and visible, has an allowed
  // corner count and has an edge on the same two vertices wins. An out-of-range `edge` matches
  // nothing.
  for (int b = 0; b < static_cast<int>(m_faces.size()); ++b) {
    if (b == face) continue;
    const CFace& candidate = m_faces[b];
    const int n = candidate.CornerCount();
    if (!candidate.IsLiveAndVisible() || n < minCorners || n > maxCorners) continue;
    for (int j = 0; j < n; ++j) {
      if (EdgesMatch(a, edge, candidate, j)) {
        other = b;
        otherEdge = j;
        return true;
      }
    }
  }
  return false;
}

bool CModel::SwapDiagonal(int a, int e) {
  int b = -1, j = 0;
  if (!IsDiagonalFace(*this, a, e, 3, 3) || !FindDiagonalNeighbour(a, e, 3, 3, b, j)) return false;
  // Copies, since AppendFace may reallocate m_faces. Corners count from each shared edge: ca(0),
  // ca(1) and cb(0), cb(1) are its ends, and ca(2) and cb(2) are the corners opposite it. Example:
  // A {0, 1, 2} with e = 0 and B {1, 0, 3} with j = 0 give {1, 2, 3} and {0, 3, 2}, so diagonal
  // 0–1 becomes 2–3.
  const CFace A = m_faces[a], B = m_faces[b];
  auto ca = [&](int k) { return Corner(A, e, k); };
  auto ua = [&](int k) { return CornerUV(A, e, k); };
  auto cb = [&](int k) { return Corner(B, j, k); };
  auto ub = [&](int k) { return CornerUV(B, j, k); };
  AppendFace(*this, A.m_material, {ca(1), ca(2), cb(2)}, {ua(1), ua(2), ub(2)});
  // Retire indexes m_faces afresh after the append rather than using a reference taken before it.
  Retire(m_faces[a]);
  AppendFace(*this, B.m_material, {cb(1), cb(2), ca(2)}, {ub(1), ub(2), ua(2)});
  Retire(m_faces[b]);
  return true;
}

bool CModel::DeleteDiagonal(int a, int e) {
  int b = -1, j = 0;
  if (!IsDiagonalFace(*this, a, e, 3, 3) || !FindDiagonalNeighbour(a, e, 3, 3, b, j)) return false;
  const CFace A = m_faces[a], B = m_faces[b];
  // The quad runs round A from the far end of the shared edge and adds B's opposite corner: the
  // example above gives {1, 2, 0, 3}, without the edge 0–1.
  AppendFace(*this, A.m_material, {Corner(A, e, 1), Corner(A, e, 2), Corner(A, e, 0), Corner(B, j, 2)},
             {CornerUV(A, e, 1), CornerUV(A, e, 2), CornerUV(A, e, 0), CornerUV(B, j, 2)});
  Retire(m_faces[a]);
  Retire(m_faces[b]);
  return true;
}

int CModel::AddVertexOnDiagonal(int a, int e) {
  int b = -1, j = 0;
  // Only a triangle or quad can be split; anything else would leave a vertex and half an edit.
  if (!IsDiagonalFace(*this, a, e, 3, 4) || !FindDiagonalNeighbour(a, e, 3, INT_MAX, b, j)) return 0;
  const CFace A = m_faces[a], B = m_faces[b];
  const int nA = A.CornerCount();
  const CVector& p = m_vertices[A.m_vertices[e]];
  const CVector& q = m_vertices[A.m_vertices[(e + 1) % nA]];
  // The midpoint is computed from p and q before the push runs, since the push may reallocate
  // m_vertices and leave both references dangling.
  const int m = static_cast<int>(m_vertices.size());
  m_vertices.push_back((p + q) / 2);  // no flags set
  int added = SplitAtEdge(*this, A, e, m);
  Retire(m_faces[a]);
  // The neighbour may have any corner count from 3 up, and it is split only when it is a triangle
  // or quad; a larger one stays as it is. The return counts every face appended: 2 or 3 for A plus
  // 2 or 3 for B.
  if (B.CornerCount() <= 4) {
    added += SplitAtEdge(*this, B, j, m);
    Retire(m_faces[b]);
  }
  return added;
}
