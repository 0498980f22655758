/*
 * Provides the geometry that models rely on: vector products, per-face normals, a smoothing-angle
 * threshold, a vertex-to-face lookup table, default texture coordinates, 4x4 matrix inversion and
 * ray-triangle tests. The functions keep no shared state. The face table reuses its two vectors
 * from build to build and grows them only when their capacity is too small. The ray tests share
 * one routine, and a flag decides whether a hit must fall inside the triangle.
 */
#include "scene/Geometry.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "platform/LargeBlocks.h"

CVector Cross(const CVector& a, const CVector& b) {
  return CVector(a.m_y * b.m_z - a.m_z * b.m_y, a.m_z * b.m_x - a.m_x * b.m_z, a.m_x * b.m_y - a.m_y * b.m_x);
}

float Dot(const CVector& a, const CVector& b) { return a.m_x * b.m_x + a.m_y * b.m_y + a.m_z * b.m_z; }

// ---- face normals, the smoothing test, the vertex face table (the pass itself: NormalPass.cpp) ----

void CModel::ComputeFaceNormals() {
  for (CFace& face : m_faces) {
    if (face.m_isRemoved || face.CornerCount() < 3) continue;
    const CVector& p0 = m_vertices[face.m_vertices[0]];
    const CVector& p1 = m_vertices[face.m_vertices[1]];
    const CVector& p2 = m_vertices[face.m_vertices[2]];
    // Only the first three corners set the normal. For p0=(0,0,0), p1=(1,0,0), p2=(0,1,0):
    // (-1,0,0)×(0,-1,0)=(0,0,1). A degenerate triangle has length 0 and gets +Z.
    CVector n = Cross(p0 - p1, p0 - p2);
    const float length = std::sqrt(Dot(n, n));
    face.m_normal = length != 0.0f ? n / length : CVector(0, 0, 1);
  }
}

namespace {

// The floats of [-1, 1] in order are the integers of [-Key(1), Key(1)].
int32_t Key(float f) {
  // Turns the sign-magnitude bits into an integer whose order matches the order of the floats, so
  // neighbouring keys are neighbouring floats; -0 and +0 both become 0.
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  const int32_t magnitude = static_cast<int32_t>(bits & 0x7FFFFFFFu);
  return (bits >> 31) ? -magnitude : magnitude;
}

float FromKey(int32_t key) {
  // The inverse of Key; key 0 gives +0.
  const uint32_t bits = key < 0 ? (static_cast<uint32_t>(-key) | 0x80000000u) : static_cast<uint32_t>(key);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

}  // namespace

SmoothingTest::SmoothingTest(float limit) {
  auto passes = [limit](float d) { return std::acos(d) < limit; };
  if (!passes(1.0f)) {
    m_threshold = std::numeric_limits<float>::quiet_NaN();  // nothing passes
  } else if (passes(-1.0f)) {
    m_threshold = -std::numeric_limits<float>::infinity();  // everything passes (clamped to -1)
  } else {
    // The lowest float that passes.
    int32_t lo = -Key(1.0f), hi = Key(1.0f);  // lo fails, hi passes
    // acos falls as d rises, so the passing values form a range reaching up to 1. The search keeps
    // lo failing and hi passing until the two keys are neighbours, so the threshold is the lowest
    // passing float.
    while (hi - lo > 1) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (passes(FromKey(mid)))
        hi = mid;
      else
        lo = mid;
    }
    m_threshold = FromKey(hi);
  }
}

