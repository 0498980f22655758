#include "viewport/ModelArrays.h"

#include <algorithm>
#include <bit>

#include "operations/Subdivision.h"
#include "platform/LargeBlocks.h"

namespace {

// One running hash. Each step is a bijection of the state for given words, so two inputs
// that differ in one word always end in different states; the multiply and the shift spread
// every bit over the whole state, so that several changes do not cancel out.
class Lane {
 public:
  explicit Lane(uint64_t seed) : m_state(seed) {}
  void Add(uint64_t word) { Add(word, 0); }
  // Two words a step (the second is mixed in by the next step): half the latency per word.
  void Add(uint64_t first, uint64_t second) {
    m_state = (m_state ^ first) * 0x9E3779B97F4A7C15ull;
    m_state ^= (m_state >> 32) ^ second;
  }
  uint64_t Value() const {
    Lane last(m_state);
    last.Add(0x2545F4914F6CDD1Dull);
    return last.m_state;
  }

 private:
  uint64_t m_state;
};

uint64_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
uint64_t Pack(float a, float b) { return Bits(a) | Bits(b) << 32; }
uint64_t Pack(int a, int b) { return static_cast<uint32_t>(a) | static_cast<uint64_t>(static_cast<uint32_t>(b)) << 32; }

// Whether a face's corner normals are there (UpdateNormals gives every live face one per corner).
bool HasCornerNormals(const CFace& face) { return static_cast<int>(face.m_cornerNormals.size()) == face.CornerCount(); }

bool FaceIsDrawn(const CFace& face) { return !face.m_isRemoved && !face.m_isHidden; }

bool CornersInRange(const CModel& model, const CFace& face) {
  const int count = static_cast<int>(model.m_vertices.size());
  for (int v : face.m_vertices)
    if (v < 0 || v >= count) return false;
  return true;
}

// A rebuilt array keeps its memory for the next rebuild (a drag rebuilds every frame), but not
// much more than it needs: a model that shrank gives the rest back.
template <typename T>
bool HasSlack(const std::vector<T>& v, size_t needed) {
  return v.capacity() > 2 * needed + (size_t{1} << 16);
}

template <typename T>
void GiveBackSlack(std::vector<T>& v) {
  if (HasSlack(v, v.size())) v.shrink_to_fit();
}

// `v` with `count` elements to be overwritten, in fresh memory advised into large pages.
void SizeArray(std::vector<float>& v, size_t count) {
  if (HasSlack(v, count)) std::vector<float>().swap(v);
  kestrin::ReserveLarge(v, count);
  v.resize(count);
}

void AddPosition(std::vector<float>& out, const CVector& p) { out.insert(out.end(), {p.m_x, p.m_y, p.m_z}); }

// `faces` reordered by material, keeping face order within a material, and the runs of
// `verticesOf(face)` vertices each material gets.
template <typename VerticesOf>
void GroupByMaterial(std::vector<int>& faces, const std::vector<int>& materials, VerticesOf verticesOf,
                     std::vector<MaterialRun>& runs) {
  runs.clear();
  if (faces.empty()) return;
  int top = 0;
  for (int f : faces) top = std::max(top, materials[f]);
  std::vector<int> sorted(faces.size());
  if (static_cast<size_t>(top) <= 4 * faces.size() + 64) {
    // Counting sort: material numbers are small.
    std::vector<int> start(static_cast<size_t>(top) + 2, 0);
    for (int f : faces) ++start[materials[f] + 1];
    for (size_t m = 1; m < start.size(); ++m) start[m] += start[m - 1];
    for (int f : faces) sorted[start[materials[f]]++] = f;
  } else {
    sorted = faces;
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return materials[a] < materials[b]; });
  }
  faces.swap(sorted);
  int vertex = 0;
  for (int f : faces) {
    if (runs.empty() || runs.back().material != materials[f]) runs.push_back({materials[f], vertex, 0});
    runs.back().count += verticesOf(f);
    vertex += verticesOf(f);
  }
}

}  // namespace

