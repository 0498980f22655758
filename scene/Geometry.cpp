#include "scene/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/LargeBlocks.h"
#include "platform/Pi.h"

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

namespace {

// The floats of [-1, 1] in order are the integers of [-Key(1), Key(1)].
int32_t Key(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  const int32_t magnitude = static_cast<int32_t>(bits & 0x7FFFFFFFu);
  return (bits >> 31) ? -magnitude : magnitude;
}

float FromKey(int32_t key) {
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
    if (v < 0 || static_cast<size_t>(v) >= vertexCount) return -1;
    if (kOnce)
      for (size_t j = 0; j < k; ++j)
        if (face.m_vertices[j] == v) return -1;
    return v;
  };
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
      ++start[static_cast<size_t>(v) + 1];
      ++total;
    }
  }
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
      list[start[static_cast<size_t>(v)]++] = f;
    }
  }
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

namespace {

struct CornerSum {
  float x = 0, y = 0, z = 0;
  size_t count = 0;
};

// The dot product the smoothing test reads, written once so that every way of summing reads
// the same float.
inline float PairDot(const float* other, const float* own) {
  return other[0] * own[0] + other[1] * own[1] + other[2] * own[2];
}

// The sum of the normals of the faces at a vertex (in the vertex's face order) that pass the
// smoothing test against `own`; face `self` (none when negative) counts without the test, and
// every face counts when `own` is null.
CornerSum SumAtVertex(const FaceIndexList& faces, const std::vector<float>& normals, const SmoothingTest& smooths,
                      const float* own, int self) {
  CornerSum sum;
  for (int f : faces) {
    const float* other = &normals[3 * static_cast<size_t>(f)];
    if (own && f != self && !smooths(PairDot(other, own))) continue;
    sum.x = sum.x + other[0];
    sum.y = sum.y + other[1];
    sum.z = sum.z + other[2];
    ++sum.count;
  }
  return sum;
}

// The sums of the normals that pass the smoothing test against one normal, at a vertex whose
// exact sums would cost too much: the vertex's normals in a tree of boxes, each box holding
// the sum of its normals in double. A box whose every normal passes (or fails) by a margin
// wider than the float dot product's rounding is taken (or left) whole; only the normals near
// the edge of the test are tested one by one, with the test itself. So the faces taken are
// exactly those of the list; the sum differs from the list-order float sum by rounding only.
class NormalTree {
 public:
  NormalTree(const FaceIndexList& faces, const std::vector<float>& normals) {
    m_points.reserve(faces.size());
    for (int f : faces) {
      const float* n = &normals[3 * static_cast<size_t>(f)];
      if (std::isnan(n[0]) || std::isnan(n[1]) || std::isnan(n[2])) continue;  // passes against nothing
      const Point p{{n[0], n[1], n[2]}};
      if (std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]))
        m_points.push_back(p);
      else
        m_unbounded.push_back(p);
    }
    if (!m_points.empty()) {
      m_nodes.emplace_back();
      Build(0, 0, static_cast<uint32_t>(m_points.size()));
    }
  }

  struct Sum {
    double x = 0, y = 0, z = 0;
    size_t count = 0;
    void Add(const float* n) { x += n[0], y += n[1], z += n[2], ++count; }
  };

  // The sum of the normals that pass against `own` (no component NaN).
  Sum Passing(const float* own, const SmoothingTest& smooths) const {
    Sum sum;
    for (const Point& p : m_unbounded)
      if (smooths(PairDot(p.n, own))) sum.Add(p.n);
    if (m_points.empty()) return sum;
    if (!(std::isfinite(own[0]) && std::isfinite(own[1]) && std::isfinite(own[2]))) {
      for (const Point& p : m_points)
        if (smooths(PairDot(p.n, own))) sum.Add(p.n);
      return sum;
    }
    const double threshold = smooths.Threshold();
    const double q[3] = {own[0], own[1], own[2]};
    uint32_t stack[64];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
      const Node& node = m_nodes[stack[--depth]];
      // The dot products with the box's corners bound every exact one inside; `reach` bounds
      // the sum of the products' magnitudes, which bounds the float dot product's rounding.
      double lowest = 0, highest = 0, reach = 0;
      for (int a = 0; a < 3; ++a) {
        const double p = q[a] * node.lo[a], r = q[a] * node.hi[a];
        lowest += std::min(p, r);
        highest += std::max(p, r);
        reach += std::fabs(q[a]) * std::max(std::fabs(double{node.lo[a]}), std::fabs(double{node.hi[a]}));
      }
      // Within 1e37 no product or sum overflows a float, and three roundings stay far inside
      // a millionth of the reach.
      if (reach <= 1e37) {
        const double margin = reach * 1e-6 + 1e-40;
        if (lowest - margin >= threshold) {
          sum.x += node.sum[0], sum.y += node.sum[1], sum.z += node.sum[2], sum.count += node.count;
          continue;
        }
        if (highest + margin < threshold) continue;
      }
      if (node.left == kLeaf) {
        // Many copies of one normal make a leaf of any size: one test answers for them all.
        if (node.lo[0] == node.hi[0] && node.lo[1] == node.hi[1] && node.lo[2] == node.hi[2]) {
          if (smooths(PairDot(m_points[node.begin].n, own)))
            sum.x += node.sum[0], sum.y += node.sum[1], sum.z += node.sum[2], sum.count += node.count;
          continue;
        }
        for (uint32_t k = node.begin; k < node.end; ++k)
          if (smooths(PairDot(m_points[k].n, own))) sum.Add(m_points[k].n);
        continue;
      }
      stack[depth++] = node.left;
      stack[depth++] = node.left + 1;
    }
    return sum;
  }

 private:
  static constexpr uint32_t kLeaf = 0;  // no node has the root as its child
  static constexpr uint32_t kLeafSize = 8;

  struct Point {
    float n[3];
  };
  struct Node {
    float lo[3], hi[3];
    double sum[3];
    uint32_t count, begin, end;
    uint32_t left;  // the children are left and left + 1; kLeaf for a leaf
  };

  // Fills slot `index` with the node for points [begin, end) and those below it, split at the
  // median of the widest side, so the depth stays within log2 of the count (the stack above
  // holds 64).
  void Build(uint32_t index, uint32_t begin, uint32_t end) {
    Node node{};
    node.begin = begin, node.end = end, node.count = end - begin, node.left = kLeaf;
    for (int a = 0; a < 3; ++a) node.lo[a] = node.hi[a] = m_points[begin].n[a];
    double sum[3] = {0, 0, 0};
    for (uint32_t k = begin; k < end; ++k) {
      for (int a = 0; a < 3; ++a) {
        const float c = m_points[k].n[a];
        node.lo[a] = std::min(node.lo[a], c);
        node.hi[a] = std::max(node.hi[a], c);
        sum[a] += c;
      }
    }
    for (int a = 0; a < 3; ++a) node.sum[a] = sum[a];
    int widest = 0;
    for (int a = 1; a < 3; ++a)
      if (node.hi[a] - node.lo[a] > node.hi[widest] - node.lo[widest]) widest = a;
    if (end - begin > kLeafSize && node.hi[widest] > node.lo[widest]) {
      const uint32_t middle = begin + (end - begin) / 2;
      std::nth_element(m_points.begin() + begin, m_points.begin() + middle, m_points.begin() + end,
                       [widest](const Point& a, const Point& b) { return a.n[widest] < b.n[widest]; });
      // Both children side by side, so that a node names them with one index.
      node.left = static_cast<uint32_t>(m_nodes.size());
      m_nodes.emplace_back();
      m_nodes.emplace_back();
      Build(node.left, begin, middle);
      Build(node.left + 1, middle, end);
    }
    m_nodes[index] = node;
  }

  std::vector<Point> m_points;     // finite normals, reordered into the tree's boxes
  std::vector<Point> m_unbounded;  // normals with an infinite component, tested one by one
  std::vector<Node> m_nodes;
};