namespace {

// Fills a vertex face table: count each vertex's entries into the slot after it, sum the
// counts into starts, fill each run by moving its start along, then move the starts back by
// one slot. `kOnce` lists a face once at a vertex it names twice, and leaves out hidden faces.
template <bool kOnce>
void FillVertexFaces(const std::vector<CFace>& faces, size_t vertexCount, std::vector<uint32_t>& start,
                     std::vector<int>& list) {
  auto listed = [](const CFace& face) { return kOnce ? face.IsLiveAndVisible() : !face.m_isRemoved; };
  // Corner k's vertex, or -1 when the corner names none or (once) an earlier corner named it.
  auto entryAt = [vertexCount](const CFace& face, size_t k) {
    const int v = face.m_vertices[k];
    // Corners that name no vertex in range are left out of the table rather than rejected.
    if (v < 0 || static_cast<size_t>(v) >= vertexCount) return -1;
    if (kOnce)
      for (size_t j = 0; j < k; ++j)
        if (face.m_vertices[j] == v) return -1;
    return v;
  };
  // Clearing first means the reserve has no old entries to copy into the new storage.
  if (start.capacity() < vertexCount + 1) {
    start.clear();
    kestrin::ReserveLarge(start, vertexCount + 1);
  }
  start.assign(vertexCount + 1, 0);
  size_t total = 0;
  for (const CFace& face : faces) {
    if (!listed(face)) continue;
    for (size_t k = 0; k < face.m_vertices.size(); ++k) {
      const int v = entryAt(face, k);
      if (v < 0) continue;
      // Each count goes in the slot after its vertex. If vertex 0 has 2 entries and vertex 1 has
      // 1, start is [0,2,1], and the sum below turns it into [0,2,3].
      ++start[static_cast<size_t>(v) + 1];
      ++total;
    }
  }
  // The starts are 32-bit, so a table with more entries is reported as out of memory.
  if (total > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  for (size_t v = 1; v <= vertexCount; ++v) start[v] += start[v - 1];
  if (list.capacity() < total) {
    list.clear();
    kestrin::ReserveLarge(list, total);
  }
  list.resize(total);
  const int faceCount = static_cast<int>(faces.size());
  for (int f = 0; f < faceCount; ++f) {
    const CFace& face = faces[f];
    if (!listed(face)) continue;
    for (size_t k = 0; k < face.m_vertices.size(); ++k) {
      const int v = entryAt(face, k);
      if (v < 0) continue;
      // Each start moves past its run as it fills, so [0,2,3] becomes [2,3,3].
      list[start[static_cast<size_t>(v)]++] = f;
    }
  }
  // Shifting back by one slot gives [0,2,3] again, so the faces of v are list[start[v]] up to
  // list[start[v+1]].
  for (size_t v = vertexCount; v > 0; --v) start[v] = start[v - 1];
  start[0] = 0;
}

}  // namespace

void VertexFaceTable::Build(const std::vector<CFace>& faces, size_t vertexCount, Listing listing) {
  if (listing == Listing::kLiveAndVisibleOnce)
    FillVertexFaces<true>(faces, vertexCount, m_start, m_faces);
  else
    FillVertexFaces<false>(faces, vertexCount, m_start, m_faces);
}

// ---- default UVs ----

void CModel::AssignDefaultUVs() {
  // Corners 0 to 3 take (0,0), (0,1), (1,1), (1,0) in order. Faces with fewer than three corners
  // keep their UVs.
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

// Gauss-Jordan elimination: each row operation that turns a into the identity is applied to b too,
// so b ends as the inverse. a is changed in place.
bool Invert(double a[4][4], float out[16]) {
  double b[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    // Partial pivoting: a zero (or tiny) diagonal element must not poison an invertible matrix.
    int pivot = i;
    for (int r = i + 1; r < 4; ++r)
      if (std::fabs(a[r][i]) > std::fabs(a[pivot][i])) pivot = r;
    // On a zero or non-finite pivot the result is false and out is not written.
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

// Both matrices are row-major (element 4*r+c) and are worked in double.
bool InvertMatrix4x4(const float in[16], float out[16]) {
  double a[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) a[r][c] = in[4 * r + c];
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
  // A determinant within 0.001 of zero means the ray runs nearly parallel to the plane, so there
  // is no hit.
  if (static_cast<double>(det) >= -0.001 && static_cast<double>(det) <= 0.001) return false;
  const CVector s = origin - p0;
  const CVector q = Cross(s, e1);
  const float U = Dot(s, p);
  const float V = Dot(direction, q);
  // U and V are compared with det before any division, and the tests flip for a negative det. The
  // sign of t is never checked, so hits behind the origin count.
  if (bounded) {
    if (static_cast<double>(det) > 0.001) {
      if (U < 0.0f || U > det || V < 0.0f || U + V > det) return false;
    } else {
      if (U > 0.0f || U < det || V > 0.0f || U + V < det) return false;
    }
  }
  const float inv = 1.0f / det;
  // Origin (0.25,0.25,1) with direction (0,0,-1) against (0,0,0), (1,0,0), (0,1,0) gives det=1,
  // t=1, u=0.25 and v=0.25; u weights p1 and v weights p2.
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
