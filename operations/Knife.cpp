/*
 * Cuts models along a knife surface. MakeKnifeQuad builds the surface from a drag and the eye
 * points. CCentigrade::KnifeCut then runs CModel::KnifeCut, WeldCutVertices and UpdateNormals on
 * each editable model and hands the undo data to the step. CModel::KnifeCut tests each edge of
 * each triangle or quad against the surface with CrossEdge and appends a marked vertex for each
 * crossing. It then flags the face removed and appends its pieces through SplitTriangle or
 * SplitQuad. WeldCutVertices merges marked vertices that lie close together and, given cut edges,
 * sit on the same source edge, so faces on both sides of an edge share one point.
 */
#include "operations/Knife.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/Numbers.h"
#include "scene/Geometry.h"

namespace {

// Rebuilds the vector from its three coordinates only, so no other member of the source reaches
// the result.
CVector Plain(const CVector& v) { return CVector(v.m_x, v.m_y, v.m_z); }

// A new face of the cut: the source face's material, UVs (0, 0), no flags.
void AddCutFace(CModel& model, int material, std::initializer_list<int> corners) {
  CFace face(material);
  for (int c : corners) face.AddVertex(c);
  // One UV slot per corner, so the UV count always matches the corner count.
  face.m_uvs.resize(corners.size());
  model.m_faces.push_back(face);
}

// Where the edge P -> Q crosses the surface, strictly between its ends.
bool CrossEdge(const KnifeQuad& q, const CVector& p0, const CVector& p1, CVector& hit) {
  const CVector d = p1 - p0;
  const float length = std::sqrt(d.m_x * d.m_x + d.m_y * d.m_y + d.m_z * d.m_z);
  // A zero-length edge takes the direction (0, 0, 1); its length of 0 then fails the t < length
  // test below, so it never counts as crossed.
  const CVector direction = length != 0.0f ? d / length : CVector(0, 0, 1);
  float t = 0;
  // The surface is tested as two triangles, the second only when the first misses.
  if (!IntersectRayTriangle(p0, direction, q.v1, q.v2, q.v3, &t) &&
      !IntersectRayTriangle(p0, direction, q.v1, q.v3, q.v4, &t))
    return false;
  // Direction has unit length, so t is a distance from P. A hit at either end or beyond is no
  // crossing: an edge of length 2 met at t = 2 lands on Q and is rejected.
  if (!(t > 0.0f && t < length)) return false;
  hit = Plain(p0) + direction * t;
  return true;
}

// Cut point m1 lies on edge h1 and m2 on edge h2, where edge k runs from f[k] to f[(k + 1) % 3];
// h2 < 0 means one point, else h1 < h2. Each piece lists its corners in the source's order around
// the face, so it faces the same way.
void SplitTriangle(CModel& model, int material, const int f[3], int h1, int h2, int m1, int m2) {
  // One point: the triangle becomes one quad with m1 inserted on its edge, e.g. h1 = 1 puts m1
  // between f[1] and f[2].
  if (h2 < 0) {
    if (h1 == 0) AddCutFace(model, material, {f[0], m1, f[1], f[2]});
    else if (h1 == 1) AddCutFace(model, material, {f[0], f[1], m1, f[2]});
    else AddCutFace(model, material, {f[0], f[1], f[2], m1});
    return;
  }
  // Two points: a triangle at the corner the two cut edges share, plus a quad for the rest; with
  // h1 = 0 and h2 = 1 that corner is f[1].
  if (h1 == 0 && h2 == 1) {
    AddCutFace(model, material, {m2, m1, f[1]});
    AddCutFace(model, material, {m1, m2, f[2], f[0]});
  } else if (h1 == 0 && h2 == 2) {
    AddCutFace(model, material, {m1, m2, f[0]});
    AddCutFace(model, material, {m2, m1, f[1], f[2]});
  } else {  // 1 and 2
    AddCutFace(model, material, {m2, m1, f[2]});
    AddCutFace(model, material, {m1, m2, f[0], f[1]});
  }
}

// Every piece has three or four corners, the only counts CModel::KnifeCut cuts, so a later cut can
// cut them again.
void SplitQuad(CModel& model, int material, const int f[4], int h1, int h2, int m1, int m2) {
  // One point: m1 is joined to a far corner, giving a triangle and a quad; h1 = 0 gives (f[0], m1,
  // f[3]) and (m1, f[1], f[2], f[3]), split along m1 to f[3].
  if (h2 < 0) {
    switch (h1) {
      case 0:
        AddCutFace(model, material, {f[0], m1, f[3]});
        AddCutFace(model, material, {m1, f[1], f[2], f[3]});
        break;
      case 1:
        AddCutFace(model, material, {m1, f[0], f[1]});
        AddCutFace(model, material, {m1, f[2], f[3], f[0]});
        break;
      case 2:
        AddCutFace(model, material, {f[0], m1, f[3]});
        AddCutFace(model, material, {m1, f[0], f[1], f[2]});
        break;
      default:
        AddCutFace(model, material, {m1, f[0], f[1]});
        AddCutFace(model, material, {m1, f[1], f[2], f[3]});
        break;
    }
    return;
  }
  // Edges are 0..3 and h1 < h2, so h1 * 4 + h2 names each pair once: 1, 2, 3, 6, 7 or 11. Adjacent
  // edges give a corner triangle and split the five-cornered rest into a triangle and a quad;
  // opposite edges (2 and 7) give two quads.
  const int pair = h1 * 4 + h2;
  switch (pair) {
    case 0 * 4 + 1:
      AddCutFace(model, material, {m2, m1, f[1]});
      AddCutFace(model, material, {m1, m2, f[0]});
      AddCutFace(model, material, {m2, f[2], f[3], f[0]});
      break;
    case 0 * 4 + 2:
      AddCutFace(model, material, {m2, m1, f[1], f[2]});
      AddCutFace(model, material, {m1, m2, f[3], f[0]});
      break;
    // Edges 3 and 0 meet at f[0], so (m1, m2, f[0]) is the corner triangle.
    case 0 * 4 + 3:
      AddCutFace(model, material, {m1, m2, f[0]});
      AddCutFace(model, material, {m2, m1, f[1]});
      AddCutFace(model, material, {m2, f[1], f[2], f[3]});
      break;
    case 1 * 4 + 2:
      AddCutFace(model, material, {m2, m1, f[2]});
      AddCutFace(model, material, {m1, m2, f[1]});
      AddCutFace(model, material, {m2, f[3], f[0], f[1]});
      break;
    case 1 * 4 + 3:
      AddCutFace(model, material, {m1, m2, f[0], f[1]});
      AddCutFace(model, material, {m2, m1, f[2], f[3]});
      break;
    default:  // 2 and 3
      AddCutFace(model, material, {m2, m1, f[3]});
      AddCutFace(model, material, {m1, m2, f[2]});
      AddCutFace(model, material, {m2, f[0], f[1], f[2]});
      break;
  }
}

// Equal index pairs match at once, since KnifeCut stores each pair smaller index first; otherwise
// the ends must sit at exactly equal coordinates, in either order.
bool SameEdge(const CModel& model, const std::pair<int, int>& a, const std::pair<int, int>& b) {
  if (a == b) return true;
  // Faces that do not share their corners (an unwelded mesh) still meet on one edge when its
  // ends lie at the same places.
  const auto at = [&model](int i) { return model.m_vertices[i]; };
  const auto same = [](const CVector& p, const CVector& q) {
    return p.m_x == q.m_x && p.m_y == q.m_y && p.m_z == q.m_z;
  };
  return (same(at(a.first), at(b.first)) && same(at(a.second), at(b.second))) ||
         (same(at(a.first), at(b.second)) && same(at(a.second), at(b.first)));
}

}  // namespace

