// The normal pass: its tiers, their budgets and how far each may differ from the rule are told
// in NormalPass.h.
#include "scene/NormalPass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/LargeBlocks.h"
#include "platform/Pi.h"
#include "scene/Geometry.h"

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

// The normals at one vertex side by side, in the vertex's face order: the corners there read
// them over and over, and the faces' own order may scatter them over the whole model.
struct LocalNormals {
  std::vector<float> x, y, z;
  void Gather(const FaceIndexList& faces, const std::vector<float>& normals) {
    x.resize(faces.size()), y.resize(faces.size()), z.resize(faces.size());
    for (size_t j = 0; j < faces.size(); ++j) {
      const float* n = &normals[3 * static_cast<size_t>(faces[j])];
      x[j] = n[0], y[j] = n[1], z[j] = n[2];
    }
  }
  size_t size() const { return x.size(); }
};

// The sum of the normals at a vertex (its faces `faces`, their normals gathered in `local`), in
// its face order, that pass against `own`; face `self` (none when negative) counts without the
// test, and every face counts when `own` is null. The same floats as SumAtVertex.
CornerSum SumInOrder(const FaceIndexList& faces, const LocalNormals& local, const SmoothingTest& smooths,
                     const float* own, int self) {
  CornerSum sum;
  for (size_t j = 0; j < local.size(); ++j) {
    const float other[3] = {local.x[j], local.y[j], local.z[j]};
    if (own && faces[j] != self && !smooths(PairDot(other, own))) continue;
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
  explicit NormalTree(const LocalNormals& local) {
    m_points.reserve(local.size());
    for (size_t j = 0; j < local.size(); ++j) {
      const float n[3] = {local.x[j], local.y[j], local.z[j]};
      if (std::isnan(n[0]) || std::isnan(n[1]) || std::isnan(n[2])) continue;  // passes against nothing
      const Point p{{n[0], n[1], n[2]}};
      if (std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]))
        m_points.push_back(p);
      else
        m_unbounded.push_back(p);
    }
    if (!m_points.empty()) {
      // Every split halves its points, and only boxes of more than kLeafSize points split: at
      // most 4 n / kLeafSize + 1 nodes, reserved so that the list never doubles past them.
      m_nodes.reserve(4 * m_points.size() / kLeafSize + 1);
      m_nodes.emplace_back();
      Build(0, 0, static_cast<uint32_t>(m_points.size()));
    }
  }

  struct Sum {
    double x = 0, y = 0, z = 0;
    size_t count = 0;
    void Add(const float* n) { x += n[0], y += n[1], z += n[2], ++count; }
  };

  // The sum of the normals that pass against `own` (no component NaN); `work` counts the boxes
  // and normals read.
  Sum Passing(const float* own, const SmoothingTest& smooths, uint64_t& work) const {
    Sum sum;
    work += m_unbounded.size();
    for (const Point& p : m_unbounded)
      if (smooths(PairDot(p.n, own))) sum.Add(p.n);
    if (m_points.empty()) return sum;
    if (!(std::isfinite(own[0]) && std::isfinite(own[1]) && std::isfinite(own[2]))) {
      work += m_points.size();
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
      ++work;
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
        work += node.end - node.begin;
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

// What the whole pass may spend at its crowded vertices (below): a fixed share, and a share for
// every corner, so that however the faces crowd their vertices (and in whatever order they
// come) the pass stays within a few times what the same corners cost at ordinary vertices. A
// vertex is summed exactly while the exact reads last, in vertex order; after that in its tree
// while the tree's reads last; after both, by cells (NormalCells).
struct PassBudget {
  explicit PassBudget(size_t corners)
      : exact(normal_pass::kExactBase + normal_pass::kExactPerCorner * static_cast<uint64_t>(corners)),
        tree(normal_pass::kTreeBase + normal_pass::kTreePerCorner * static_cast<uint64_t>(corners)) {}
  static bool Take(uint64_t& left, uint64_t amount) {
    if (amount > left) return false;
    left -= amount;
    return true;
  }
  uint64_t exact;
  uint64_t tree;
};

using Floats = float __attribute__((vector_size(16)));
using Ints = int32_t __attribute__((vector_size(16)));

// The lanes of `v` where `mask` is set, +0 in the others.
inline Floats Masked(Floats v, Ints mask) {
  Ints bits;
  std::memcpy(&bits, &v, sizeof bits);
  bits &= mask;
  Floats out;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}

// Entries that take part in a walk: the normal each is tested with, and what it adds when it
// passes (itself and one, for the faces of a vertex; a cell's sum and count, for cells).
struct WalkEntries {
  const float *testX, *testY, *testZ;
  const float *addX, *addY, *addZ;
  const int32_t* count;
  size_t size;
};

// For each of `queries` (x, y, z after one another), the sum of the entries whose test normal
// passes against it, in entry order; eight queries at a time in one walk over the entries.
// Each lane takes the same products, sums and comparisons, in the same order, as summing for
// its query alone would (PairDot with the entry's normal first, then the sums in order). An
// entry that fails adds +0, which changes no sum: one that starts at +0 can become -0 only by
// adding -0 to -0.
std::vector<CornerSum> Walk(const WalkEntries& e, const std::vector<float>& queries, float threshold) {
  constexpr size_t kLanes = 8;
  const size_t n = queries.size() / 3;
  std::vector<CornerSum> out(n);
  const Floats limit = {threshold, threshold, threshold, threshold};
  for (size_t first = 0; first < n; first += kLanes) {
    // A short last batch repeats its first query in the lanes it does not use.
    const float* d[kLanes];
    for (size_t lane = 0; lane < kLanes; ++lane) d[lane] = &queries[3 * (first + lane < n ? first + lane : first)];
    // Each lane's component `a`, whole vectors built at once (not lane by lane into one left
    // unset). Two groups of four, written out so that their sums stay in registers.
    auto group = [&d](size_t g, int a) {
      return Floats{d[4 * g][a], d[4 * g + 1][a], d[4 * g + 2][a], d[4 * g + 3][a]};
    };
    const Floats qx0 = group(0, 0), qy0 = group(0, 1), qz0 = group(0, 2);
    const Floats qx1 = group(1, 0), qy1 = group(1, 1), qz1 = group(1, 2);
    Floats sx0 = {}, sy0 = {}, sz0 = {}, sx1 = {}, sy1 = {}, sz1 = {};
    Ints count0 = {}, count1 = {};
    for (size_t j = 0; j < e.size; ++j) {
      const float tx = e.testX[j], ty = e.testY[j], tz = e.testZ[j];
      const Ints pass0 = tx * qx0 + ty * qy0 + tz * qz0 >= limit;
      const Ints pass1 = tx * qx1 + ty * qy1 + tz * qz1 >= limit;
      const float ax = e.addX[j], ay = e.addY[j], az = e.addZ[j];
      const Floats vx = {ax, ax, ax, ax}, vy = {ay, ay, ay, ay}, vz = {az, az, az, az};
      const int32_t c = e.count[j];
      const Ints vc = {c, c, c, c};
      sx0 += Masked(vx, pass0), sy0 += Masked(vy, pass0), sz0 += Masked(vz, pass0);
      sx1 += Masked(vx, pass1), sy1 += Masked(vy, pass1), sz1 += Masked(vz, pass1);
      count0 += vc & pass0, count1 += vc & pass1;
    }
    const Floats sx[2] = {sx0, sx1}, sy[2] = {sy0, sy1}, sz[2] = {sz0, sz1};
    const Ints count[2] = {count0, count1};
    for (size_t lane = 0; lane < kLanes && first + lane < n; ++lane) {
      CornerSum& sum = out[first + lane];
      sum.x = sx[lane / 4][lane % 4], sum.y = sy[lane / 4][lane % 4], sum.z = sz[lane / 4][lane % 4];
      sum.count = static_cast<size_t>(static_cast<uint32_t>(count[lane / 4][lane % 4]));
    }
  }
  return out;
}

// The last resort at a vertex whose exact sums and tree would both cost more than the pass has
// left: the normals grouped by direction into the cells of a cube around the sphere (N x N on
// each side, N from the faces' number so that the cells' pairs cost at most kReadsPerFace reads
// a face, and at most 64), and every corner given the sum of the cells whose mean passes the
// smoothing test against the mean of its own normal's cell. A cell spans at most 2 sqrt(2) / N
// radians, so faces are counted as the formula counts them but for those within twice that of
// the smoothing angle (a vertex of 200,000 faces gets N = 48: cells of 3.4 degrees, faces within
// 6.8 degrees of the angle); zero normals count where a zero dot product passes, and a corner
// whose normal has an infinite or NaN component takes its own face alone.
class NormalCells {
 public:
  static constexpr double kReadsPerFace = 1024;  // what the cells' pairs may cost, a face

  NormalCells(const LocalNormals& local, const SmoothingTest& smooths) : m_smooths(smooths) {
    const double reads = std::sqrt(kReadsPerFace * static_cast<double>(local.size()));
    m_side = std::clamp(static_cast<int>(std::sqrt(reads / 6)), 4, 64);
    std::vector<double> sums;  // x, y, z of each cell
    for (size_t j = 0; j < local.size(); ++j) {
      const float n[3] = {local.x[j], local.y[j], local.z[j]};
      if (!(std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]))) continue;
      if (n[0] == 0 && n[1] == 0 && n[2] == 0) {
        ++m_zeros;
        continue;
      }
      const int cell = CellOf(n);
      auto [it, added] = m_index.emplace(cell, m_count.size());
      if (added) {
        sums.insert(sums.end(), {0.0, 0.0, 0.0});
        m_count.push_back(0);
      }
      double* s = &sums[3 * it->second];
      s[0] += n[0], s[1] += n[1], s[2] += n[2];
      ++m_count[it->second];
    }
    const size_t cells = m_count.size();
    // Each cell's mean is what it is tested with, as an entry and as a query; its sum is what it adds.
    std::vector<float> mean(3 * cells), mx(cells), my(cells), mz(cells), ax(cells), ay(cells), az(cells);
    for (size_t c = 0; c < cells; ++c) {
      const double* s = &sums[3 * c];
      mx[c] = mean[3 * c] = static_cast<float>(s[0] / m_count[c]);
      my[c] = mean[3 * c + 1] = static_cast<float>(s[1] / m_count[c]);
      mz[c] = mean[3 * c + 2] = static_cast<float>(s[2] / m_count[c]);
      ax[c] = static_cast<float>(s[0]), ay[c] = static_cast<float>(s[1]), az[c] = static_cast<float>(s[2]);
    }
    const WalkEntries entries{mx.data(), my.data(), mz.data(), ax.data(), ay.data(), az.data(), m_count.data(), cells};
    m_sums = Walk(entries, mean, smooths.Threshold());
    if (m_zeros > 0 && smooths(0.0f))
      for (CornerSum& sum : m_sums) sum.count += m_zeros;
    double all[3] = {0, 0, 0};
    for (size_t c = 0; c < cells; ++c)
      for (int a = 0; a < 3; ++a) all[a] += sums[3 * c + a];
    m_all.x = static_cast<float>(all[0]), m_all.y = static_cast<float>(all[1]), m_all.z = static_cast<float>(all[2]);
    m_all.count = m_zeros;
    for (int32_t c : m_count) m_all.count += static_cast<size_t>(c);
  }

  // The sum for a corner whose face has normal `own` and names the vertex `corners` times.
  CornerSum SumFor(const float* own, int corners) const {
    if (std::isfinite(own[0]) && std::isfinite(own[1]) && std::isfinite(own[2])) {
      if (!(own[0] == 0 && own[1] == 0 && own[2] == 0)) {
        const auto it = m_index.find(CellOf(own));
        if (it != m_index.end()) return m_sums[it->second];
      } else if (m_smooths(0.0f)) {
        return m_all;  // a zero normal's dot product with every finite one is zero
      }
    }
    CornerSum sum;
    for (int k = 0; k < corners; ++k) sum.x = sum.x + own[0], sum.y = sum.y + own[1], sum.z = sum.z + own[2];
    sum.count = static_cast<size_t>(corners);
    return sum;
  }

 private:
  // The cell of a finite normal that is not zero: the cube side its largest component points
  // to, and the square of that side its other two components, over the largest, fall in.
  int CellOf(const float* n) const {
    const double d[3] = {n[0], n[1], n[2]};
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (std::fabs(d[a]) > std::fabs(d[axis])) axis = a;
    const double big = std::fabs(d[axis]);
    auto square = [this, big](double c) {
      return std::clamp(static_cast<int>((c / big + 1) * 0.5 * m_side), 0, m_side - 1);
    };
    const int side = 2 * axis + (d[axis] < 0 ? 1 : 0);
    return (side * m_side + square(d[(axis + 1) % 3])) * m_side + square(d[(axis + 2) % 3]);
  }

  const SmoothingTest& m_smooths;
  int m_side = 4;
  size_t m_zeros = 0;
  std::unordered_map<int, size_t> m_index;  // cell -> its place in the lists below
  std::vector<int32_t> m_count;
  std::vector<CornerSum> m_sums;
  CornerSum m_all;  // every finite normal
};

