#include "operations/PolygonTool.h"

#include <algorithm>
#include <cmath>

#include "operations/PickHits.h"
#include "platform/Cp932.h"
#include "platform/Host.h"
#include "platform/Numbers.h"
#include "scene/Geometry.h"
#include "scene/ViewMath.h"

namespace {

bool Near(const CVector& a, const CVector& b) {
  return std::fabs(a.m_x - b.m_x) < kSameCornerDistance && std::fabs(a.m_y - b.m_y) < kSameCornerDistance &&
         std::fabs(a.m_z - b.m_z) < kSameCornerDistance;
}

// The corner count the tool builds; a value from a damaged document counts as the nearest kind.
int CornersPerFace(const CCentigrade& scene) { return std::clamp(scene.m_verticesPerFace, 2, 4); }

bool ValidCurrentModel(const CCentigrade& scene) {
  return IsIndex(scene.m_models, scene.m_currentModel) && !scene.m_models[scene.m_currentModel].m_isRemoved;
}

// Whether the face under construction agrees with its clicks: n corners, one face of n
// corners, and n clicks (besides the one picking may just have appended).
bool UnderConstructionAgrees(const CCentigrade& scene, int clicksBefore) {
  const int n = static_cast<int>(scene.m_polygon.m_vertices.size());
  if (n == 0) return clicksBefore == 0;
  return n <= 3 && !scene.m_polygon.m_faces.empty() && scene.m_polygon.m_faces[0].CornerCount() == n &&
         clicksBefore == n;
}

void StartFace(CModel& polygon, const CVector& p, int material) {
  polygon = CModel();
  polygon.m_vertices.push_back(p);
  CFace face(material);
  face.AddVertex(0);
  polygon.m_faces.push_back(face);
}

void AddCorner(CModel& polygon, const CVector& p) {
  polygon.m_faces[0].AddVertex(static_cast<int>(polygon.m_vertices.size()));
  polygon.m_vertices.push_back(p);
}

// Copies face 0 of the polygon model into `target`; corner i follows click i. Returns false
// (and changes nothing) when there is no face to copy.
bool CopyFaceInto(CCentigrade& scene, CModel& target) {
  CModel& polygon = scene.m_polygon;
  if (polygon.m_faces.empty()) return false;
  const int m = static_cast<int>(polygon.m_vertices.size());
  std::vector<int> corners(m);
  int next = static_cast<int>(target.m_vertices.size());
  for (int i = 0; i < m; ++i) {
    const FaceToolClick* click = i < static_cast<int>(scene.m_clicks.size()) ? &scene.m_clicks[i] : nullptr;
    if (!click || click->m_vertex < 0) {
      corners[i] = next++;
      target.m_vertices.push_back(polygon.m_vertices[i]);
    } else if (click->m_model == scene.m_currentModel && target.IsVertexIndex(click->m_vertex)) {
      corners[i] = click->m_vertex;  // a vertex of the target itself is reused
    } else {
      corners[i] = next++;
      target.m_vertices.push_back(click->m_position);
    }
  }
  CFace face(polygon.m_faces[0].m_material);
  face.SetVertices(corners);
  // Only the new face gets the default UVs: a mapping the other faces have stays.
  if (m >= 3) {
    static const float kU[4] = {0, 0, 1, 1};
    static const float kV[4] = {0, 1, 1, 0};
    face.m_uvs.resize(m);
    for (int k = 0; k < m && k < 4; ++k) face.m_uvs[k] = CUV(kU[k], kV[k]);
  }
  polygon.m_faces[0].SetVertices(corners);
  target.m_faces.push_back(face);
  target.UpdateNormals();
  return true;
}

}  // namespace

bool UpdatePointerPlane(CCentigrade& scene) {
  if (IsFaceToolClick(scene.m_toolMode)) {
    const CVector anchor = scene.m_clicks.empty() ? CVector() : scene.m_clicks.back().m_position;
    scene.m_pointerPlane.BuildPointerTriangle(scene.m_modelview, CVector(anchor.m_x, anchor.m_y, anchor.m_z));
    return true;
  }
  if (scene.m_toolMode == kStepKnifeDrag) {
    scene.m_pointerPlane.BuildPointerTriangle(scene.m_modelview, CVector());
    return true;
  }
  return false;
}

// ---- the pointer plane ----

void CModel::BuildPointerTriangle(const float m[16], const CVector& a) {
  Reset();
  const CVector right(m[0], m[4], m[8]);
  const CVector up(m[1], m[5], m[9]);
  m_vertices.push_back(a + up * 100.0f);
  m_vertices.push_back(a - right * 100.0f - up * 100.0f);
  m_vertices.push_back(a + right * 100.0f - up * 100.0f);
  CFace face(0);
  face.SetVertices({0, 1, 2});
  m_faces.push_back(face);
}