// The far corners mirror the eye points through A and B: V1 = 2A - E, so with E at (0, 0, 0) and A
// at (1, 2, 3), V1 is (2, 4, 6). V3 and V4 are E and F themselves.
KnifeQuad MakeKnifeQuad(const CVector& a, const CVector& b, const CVector& e, const CVector& f) {
  KnifeQuad q;
  q.v1 = (a - e) + a;
  q.v2 = (b - f) + b;
  q.v3 = Plain(e);
  q.v4 = Plain(f);
  return q;
}

CString FormatKnifeEyePoints(const CVector& e, const CVector& f) {
  return kestrin::FormatF3(e.m_x, e.m_y, e.m_z) + "," + kestrin::FormatF3(f.m_x, f.m_y, f.m_z);
}

void CModel::KnifeCut(const CVector& v1, const CVector& v2, const CVector& v3, const CVector& v4,
                      std::vector<std::vector<int>>& undoLists, std::vector<int>& undoFlags,
                      std::vector<std::pair<int, int>>* cutEdges) {
  const KnifeQuad q{Plain(v1), Plain(v2), Plain(v3), Plain(v4)};
  const int vertexCount = static_cast<int>(m_vertices.size());
  // The undo list holds the vertex count before the cut; every cut point gets an index at or above
  // it.
  undoLists.push_back({vertexCount});
  const int faceCount = static_cast<int>(m_faces.size());
  // One flag per face present before the cut, set to 1 when that face is removed and replaced by
  // pieces.
  undoFlags.assign(faceCount, 0);

  // The loop stops at the count taken above, so pieces appended during the cut are not cut again
  // in this pass.
  for (int fi = 0; fi < faceCount; ++fi) {
    const CFace& face = m_faces[fi];
    if (!face.IsLiveAndVisible()) continue;
    const int c = face.CornerCount();
    if (c != 3 && c != 4) continue;
    int f[4] = {0, 0, 0, 0};
    bool valid = true;
    for (int k = 0; k < c; ++k) {
      f[k] = face.m_vertices[k];
      // Corners must name vertices that existed before the cut; a face with any other index is
      // skipped.
      valid = valid && f[k] >= 0 && f[k] < vertexCount;
    }
    if (!valid) continue;

    int h[2] = {-1, -1};
    CVector hit[2];
    int found = 0;
    // Edge k runs from corner k to the next, wrapping to corner 0. At most two crossings are
    // taken, in edge order, so h[0] < h[1] as the split helpers expect.
    for (int k = 0; k < c && found < 2; ++k) {
      if (CrossEdge(q, m_vertices[f[k]], m_vertices[f[(k + 1) % c]], hit[found])) h[found++] = k;
    }
    if (found == 0) continue;

    int m[2] = {-1, -1};
    for (int j = 0; j < found; ++j) {
      CVector point = hit[j];
      // The mark is what WeldCutVertices looks for.
      point.m_isMarked = true;
      m[j] = static_cast<int>(m_vertices.size());
      m_vertices.push_back(point);
      // One entry per new vertex, in the order the vertices are added; WeldCutVertices matches the
      // last cutEdges->size() vertices to these entries by position.
      if (cutEdges) {
        const int a = f[h[j]], b = f[(h[j] + 1) % c];
        cutEdges->emplace_back(std::min(a, b), std::max(a, b));
      }
    }
    // Read, and the face flagged through its index, before the split helpers append to m_faces, so
    // `face` is not used after m_faces grows.
    const int material = face.m_material;
    m_faces[fi].m_isRemoved = true;
    undoFlags[fi] = 1;
    if (c == 3)
      SplitTriangle(*this, material, f, h[0], h[1], m[0], m[1]);
    else
      SplitQuad(*this, material, f, h[0], h[1], m[0], m[1]);
  }
}