ModelStamps StampModel(const CModel& model) {
  // Independent lanes, so that the processor works on several at once.
  Lane positions(1), vertexFlags(2), corners(3), uvs(4), normals(5), cornerNormals(6), edges(7);
  positions.Add(model.m_vertices.size());
  for (const CVector& v : model.m_vertices) {
    positions.Add(Pack(v.m_x, v.m_y), Bits(v.m_z));
    vertexFlags.Add(uint64_t{v.m_isRemoved} | uint64_t{v.m_isHidden} << 1 | uint64_t{v.m_isSelected} << 2);
  }
  corners.Add(model.m_faces.size());
  for (const CFace& face : model.m_faces) {
    const int n = face.CornerCount();
    const bool hasCornerNormals = HasCornerNormals(face);
    const int* v = face.m_vertices.data();
    corners.Add(static_cast<uint32_t>(face.m_material) | static_cast<uint64_t>(n & 0xffff) << 32 |
                    uint64_t{face.m_isRemoved} << 48 | uint64_t{face.m_isHidden} << 49 |
                    uint64_t{hasCornerNormals} << 50,
                n > 1 ? Pack(v[0], v[1]) : (n > 0 ? static_cast<uint32_t>(v[0]) : 0));
    for (int k = 2; k < n; k += 2) corners.Add(k + 1 < n ? Pack(v[k], v[k + 1]) : static_cast<uint32_t>(v[k]));
    const int uvCount = static_cast<int>(face.m_uvs.size());
    uvs.Add(uvCount);
    for (int k = 0; k < uvCount; k += 2)
      uvs.Add(Pack(face.m_uvs[k].m_u, face.m_uvs[k].m_v),
              k + 1 < uvCount ? Pack(face.m_uvs[k + 1].m_u, face.m_uvs[k + 1].m_v) : 0);
    normals.Add(Pack(face.m_normal.m_x, face.m_normal.m_y), Bits(face.m_normal.m_z));
    if (hasCornerNormals)
      for (int k = 0; k < n; ++k) {
        const CVector c = face.GetCornerNormal(k);
        cornerNormals.Add(Pack(c.m_x, c.m_y), Bits(c.m_z));
      }
    uint64_t bits = face.m_edgeSelected.size() | face.m_edgeMarked.size() << 16;
    for (size_t e = 0; e < face.m_edgeSelected.size() && e < 16; ++e) bits |= uint64_t{face.m_edgeSelected[e]} << (32 + e);
    for (size_t e = 0; e < face.m_edgeMarked.size() && e < 16; ++e) bits |= uint64_t{face.m_edgeMarked[e]} << (48 + e);
    edges.Add(bits);
    // Flags past the sixteenth edge, on faces that have that many.
    for (size_t e = 16; e < face.m_edgeSelected.size(); ++e) edges.Add(face.m_edgeSelected[e]);
    for (size_t e = 16; e < face.m_edgeMarked.size(); ++e) edges.Add(face.m_edgeMarked[e] ? 2 : 3);
  }
  Lane shape(positions.Value());
  shape.Add(corners.Value(), uvs.Value());
  Lane allNormals(normals.Value());
  allNormals.Add(cornerNormals.Value());
  return {shape.Value(), allNormals.Value(), edges.Value(), vertexFlags.Value()};
}

// ---- arrays ----

const MaterialRun* LitArrays::RunOf(int material) const {
  auto it = std::lower_bound(runs.begin(), runs.end(), material,
                             [](const MaterialRun& r, int m) { return r.material < m; });
  return it != runs.end() && it->material == material ? &*it : nullptr;
}

void LitArrays::Clear() {
  vertices.clear();
  runs.clear();
}

