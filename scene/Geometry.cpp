#include "scene/Geometry.h"

#include <cmath>
#include <utility>

CVector Cross(const CVector& a, const CVector& b) {
  return CVector(a.m_y * b.m_z - a.m_z * b.m_y, a.m_z * b.m_x - a.m_x * b.m_z, a.m_x * b.m_y - a.m_y * b.m_x);
}

float Dot(const CVector& a, const CVector& b) { return a.m_x * b.m_x + a.m_y * b.m_y + a.m_z * b.m_z; }

// ---- normals and default UVs ----

void CModel::ComputeFaceNormals() {
  for (CFace& face : m_faces) {
    if (face.m_isRemoved || face.CornerCount() < 3) continue;
    const CVector& p0 = m_vertices[face.m_vertices[0]];
    const CVector& p1 = m_vertices[face.m_vertices[1]];
    const CVector& p2 = m_vertices[face.m_vertices[2]];
    CVector n = Cross(p0 - p1, p0 - p2);
    const float length = std::sqrt(Dot(n, n));
    face.m_normal = length != 0.0f ? n / length : CVector(0, 0, 1);
  }
}

void CModel::UpdateNormals() {
  const float limit = m_smoothingAngle / 360.0f * 6.2831855f;

  m_vertexInfo.resize(m_vertices.size());
  for (CVertex& info : m_vertexInfo) info.m_faceIndices.clear();
  const int faceCount = static_cast<int>(m_faces.size());
  for (int f = 0; f < faceCount; ++f) {
    const CFace& face = m_faces[f];
    if (face.m_isRemoved) continue;
    for (int v : face.m_vertices) m_vertexInfo[v].m_faceIndices.push_back(f);
  }
  for (CFace& face : m_faces) {
    if (face.m_isRemoved) continue;
    face.m_cornerNormals.resize(face.m_vertices.size());
    for (CVertex& corner : face.m_cornerNormals) corner.m_faceIndices.clear();
  }

  ComputeFaceNormals();

  for (int i = 0; i < faceCount; ++i) {
    CFace& face = m_faces[i];
    if (face.m_isRemoved) continue;
    const int n = face.CornerCount();
    for (int k = 0; k < n; ++k) {
      const int v = face.m_vertices[k];
      if (m_vertices[v].m_isRemoved) continue;
      auto& list = face.m_cornerNormals[k].m_faceIndices;
      for (int f : m_vertexInfo[v].m_faceIndices) {
        if (f != i) {
          // Rounding can push the dot of two parallel unit normals past 1, where acos has no
          // value; clamping keeps coplanar neighbours smoothed.
          float d = Dot(m_faces[f].m_normal, face.m_normal);
          d = d > 1.0f ? 1.0f : (d < -1.0f ? -1.0f : d);
          if (!(std::acos(d) < limit)) continue;
        }
        list.push_back(f);
      }
    }
  }

  for (CFace& face : m_faces) {
    if (face.m_isRemoved) continue;
    for (CVertex& corner : face.m_cornerNormals) {
      CVector sum;
      for (int f : corner.m_faceIndices) sum = sum + m_faces[f].m_normal;
      const float length = std::sqrt(Dot(sum, sum));
      corner.m_normal = length != 0.0f ? sum * (1.0f / length) : CVector(0, 0, 1);
    }
  }
}

void CModel::AssignDefaultUVs() {
  static const float kU[4] = {0, 0, 1, 1};
  static const float kV[4] = {0, 1, 1, 0};
  for (CFace& face : m_faces) {
    const int n = face.CornerCount();
    if (n < 3) continue;
    face.m_uvs.resize(n);
    for (int k = 0; k < n && k < 4; ++k) face.m_uvs[k] = CUV(kU[k], kV[k]);
  }
}

// ---- matrices ----

namespace {

bool Invert(double a[4][4], float out[16]) {
  double b[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    // Partial pivoting: a zero (or tiny) diagonal element must not poison an invertible matrix.
    int pivot = i;
    for (int r = i + 1; r < 4; ++r)
      if (std::fabs(a[r][i]) > std::fabs(a[pivot][i])) pivot = r;
    if (a[pivot][i] == 0.0 || !std::isfinite(a[pivot][i])) return false;
    if (pivot != i) {
      std::swap(a[i], a[pivot]);
      std::swap(b[i], b[pivot]);
    }
    const double inv = 1.0 / a[i][i];
    for (int c = 0; c < 4; ++c) {
      a[i][c] *= inv;
      b[i][c] *= inv;
    }
    for (int j = 0; j < 4; ++j) {
      if (j == i) continue;
      const double f = a[j][i];
      for (int c = 0; c < 4; ++c) {
        a[j][c] -= f * a[i][c];
        b[j][c] -= f * b[i][c];
      }
    }
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[4 * r + c] = static_cast<float>(b[r][c]);
  return true;
}

}  // namespace

bool InvertMatrix4x4(const float in[16], float out[16]) {
  double a[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) a[r][c] = in[4 * r + c];
  return Invert(a, out);
}

bool InvertMatrix4x4Transposed(const float in[16], float out[16]) {
  double a[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) a[r][c] = in[4 * c + r];
  return Invert(a, out);
}

// ---- rays ----

namespace {

bool RayTriangle(bool bounded, const CVector& origin, const CVector& direction, const CVector& p0, const CVector& p1,
                 const CVector& p2, float* t, float* u, float* v) {
  const CVector e1 = p1 - p0;
  const CVector e2 = p2 - p0;
  const CVector p = Cross(direction, e2);
  const float det = Dot(e1, p);
  if (static_cast<double>(det) >= -0.001 && static_cast<double>(det) <= 0.001) return false;
  const CVector s = origin - p0;
  const CVector q = Cross(s, e1);
  const float U = Dot(s, p);
  const float V = Dot(direction, q);
  if (bounded) {
    if (static_cast<double>(det) > 0.001) {
      if (U < 0.0f || U > det || V < 0.0f || U + V > det) return false;
    } else {
      if (U > 0.0f || U < det || V > 0.0f || U + V < det) return false;
    }
  }
  const float inv = 1.0f / det;
  if (t) *t = Dot(e2, q) * inv;
  if (u) *u = U * inv;
  if (v) *v = V * inv;
  return true;
}

}  // namespace

bool IntersectRayTriangleUnbounded(const CVector& origin, const CVector& direction, const CVector& p0,
                                   const CVector& p1, const CVector& p2, float* t, float* u, float* v) {
  return RayTriangle(false, origin, direction, p0, p1, p2, t, u, v);
}

bool IntersectRayTriangle(const CVector& origin, const CVector& direction, const CVector& p0, const CVector& p1,
                          const CVector& p2, float* t, float* u, float* v) {
  return RayTriangle(true, origin, direction, p0, p1, p2, t, u, v);
}

// ---- texts ----

void SplitString(const CString& text, const CString& separator, std::vector<CString>& fields) {
  fields.clear();
  if (separator.empty()) {
    if (!text.empty()) fields.push_back(text);
    return;
  }
  const char sep = separator[0];
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != sep) continue;
    fields.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  if (start < text.size()) fields.push_back(text.substr(start));
}