void CModel::WeldCutVertices(const std::vector<std::pair<int, int>>* cutEdges) {
  if (!IsEditable()) return;
  const int count = static_cast<int>(m_vertices.size());
  // Cut points are the last vertices: with 100 vertices and 4 cut edges, vertex 98 maps to entry
  // 2. A cutEdges longer than the vertex list makes firstCut negative, edgeOf then finds no edge,
  // and nothing merges.
  const int firstCut = cutEdges ? count - static_cast<int>(cutEdges->size()) : 0;
  const auto edgeOf = [&](int v) -> const std::pair<int, int>* {
    if (!cutEdges || v < firstCut || v >= count || firstCut < 0) return nullptr;
    return &(*cutEdges)[v - firstCut];
  };

  std::vector<int> marked;
  // Only live marked vertices take part; CCentigrade::KnifeCut clears marks before cutting, so
  // these are the current cut's points.
  for (int i = 0; i < count; ++i)
    if (!m_vertices[i].m_isRemoved && m_vertices[i].m_isMarked) marked.push_back(i);

  // target[k]: the vertex k is merged into (-1: kept). The first pair for k wins.
  std::vector<int> target(count, -1);
  std::vector<int> merged;
  for (int i : marked) {
    if (target[i] >= 0) continue;
    const CVector& vi = m_vertices[i];
    for (int k : marked) {
      if (k == i) continue;
      const CVector& vk = m_vertices[k];
      // Each axis must differ by strictly less than kKnifeWeldDistance; a pair exactly 1.0 apart
      // on any axis stays apart.
      if (!(std::fabs(vi.m_x - vk.m_x) < kKnifeWeldDistance && std::fabs(vi.m_y - vk.m_y) < kKnifeWeldDistance &&
            std::fabs(vi.m_z - vk.m_z) < kKnifeWeldDistance))
        continue;
      // Without cutEdges, closeness alone decides.
      if (cutEdges) {
        const auto* ei = edgeOf(i);
        const auto* ek = edgeOf(k);
        if (!ei || !ek || !SameEdge(*this, *ei, *ek)) continue;
      }
      if (target[k] < 0) {
        target[k] = i;
        merged.push_back(k);
      }
    }
  }
  // With no merge, faces and vertices are left untouched.
  if (merged.empty()) return;
  for (CFace& face : LiveVisibleFaces(m_faces)) {
    for (int& corner : face.m_vertices)
      if (corner >= 0 && corner < count && target[corner] >= 0) corner = target[corner];
  }
  // Merged vertices are flagged removed rather than erased, so no vertex index shifts.
  for (int k : merged) m_vertices[k].m_isRemoved = true;
}