bool CModel::UnprojectToPlane(float x, float y, float w, float h, const float modelview[16],
                              const double projection[16], CVector& point) const {
  if (m_vertices.size() < 3 || !(w > 0) || !(h > 0)) return false;
  const float p0 = static_cast<float>(projection[0]);
  const float p5 = static_cast<float>(projection[5]);
  if (p0 == 0.0f || p5 == 0.0f) return false;
  const float nx = (2.0f * x / w - 1.0f) / p0;
  const float ny = -((2.0f * y / h - 1.0f) / p5);
  float n[16];
  if (!InvertMatrix4x4(modelview, n)) return false;
  const CVector origin(n[12], n[13], n[14]);
  const CVector direction(nx * n[0] + ny * n[4] - n[8], nx * n[1] + ny * n[5] - n[9], nx * n[2] + ny * n[6] - n[10]);
  const CVector shift(point.m_x, point.m_y, point.m_z);
  float t = 0;
  if (!IntersectRayTriangleUnbounded(origin, direction, m_vertices[0] + shift, m_vertices[1] + shift,
                                     m_vertices[2] + shift, &t))
    return false;
  const CVector hit = origin + direction * t;
  if (!std::isfinite(hit.m_x) || !std::isfinite(hit.m_y) || !std::isfinite(hit.m_z)) return false;
  point.m_x = hit.m_x;
  point.m_y = hit.m_y;
  point.m_z = hit.m_z;
  return true;
}

namespace {
// A view pixel on the pointer plane (moved by `point` on the way in), through the projection
// and viewport the view draws and picks with.
bool UnprojectThroughView(const CCentigrade& scene, float x, float y, CVector& point) {
  double projection[16];
  viewmath::ViewProjection(projection, scene.m_viewAngle, scene.m_viewWidth, scene.m_viewHeight);
  return scene.m_pointerPlane.UnprojectToPlane(x, y, static_cast<float>(viewmath::ViewportPixels(scene.m_viewWidth)),
                                               static_cast<float>(viewmath::ViewportPixels(scene.m_viewHeight)),
                                               scene.m_modelview, projection, point);
}
}  // namespace

CVector CCentigrade::UnprojectToPointerPlane(const CVector& offset, int x, int y) const {
  CVector point(offset.m_x, offset.m_y, offset.m_z);
  if (!UnprojectThroughView(*this, static_cast<float>(x), static_cast<float>(y), point))
    return CVector(offset.m_x, offset.m_y, offset.m_z);
  return point;
}

// ---- clicks ----

CString CCentigrade::ClickFaceTool(float x, float y, int& model, int& vertex, CVector& position) {
  const int corners = CornersPerFace(*this);
  const int clicks = static_cast<int>(m_clicks.size());
  int n = static_cast<int>(m_polygon.m_vertices.size());
  // Picking appends the existing vertex the click hit; a free point has no click yet.
  const bool onVertex = clicks > n;

  // Without a model to take the face nothing is placed (and the click records nothing).
  if (!ValidCurrentModel(*this)) {
    if (onVertex) m_clicks.pop_back();
    return "-1";
  }
  // A face under construction that does not agree with its clicks (a damaged document) is
  // started afresh rather than copied with corners that name nothing.
  if (!UnderConstructionAgrees(*this, onVertex ? clicks - 1 : clicks)) {
    const FaceToolClick picked = onVertex ? m_clicks.back() : FaceToolClick();
    m_polygon = CModel();
    m_clicks.clear();
    if (onVertex) m_clicks.push_back(picked);
    n = 0;
  }
  const CString text = kestrin::FormatD(n + 1);
  CModel& target = m_models[m_currentModel];

  if (onVertex) {
    const FaceToolClick& click = m_clicks.back();
    const CVector p = click.m_position;
    model = click.m_model;
    vertex = click.m_vertex;
    position = CVector(p.m_x, p.m_y, p.m_z);
    if (n == 0) {
      StartFace(m_polygon, p, m_currentMaterial);
    } else if (n < corners - 1) {
      AddCorner(m_polygon, p);
    } else {
      CommitPolygon(p, target, n);
      m_polygon = CModel();
      m_clicks.clear();
    }
    return text;
  }

  CVector p;
  if (!UnprojectThroughView(*this, x, y, p)) return "-1";
  for (const FaceToolClick& click : m_clicks) {
    if (Near(click.m_position, p)) {
      kestrin::CurrentHost().ShowMessage(kestrin::Cp932(kSameVertexMessage));
      return "-1";
    }
  }

  position = p;
  const int k = static_cast<int>(target.m_vertices.size());
  model = -1;
  vertex = k + n;
  if (n == 0) {
    m_clicks.clear();
    m_clicks.emplace_back(-1, 0, p);
    StartFace(m_polygon, p, m_currentMaterial);
  } else if (n < corners - 1) {
    m_clicks.emplace_back(-1, n, p);
    AddCorner(m_polygon, p);
  } else {
    m_clicks.emplace_back(-1, n, p);
    CommitPolygon(p, target, n);
    m_polygon = CModel();
    m_clicks.clear();
  }
  return text;
}

void CCentigrade::CommitPolygon(const CVector& p, CModel& target, int corner) {
  if (m_polygon.m_faces.empty() || corner != static_cast<int>(m_polygon.m_vertices.size())) return;
  AddCorner(m_polygon, p);
  CopyFaceInto(*this, target);
}

int CCentigrade::CommitPartialPolygon() {
  int committed = 0;
  const int n = static_cast<int>(m_polygon.m_vertices.size());
  // A single corner makes no face.
  if (ValidCurrentModel(*this) && n >= 2 && UnderConstructionAgrees(*this, static_cast<int>(m_clicks.size())) &&
      CopyFaceInto(*this, m_models[m_currentModel]))
    committed = n;
  m_polygon = CModel();
  m_clicks.clear();
  return committed;
}