// The corners at a vertex that many faces share (the middle of a fan, or a file that names one
// vertex in every face) would each read every other face there: the square of their number,
// minutes for a few hundred thousand. The sum a corner gets depends on its own face's normal
// only, so a crowded vertex is worked out whole, once: once for the vertex where every pair of
// the faces passes the smoothing test, once per distinct normal otherwise (eight normals in one
// walk over the vertex's faces), and at once where nothing but the face itself passes (a line's
// zero normal passes against no face, not even its own). Each exact sum is still taken in the
// vertex's face order, so the normals are the same, bit for bit, as a corner at a time would
// give. Where the distinct normals are many and the pass's exact reads are spent, the sums
// come from a NormalTree (the same faces, summed in double in another order), and where its
// reads are spent too, from NormalCells.
class CrowdedVertex {
 public:
  static constexpr size_t kFaces = normal_pass::kCrowdedFaces;
  static constexpr uint64_t kFewNormals = normal_pass::kFewNormals;

  // Gives `write` the sum of every face at vertex `v` (its faces `faces`, in order) with the
  // face's place in the list, once for a face listed twice (side by side, with one sum).
  template <typename Write>
  static void Sum(int v, const FaceIndexList& faces, const std::vector<CFace>& meshFaces,
                  const std::vector<float>& normals, const SmoothingTest& smooths, PassBudget& budget,
                  LocalNormals& local, Write write) {
    local.Gather(faces, normals);
    CrowdedVertex vertex(faces, local, smooths);
    vertex.Plan(budget);
    for (size_t j = 0; j < faces.size(); ++j) {
      if (j > 0 && faces[j] == faces[j - 1]) continue;
      write(j, vertex.SumFor(faces[j], meshFaces[faces[j]], v, &normals[3 * static_cast<size_t>(faces[j])]));
    }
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
  static Key KeyOf(const float* n) { return Key{Bits(n[0]), Bits(n[1]), Bits(n[2])}; }

  static CornerSum ToCorner(const NormalTree::Sum& sum) {
    CornerSum corner;
    corner.x = static_cast<float>(sum.x);
    corner.y = static_cast<float>(sum.y);
    corner.z = static_cast<float>(sum.z);
    corner.count = sum.count;
    return corner;
  }

  CrowdedVertex(const FaceIndexList& faces, const LocalNormals& local, const SmoothingTest& smooths)
      : m_faces(faces), m_local(local), m_smooths(smooths), m_everyPairPasses(EveryPairPasses()) {}

  // Chooses how the vertex is summed and does the shared work: the sum of all, or the sums of
  // its distinct normals (exact or by the tree), or its cells.
  void Plan(PassBudget& budget) {
    if (m_everyPairPasses) {
      m_all = SumInOrder(nullptr, -1);
      return;
    }
    if (m_smooths.NothingPasses()) return;
    // The distinct normals, those that pass against themselves in order of first listing, and
    // how many listings hold a normal that fails against itself but is neither zero nor NaN
    // (each of those may read the whole list once, and the others cost nothing).
    std::vector<float> passing, failing;
    passing.reserve(3 * m_local.size());  // never doubled past what the vertex can need
    uint64_t failingListings = 0;
    for (size_t j = 0; j < m_local.size(); ++j) {
      const float n[3] = {m_local.x[j], m_local.y[j], m_local.z[j]};
      if (m_smooths(PairDot(n, n))) {
        if (m_distinct.emplace(KeyOf(n), m_distinct.size()).second) passing.insert(passing.end(), n, n + 3);
      } else if (!(n[0] == 0 && n[1] == 0 && n[2] == 0) && !std::isnan(n[0] + n[1] + n[2])) {
        ++failingListings;
        if (m_failing.emplace(KeyOf(n), CornerSum()).second) failing.insert(failing.end(), n, n + 3);
      }
    }
    const uint64_t sums = m_distinct.size() + failingListings;
    if (sums <= kFewNormals || PassBudget::Take(budget.exact, sums * m_local.size())) {
      m_mode = Mode::kExact;
      std::vector<int32_t> ones(m_local.size(), 1);
      const WalkEntries entries{m_local.x.data(), m_local.y.data(), m_local.z.data(), m_local.x.data(),
                                m_local.y.data(), m_local.z.data(), ones.data(),       m_local.size()};
      m_distinctSums = Walk(entries, passing, m_smooths.Threshold());
      return;
    }
    if (TreeSums(passing, failing, budget)) {
      m_mode = Mode::kTree;
      return;
    }
    m_mode = Mode::kCells;
    m_cells = std::make_unique<NormalCells>(m_local, m_smooths);
  }

  // The tree's sums of the distinct normals (those failing against themselves without their
  // own face); false, with nothing kept, when they would read more than the pass has left.
  bool TreeSums(const std::vector<float>& passing, const std::vector<float>& failing, PassBudget& budget) {
    const size_t queries = (passing.size() + failing.size()) / 3;
    if (budget.tree < queries) return false;  // not one read a query left: no tree to build
    const NormalTree tree(m_local);
    uint64_t work = 0;
    // A few queries spread over the normals first: where their reads, times the queries to
    // come, pass what is left, the tree is not worth going on with.
    constexpr size_t kSamples = 32;
    if (queries > 4 * kSamples) {
      for (size_t k = 0; k < kSamples; ++k) {
        const size_t d = k * queries / kSamples;
        const float* own = 3 * d < passing.size() ? &passing[3 * d] : &failing[3 * d - passing.size()];
        tree.Passing(own, m_smooths, work);
      }
      if (work / kSamples * queries > budget.tree) {
        budget.tree -= std::min(work, budget.tree);
        return false;
      }
      budget.tree -= work;
      work = 0;
    }
    std::vector<CornerSum> sums;
    for (const std::vector<float>* normals : {&passing, &failing}) {
      for (size_t d = 0; 3 * d < normals->size(); ++d) {
        sums.push_back(ToCorner(tree.Passing(&(*normals)[3 * d], m_smooths, work)));
        if (work > budget.tree) return false;
      }
    }
    budget.tree -= work;
    m_distinctSums.assign(sums.begin(), sums.begin() + static_cast<ptrdiff_t>(passing.size() / 3));
    for (size_t d = 0; 3 * d < failing.size(); ++d) m_failing[KeyOf(&failing[3 * d])] = sums[passing.size() / 3 + d];
    return true;
  }

  // The sum for the corner of face `i` (normal `own`) at vertex `v`.
  CornerSum SumFor(int i, const CFace& face, int v, const float* own) {
    // Another face with the same normal passes if and only if the face itself would.
    const bool selfPasses = m_smooths(PairDot(own, own));
    if (selfPasses && m_everyPairPasses) return m_all;
    int corners = 0;
    for (int v2 : face.m_vertices) corners += v2 == v;
    if (m_mode == Mode::kCells) return m_cells->SumFor(own, corners);
    if (selfPasses) return m_distinctSums[m_distinct.at(KeyOf(own))];
    if (m_mode == Mode::kTree && !std::isnan(own[0] + own[1] + own[2]) &&
        !(own[0] == 0 && own[1] == 0 && own[2] == 0)) {
      // Passes nowhere in the tree: its own face once for each of its corners at the vertex.
      CornerSum sum = m_failing.at(KeyOf(own));
      NormalTree::Sum extra{sum.x, sum.y, sum.z, sum.count};
      for (int k = 0; k < corners; ++k) extra.Add(own);
      return ToCorner(extra);
    }
    // A normal that fails against itself fails against every face that shares it, so whether
    // any face passes against it is one answer for all of them.
    if (AnyPasses(own)) return SumInOrder(own, i);
    // The face alone, once for each of its corners at this vertex (the list names it so often).
    CornerSum sum;
    for (int k = 0; k < corners; ++k) sum.x = sum.x + own[0], sum.y = sum.y + own[1], sum.z = sum.z + own[2];
    sum.count = static_cast<size_t>(corners);
    return sum;
  }

  // The sum of the normals at the vertex, in its face order, that pass against `own`; face
  // `self` (none when negative) counts without the test, and every face counts when `own` is
  // null. The same floats as SumAtVertex over the vertex's list.
  CornerSum SumInOrder(const float* own, int self) const {
    return ::SumInOrder(m_faces, m_local, m_smooths, own, self);
  }

  // Whether any face at the vertex passes the smoothing test against `own`, which fails against
  // itself. A zero normal's products with finite normals are zeros, which fail as its own did,
  // and with others NaN, which never passes: nothing passes, and no face need be read. A normal
  // with a NaN component makes every product NaN: nothing passes either, whatever its bits (each
  // distinct NaN would otherwise read the whole vertex, outside every budget).
  bool AnyPasses(const float* own) {
    if (m_smooths.NothingPasses() || (own[0] == 0 && own[1] == 0 && own[2] == 0)) return false;
    if (std::isnan(own[0]) || std::isnan(own[1]) || std::isnan(own[2])) return false;
    auto it = m_anyPasses.find(KeyOf(own));
    if (it == m_anyPasses.end()) {
      bool any = false;
      for (size_t j = 0; j < m_local.size() && !any; ++j) {
        const float other[3] = {m_local.x[j], m_local.y[j], m_local.z[j]};
        any = m_smooths(PairDot(other, own));
      }
      it = m_anyPasses.emplace(KeyOf(own), any).first;
    }
    return it->second;
  }

  // Whether every pair of the faces' normals passes, shown with room to spare for rounding:
  // all normals unit and within an angle a of their mean direction, where cos 2a clears the
  // threshold.
  bool EveryPairPasses() const {
    if (m_smooths.NothingPasses()) return false;
    double sx = 0, sy = 0, sz = 0;
    for (size_t j = 0; j < m_local.size(); ++j) {
      const float n[3] = {m_local.x[j], m_local.y[j], m_local.z[j]};
      const double length = std::sqrt(double{n[0]} * n[0] + double{n[1]} * n[1] + double{n[2]} * n[2]);
      if (!std::isfinite(length) || std::fabs(length - 1) > 1e-4) return false;
      sx += n[0], sy += n[1], sz += n[2];
    }
    const double mean = std::sqrt(sx * sx + sy * sy + sz * sz);
    if (!(mean > 0)) return false;
    if (m_smooths.EverythingPasses()) return true;
    double lowest = 1;
    for (size_t j = 0; j < m_local.size(); ++j)
      lowest = std::min(lowest, (m_local.x[j] * sx + m_local.y[j] * sy + m_local.z[j] * sz) / mean);
    return lowest > 0 && 2 * lowest * lowest - 1 - 1e-3 >= m_smooths.Threshold();
  }

  enum class Mode { kExact, kTree, kCells };

  const FaceIndexList& m_faces;
  const LocalNormals& m_local;
  const SmoothingTest& m_smooths;
  bool m_everyPairPasses;
  Mode m_mode = Mode::kExact;
  CornerSum m_all;
  std::unordered_map<Key, size_t, KeyHash> m_distinct;  // normals passing against themselves
  std::vector<CornerSum> m_distinctSums;
  std::unordered_map<Key, CornerSum, KeyHash> m_failing;  // the tree's sums for the others
  std::unordered_map<Key, bool, KeyHash> m_anyPasses;     // for normals that fail against themselves
  std::unique_ptr<NormalCells> m_cells;
};

// The sums at a vertex of a few dozen faces (more than kOneCornerAtATime, at most
// CrowdedVertex::kFaces). A corner at a time, each corner there would read the vertex's normals
// again from wherever their faces lie in the model; gathered once, side by side, they give the
// sums of the corners whose normal passes against itself in vectorised walks (eight a walk),
// and the others' in order. The same floats as a corner at a time, bit for bit, and no budget:
// a vertex reads at most kFaces normals a corner, from memory close at hand.
class FewFaces {
 public:
  void Sum(const FaceIndexList& faces, const LocalNormals& local, const SmoothingTest& smooths, CornerSum* out) {
    m_queries.clear();
    m_at.clear();
    for (size_t j = 0; j < faces.size(); ++j) {
      if (j > 0 && faces[j] == faces[j - 1]) continue;  // the same face again: the same sum, copied below
      const float own[3] = {local.x[j], local.y[j], local.z[j]};
      if (smooths(PairDot(own, own))) {
        m_queries.insert(m_queries.end(), own, own + 3);
        m_at.push_back(j);
      } else {
        out[j] = SumInOrder(faces, local, smooths, own, faces[j]);
      }
    }
    if (!m_at.empty()) {
      if (m_ones.size() < local.size()) m_ones.assign(local.size(), 1);
      const WalkEntries entries{local.x.data(), local.y.data(), local.z.data(), local.x.data(),
                                local.y.data(), local.z.data(), m_ones.data(),  local.size()};
      const std::vector<CornerSum> sums = Walk(entries, m_queries, smooths.Threshold());
      for (size_t q = 0; q < m_at.size(); ++q) out[m_at[q]] = sums[q];
    }
    for (size_t j = 1; j < faces.size(); ++j)
      if (faces[j] == faces[j - 1]) out[j] = out[j - 1];
  }