void BuildFaceArrays(const CModel& model, LitArrays& out) {
  out.Clear();
  std::vector<int> faces;
  std::vector<int> materials(model.m_faces.size());
  for (int f = 0; f < static_cast<int>(model.m_faces.size()); ++f) {
    const CFace& face = model.m_faces[f];
    materials[f] = face.m_material;
    const int n = face.CornerCount();
    if (FaceIsDrawn(face) && face.m_material >= 0 && (n == 3 || n == 4) && CornersInRange(model, face))
      faces.push_back(f);
  }
  auto verticesOf = [&](int f) { return model.m_faces[f].CornerCount() == 3 ? 3 : 6; };
  GroupByMaterial(faces, materials, verticesOf, out.runs);
  size_t vertices = 0;
  for (const MaterialRun& run : out.runs) vertices += run.count;
  SizeArray(out.vertices, 8 * vertices);
  float* p = out.vertices.data();
  float u = 0, v = 0;
  int material = -1;
  for (int f : faces) {
    const CFace& face = model.m_faces[f];
    if (face.m_material != material) {
      // A corner without a UV repeats the one before it in its material's run.
      material = face.m_material;
      u = v = 0;
    }
    const int n = face.CornerCount();
    const int uvCount = static_cast<int>(face.m_uvs.size());
    const bool cornerNormals = HasCornerNormals(face);
    float corner[4][8];  // texture coordinate, normal, position of each corner
    for (int k = 0; k < n; ++k) {
      if (k < uvCount) {
        u = face.m_uvs[k].m_u;
        v = -face.m_uvs[k].m_v;
      }
      const CVector normal = cornerNormals ? face.GetCornerNormal(k) : face.m_normal;
      const CVector& position = model.m_vertices[face.m_vertices[k]];
      float* c = corner[k];
      c[0] = u, c[1] = v, c[2] = -normal.m_x, c[3] = -normal.m_y, c[4] = -normal.m_z;
      c[5] = position.m_x, c[6] = position.m_y, c[7] = position.m_z;
    }
    // A quad goes as the two triangles GL would cut it into; flat shading still takes each
    // triangle's last corner.
    static const int kTriangle[3] = {0, 1, 2};
    static const int kQuad[6] = {0, 1, 3, 1, 2, 3};
    const int* order = n == 3 ? kTriangle : kQuad;
    for (int j = 0, count = n == 3 ? 3 : 6; j < count; ++j, p += 8) std::copy(corner[order[j]], corner[order[j]] + 8, p);
  }
}

bool BuildSurfaceArrays(int refinement, const CModel& model, LitArrays& out) {
  out.Clear();
  SubdivisionSurface surface;
  if (!BuildSubdivisionSurface(refinement, model, surface)) return false;
  std::vector<int> faces;
  faces.reserve(surface.FaceCount());
  for (int f = 0; f < surface.FaceCount(); ++f)
    if (surface.m_materials[f] >= 0) faces.push_back(f);
  GroupByMaterial(faces, surface.m_materials, [](int) { return 4; }, out.runs);
  SizeArray(out.vertices, 32 * faces.size());
  float* p = out.vertices.data();
  for (int f : faces) {
    for (int c = 0; c < 4; ++c, p += 8) {
      const int v = surface.m_quads[4 * f + c];
      const CVector& n = surface.m_normals[v];
      const CVector& position = surface.m_positions[v];
      p[0] = surface.m_texCoords[8 * f + 2 * c], p[1] = surface.m_texCoords[8 * f + 2 * c + 1];
      p[2] = -n.m_x, p[3] = -n.m_y, p[4] = -n.m_z;
      p[5] = position.m_x, p[6] = position.m_y, p[7] = position.m_z;
    }
  }
  return true;
}

void EdgeArrays::Clear() {
  positions.clear();
  marked.clear();
  selected.clear();
  plain.clear();
}

void BuildEdgeArrays(const CModel& model, EdgeArrays& out) {
  out.Clear();
  out.positions.reserve(3 * model.m_vertices.size());
  for (const CVector& v : model.m_vertices) AddPosition(out.positions, v);
  for (const CFace& face : model.m_faces) {
    if (!FaceIsDrawn(face) || !CornersInRange(model, face)) continue;
    const int n = face.CornerCount();
    if (n < 2 || n > 4) continue;
    const int edges = n == 2 ? 1 : n;
    for (int e = 0; e < edges; ++e) {
      const bool isMarked = e < static_cast<int>(face.m_edgeMarked.size()) && face.m_edgeMarked[e];
      const bool isSelected = e < static_cast<int>(face.m_edgeSelected.size()) && face.m_edgeSelected[e];
      std::vector<unsigned int>& list = isMarked ? out.marked : (isSelected ? out.selected : out.plain);
      list.push_back(static_cast<unsigned int>(face.m_vertices[e]));
      list.push_back(static_cast<unsigned int>(face.m_vertices[(e + 1) % n]));
    }
  }
  for (auto* list : {&out.marked, &out.selected, &out.plain}) GiveBackSlack(*list);
  GiveBackSlack(out.positions);
}