CVector CCentigrade::GetEyePosition() const {
  float inverse[16];
  // The inverted modelview holds the eye's position in elements 12 to 14, its translation in
  // column-major layout; a matrix that cannot be inverted gives a default CVector.
  if (!InvertMatrix4x4(m_modelview, inverse)) return CVector();
  return CVector(inverse[12], inverse[13], inverse[14]);
}

void CCentigrade::KnifeCut(const CVector& a, const CVector& b, const CVector& e, const CVector& f, COperation* step) {
  const KnifeQuad q = MakeKnifeQuad(a, b, e, f);
  // Marks are cleared on every model first, so each weld sees only its own model's new cut points,
  // and again at the end so none stay marked.
  for (CModel& model : m_models) {
    model.ClearVertexMarks();
    model.ClearFaceMarks();
  }
  const size_t models = m_models.size();
  // Undo data is kept per model index and stays empty for models that are not editable.
  std::vector<std::vector<std::vector<int>>> lists(models);
  std::vector<std::vector<int>> flags(models);
  for (size_t i = 0; i < models; ++i) {
    CModel& model = m_models[i];
    if (!model.IsEditable()) continue;
    // A fresh edge list per model, since WeldCutVertices maps it onto that model's newest
    // vertices.
    std::vector<std::pair<int, int>> edges;
    model.KnifeCut(q.v1, q.v2, q.v3, q.v4, lists[i], flags[i], &edges);
    // Welding comes before normals, so normals are computed on the final faces.
    model.WeldCutVertices(&edges);
    model.UpdateNormals();
  }
  // Without a step the undo data is dropped.
  if (step) {
    step->m_undoIndexLists = std::move(lists);
    step->m_undoIndices = std::move(flags);
  }
  for (CModel& model : m_models) {
    model.ClearVertexMarks();
    model.ClearFaceMarks();
  }
  Render();
}