 private:
  std::vector<float> m_queries;
  std::vector<size_t> m_at;  // the listing each query is for
  std::vector<int32_t> m_ones;
};

// The normal of corner `k` from its sum: the sum made unit, (0, 0, 1) where it is zero.
void SetCorner(CornerNormals& cornerNormals, size_t k, const CornerSum& sum) {
  const float x = sum.x, y = sum.y, z = sum.z;
  const float length = std::sqrt(x * x + y * y + z * z);
  if (length != 0.0f) {
    const float scale = 1.0f / length;
    cornerNormals.Set(k, x * scale, y * scale, z * scale, sum.count);
  } else {
    cornerNormals.Set(k, 0, 0, 1, sum.count);
  }
}

// Works out every vertex of more than kOneCornerAtATime faces whole, a vertex at a time before
// the faces are visited, and writes the normals of its corners: the sums of one vertex are held
// at a time, never those of the whole model.
void SumWholeVertices(const VertexFaceTable& table, const std::vector<CVector>& vertices, std::vector<CFace>& faces,
                      const std::vector<float>& normals, const SmoothingTest& smooths, size_t corners) {
  PassBudget budget(corners);
  LocalNormals local;
  FewFaces few;
  CornerSum sums[CrowdedVertex::kFaces];
  for (size_t v = 0; v < table.size(); ++v) {
    const FaceIndexList list = table.Faces(v);
    if (list.size() <= normal_pass::kOneCornerAtATime || vertices[v].m_isRemoved) continue;
    // Every corner of the face at the vertex (a face naming it twice has two).
    auto write = [&](size_t j, const CornerSum& sum) {
      CFace& face = faces[list[j]];
      for (size_t k = 0; k < face.m_cornerNormals.size(); ++k)
        if (face.m_vertices[k] == static_cast<int>(v)) SetCorner(face.m_cornerNormals, k, sum);
    };
    if (list.size() <= CrowdedVertex::kFaces) {
      local.Gather(list, normals);
      few.Sum(list, local, smooths, sums);
      for (size_t j = 0; j < list.size(); ++j)
        if (j == 0 || list[j] != list[j - 1]) write(j, sums[j]);
    } else {
      CrowdedVertex::Sum(static_cast<int>(v), list, faces, normals, smooths, budget, local, write);
    }
  }
}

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
  size_t corners = 0;
  for (const CFace& face : m_faces) {
    normals.insert(normals.end(), {face.m_normal.m_x, face.m_normal.m_y, face.m_normal.m_z});
    if (!face.m_isRemoved) corners += face.m_vertices.size();
  }