void PointArrays::Clear() {
  positions.clear();
  colours.clear();
}

void BuildPointArrays(const CModel& model, const float selectedColour[3], const float plainColour[3],
                      PointArrays& out) {
  out.Clear();
  std::vector<bool> drawn(model.m_vertices.size(), false);
  for (const CFace& face : model.m_faces) {
    if (!FaceIsDrawn(face) || !CornersInRange(model, face)) continue;
    for (int v : face.m_vertices) {
      const CVector& p = model.m_vertices[v];
      if (p.m_isRemoved || p.m_isHidden || drawn[v]) continue;
      drawn[v] = true;
      AddPosition(out.positions, p);
      const float* c = p.m_isSelected ? selectedColour : plainColour;
      out.colours.insert(out.colours.end(), c, c + 3);
    }
  }
  GiveBackSlack(out.positions);
  GiveBackSlack(out.colours);
}

// ---- the cache ----

const ModelStamps& ModelDrawCache::Stamps(const CModel& model) {
  if (!m_stamped) {
    m_stamps = StampModel(model);
    m_stamped = true;
  }
  return m_stamps;
}

const LitArrays& ModelDrawCache::Faces(const CModel& model) {
  const ModelStamps& s = Stamps(model);
  if (!m_facesKey.Matches(s.shape, s.normals, 0)) {
    m_facesKey.valid = false;
    BuildFaceArrays(model, m_faces);
    m_facesKey.Set(s.shape, s.normals, 0);
  }
  return m_faces;
}

int ModelDrawCache::UsableRefinement(const CModel& model) {
  const ModelStamps& s = Stamps(model);
  if (!m_usableKey.Matches(s.shape, 0, model.m_subdivisionLevel)) {
    m_usable = UsableRefinementCount(model);
    m_usableKey.Set(s.shape, 0, model.m_subdivisionLevel);
  }
  return m_usable;
}

bool ModelDrawCache::Surface(int refinement, const CModel& model, const LitArrays*& arrays) {
  const ModelStamps& s = Stamps(model);
  if (!m_surfaceKey.Matches(s.shape, 0, refinement)) {
    m_surfaceKey.valid = false;
    m_surfaceBuilt = BuildSurfaceArrays(refinement, model, m_surface);
    m_surfaceKey.Set(s.shape, 0, refinement);
  }
  arrays = &m_surface;
  return m_surfaceBuilt;
}

const EdgeArrays& ModelDrawCache::Edges(const CModel& model) {
  const ModelStamps& s = Stamps(model);
  if (!m_edgesKey.Matches(s.shape, s.edgeFlags, 0)) {
    m_edgesKey.valid = false;
    BuildEdgeArrays(model, m_edges);
    m_edgesKey.Set(s.shape, s.edgeFlags, 0);
  }
  return m_edges;
}

const PointArrays& ModelDrawCache::Points(const CModel& model, const float selectedColour[3],
                                          const float plainColour[3], int colourKey) {
  const ModelStamps& s = Stamps(model);
  if (!m_pointsKey.Matches(s.shape, s.vertexFlags, colourKey)) {
    m_pointsKey.valid = false;
    BuildPointArrays(model, selectedColour, plainColour, m_points);
    m_pointsKey.Set(s.shape, s.vertexFlags, colourKey);
  }
  return m_points;
}

void ModelDrawCache::DropFaces() {
  m_facesKey.valid = false;
  m_faces = LitArrays();
}

void ModelDrawCache::DropSurface() {
  m_surfaceKey.valid = false;
  m_surfaceBuilt = false;
  m_surface = LitArrays();
}

void DrawCache::BeginFrame(size_t models) {
  m_entries.resize(models);
  for (ModelDrawCache& entry : m_entries) entry.NewFrame();
}