// The corners at a vertex that thousands of faces share (the middle of a fan, or a file that
// names one vertex in every face) would each read every other face there: the square of their
// number, minutes for a few hundred thousand. The sum a corner gets depends on its own face's
// normal only, so it is worked out once per vertex where every pair of the faces passes the
// smoothing test, once per distinct normal otherwise, and at once where nothing but the face
// itself passes (a line's zero normal passes against no face, not even its own). Each sum is
// still taken in the vertex's face order, so the normals are the same, bit for bit, as long
// as the distinct normals are few or the faces reading them cost at most kExactReads. Past
// that (a cone of a hundred thousand faces, every normal its own) the sums come from a
// NormalTree: the same faces, summed in double in another order.
class CrowdedVertex {
 public:
  static constexpr size_t kFaces = 64;
  static constexpr uint64_t kExactReads = uint64_t{1} << 22;
  static constexpr uint64_t kFewNormals = 64;

  CrowdedVertex(const FaceIndexList& faces, const std::vector<float>& normals, const SmoothingTest& smooths)
      : m_everyPairPasses(EveryPairPasses(faces, normals, smooths)) {
    if (m_everyPairPasses) {
      m_all = SumAtVertex(faces, normals, smooths, nullptr, -1);
    } else if (!smooths.NothingPasses()) {
      const uint64_t sums = ExactSums(faces, normals, smooths);
      if (sums > kFewNormals && sums * faces.size() > kExactReads)
        m_tree = std::make_unique<NormalTree>(faces, normals);
    }
  }