  // Each corner: the unweighted sum of its own face's normal and of the normals of the other
  // faces at its vertex that pass the smoothing test, in the vertex's face order, made unit.
  // A vertex of more than a few faces is worked out whole, beforehand (SumWholeVertices).
  for (CFace& face : m_faces)
    if (!face.m_isRemoved) face.m_cornerNormals.SetSize(face.m_vertices.size());
  SumWholeVertices(m_vertexInfo, m_vertices, m_faces, normals, smooths, corners);
  const int faceCount = static_cast<int>(m_faces.size());
  for (int i = 0; i < faceCount; ++i) {
    CFace& face = m_faces[i];
    if (face.m_isRemoved) continue;
    CornerNormals& cornerNormals = face.m_cornerNormals;
    const float* own = &normals[3 * static_cast<size_t>(i)];
    const size_t n = cornerNormals.size();
    for (size_t k = 0; k < n; ++k) {
      const int v = face.m_vertices[k];
      if (v < 0 || static_cast<size_t>(v) >= vertexCount || m_vertices[v].m_isRemoved) {
        cornerNormals.Set(k, 0, 0, 1, 0);
        continue;
      }
      const FaceIndexList faces = m_vertexInfo.Faces(static_cast<size_t>(v));
      if (faces.size() > normal_pass::kOneCornerAtATime) continue;  // written above
      SetCorner(cornerNormals, k, SumAtVertex(faces, normals, smooths, own, i));
    }
  }
}