  // The sum for the corner of `face` (number `i`, normal `own`) at vertex `v`.
  CornerSum Sum(int i, const CFace& face, int v, const float* own, const FaceIndexList& faces,
                const std::vector<float>& normals, const SmoothingTest& smooths) {
    // Another face with the same normal passes if and only if the face itself would.
    const bool selfPasses = smooths(PairDot(own, own));
    if (selfPasses && m_everyPairPasses) return m_all;
    if (m_tree) return TreeSum(face, v, own, selfPasses, smooths);
    if (selfPasses) {
      const Key key{Bits(own[0]), Bits(own[1]), Bits(own[2])};
      auto it = m_byNormal.find(key);
      if (it == m_byNormal.end()) it = m_byNormal.emplace(key, SumAtVertex(faces, normals, smooths, own, -1)).first;
      return it->second;
    }
    // A normal that fails against itself fails against every face that shares it, so whether
    // any face passes against it is one answer for all of them.
    if (AnyPasses(own, faces, normals, smooths)) return SumAtVertex(faces, normals, smooths, own, i);
    // The face alone, once for each of its corners at this vertex (the list names it so often).
    CornerSum sum;
    for (int v2 : face.m_vertices)
      if (v2 == v) sum.x = sum.x + own[0], sum.y = sum.y + own[1], sum.z = sum.z + own[2], ++sum.count;
    return sum;
  }

 private:
  struct Key {
    uint32_t x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return static_cast<size_t>((k.x * 0x9E3779B97F4A7C15ull) ^ (k.y * 0xC2B2AE3D27D4EB4Full) ^ k.z);
    }
  };

  static uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
  }

  // How many times the exact sums would read the vertex's whole face list: once per distinct
  // normal that passes against itself, and (at most) once per listing of a normal that fails
  // against itself but is neither zero nor NaN (those pass against nothing and cost nothing).
  static uint64_t ExactSums(const FaceIndexList& faces, const std::vector<float>& normals,
                            const SmoothingTest& smooths) {
    std::unordered_map<Key, bool, KeyHash> distinct;
    uint64_t failing = 0;
    for (int f : faces) {
      const float* n = &normals[3 * static_cast<size_t>(f)];
      if (smooths(PairDot(n, n))) {
        distinct.emplace(Key{Bits(n[0]), Bits(n[1]), Bits(n[2])}, true);
      } else if (!(n[0] == 0 && n[1] == 0 && n[2] == 0) && !std::isnan(n[0] + n[1] + n[2])) {
        ++failing;
      }
    }
    return distinct.size() + failing;
  }

  // The tree's sum for one corner: the normals passing against its own, and its own face once
  // for each of its corners at the vertex when that normal fails against itself (so passes
  // nowhere in the tree). A corner whose normal passes nothing gets the list's sum exactly.
  CornerSum TreeSum(const CFace& face, int v, const float* own, bool selfPasses, const SmoothingTest& smooths) {
    NormalTree::Sum sum;
    if (!std::isnan(own[0]) && !std::isnan(own[1]) && !std::isnan(own[2])) {
      const Key key{Bits(own[0]), Bits(own[1]), Bits(own[2])};
      auto it = m_passing.find(key);
      if (it == m_passing.end()) it = m_passing.emplace(key, m_tree->Passing(own, smooths)).first;
      sum = it->second;
    }
    if (!selfPasses) {
      for (int v2 : face.m_vertices)
        if (v2 == v) sum.x += own[0], sum.y += own[1], sum.z += own[2], ++sum.count;
    }
    CornerSum corner;
    corner.x = static_cast<float>(sum.x);
    corner.y = static_cast<float>(sum.y);
    corner.z = static_cast<float>(sum.z);
    corner.count = sum.count;
    return corner;
  }

  // Whether any face at the vertex passes the smoothing test against `own`, which fails against
  // itself. A zero normal's products with finite normals are zeros, which fail as its own did,
  // and with others NaN, which never passes: nothing passes, and no face need be read.
  bool AnyPasses(const float* own, const FaceIndexList& faces, const std::vector<float>& normals,
                 const SmoothingTest& smooths) {
    if (smooths.NothingPasses() || (own[0] == 0 && own[1] == 0 && own[2] == 0)) return false;
    const Key key{Bits(own[0]), Bits(own[1]), Bits(own[2])};
    auto it = m_anyPasses.find(key);
    if (it == m_anyPasses.end()) {
      bool any = false;
      for (int f : faces) {
        if (smooths(PairDot(&normals[3 * static_cast<size_t>(f)], own))) {
          any = true;
          break;
        }
      }
      it = m_anyPasses.emplace(key, any).first;
    }
    return it->second;
  }

  // Whether every pair of the faces' normals passes, shown with room to spare for rounding:
  // all normals unit and within an angle a of their mean direction, where cos 2a clears the
  // threshold.
  static bool EveryPairPasses(const FaceIndexList& faces, const std::vector<float>& normals,
                              const SmoothingTest& smooths) {
    if (smooths.NothingPasses()) return false;
    double sx = 0, sy = 0, sz = 0;
    for (int f : faces) {
      const float* n = &normals[3 * static_cast<size_t>(f)];
      const double length = std::sqrt(double{n[0]} * n[0] + double{n[1]} * n[1] + double{n[2]} * n[2]);
      if (!std::isfinite(length) || std::fabs(length - 1) > 1e-4) return false;
      sx += n[0], sy += n[1], sz += n[2];
    }
    const double mean = std::sqrt(sx * sx + sy * sy + sz * sz);
    if (!(mean > 0)) return false;
    if (smooths.EverythingPasses()) return true;
    double lowest = 1;
    for (int f : faces) {
      const float* n = &normals[3 * static_cast<size_t>(f)];
      lowest = std::min(lowest, (n[0] * sx + n[1] * sy + n[2] * sz) / mean);
    }
    return lowest > 0 && 2 * lowest * lowest - 1 - 1e-3 >= smooths.Threshold();
  }

  bool m_everyPairPasses;
  CornerSum m_all;
  std::unordered_map<Key, CornerSum, KeyHash> m_byNormal;
  std::unordered_map<Key, bool, KeyHash> m_anyPasses;  // for normals that fail against themselves
  std::unique_ptr<NormalTree> m_tree;                  // past the budget of exact sums
  std::unordered_map<Key, NormalTree::Sum, KeyHash> m_passing;
};

}  // namespace

void CModel::UpdateNormals() {
  const float limit = kestrin::RadiansByTurn(m_smoothingAngle);
  const SmoothingTest smooths(limit);
  const size_t vertexCount = m_vertices.size();
  m_vertexInfo.Build(m_faces, vertexCount, VertexFaceTable::Listing::kNotRemovedPerCorner);

  ComputeFaceNormals();

  // The face normals side by side: the corners of a face read the normals of its neighbours
  // many times over, and face records are large.
  std::vector<float> normals;
  kestrin::ReserveLarge(normals, 3 * m_faces.size());
  for (const CFace& face : m_faces)
    normals.insert(normals.end(), {face.m_normal.m_x, face.m_normal.m_y, face.m_normal.m_z});

  // Each corner: the unweighted sum of its own face's normal and of the normals of the other
  // faces at its vertex that pass the smoothing test, in the vertex's face order, made unit.
  // A vertex of many faces is worked out once per vertex where it can be (see CrowdedVertex).
  std::unordered_map<int, CrowdedVertex> crowded;
  const int faceCount = static_cast<int>(m_faces.size());
  for (int i = 0; i < faceCount; ++i) {
    CFace& face = m_faces[i];
    if (face.m_isRemoved) continue;
    CornerNormals& corners = face.m_cornerNormals;
    corners.SetSize(face.m_vertices.size());
    const float* own = &normals[3 * static_cast<size_t>(i)];
    const size_t n = corners.size();
    for (size_t k = 0; k < n; ++k) {
      const int v = face.m_vertices[k];
      if (v < 0 || static_cast<size_t>(v) >= vertexCount || m_vertices[v].m_isRemoved) {
        corners.Set(k, 0, 0, 1, 0);
        continue;
      }
      const FaceIndexList faces = m_vertexInfo.Faces(static_cast<size_t>(v));
      CornerSum sum;
      if (faces.size() > CrowdedVertex::kFaces) {
        auto it = crowded.find(v);
        if (it == crowded.end()) it = crowded.emplace(v, CrowdedVertex(faces, normals, smooths)).first;
        sum = it->second.Sum(i, face, v, own, faces, normals, smooths);
      } else {
        sum = SumAtVertex(faces, normals, smooths, own, i);
      }
      const float x = sum.x, y = sum.y, z = sum.z;
      const size_t count = sum.count;
      const float length = std::sqrt(x * x + y * y + z * z);
      if (length != 0.0f) {
        const float scale = 1.0f / length;
        corners.Set(k, x * scale, y * scale, z * scale, count);
      } else {
        corners.Set(k, 0, 0, 1, count);
      }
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
