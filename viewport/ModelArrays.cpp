#include "viewport/ModelArrays.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <system_error>
#include <thread>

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
  // The second word is scrambled on its own first (off the chain of steps, so it costs no
  // latency): XORed in as it is, it met the next step's first word unmixed, and only their
  // XOR counted, so a quad's corners turned round or rotated by two gave the same stamp.
  void Add(uint64_t first, uint64_t second) {
    m_state = (m_state ^ first) * 0x9E3779B97F4A7C15ull;
    m_state ^= (m_state >> 32) ^ (second * 0xBF58476D1CE4E5B9ull);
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

// Room for `count` elements in `v` (emptied), advised into large pages; what a rebuild of a
// smaller model does not need is given back first.
template <typename T>
void ReserveFresh(std::vector<T>& v, size_t count) {
  v.clear();
  if (HasSlack(v, count)) std::vector<T>().swap(v);
  kestrin::ReserveLarge(v, count);
}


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

// Gives corners with the same values in the same run one vertex of an interleaved array.
// Corners are told apart by a key (the model's or the surface's vertex they stand on) and
// then by their values, bit for bit: -0 and 0 stay apart, so every vertex GL gets holds
// exactly the values it got before the corners shared vertices.
class SharedVertices {
 public:
  // `corners`: at most as many vertices are made; the room is reserved, not touched.
  SharedVertices(size_t keys, size_t corners, std::vector<float>& vertices) : m_latest(keys, -1), m_vertices(vertices) {
    kestrin::ReserveLarge(m_next, corners);
  }
  // A new run: its corners share nothing with an earlier run's.
  void StartRun() { m_runStart = static_cast<uint32_t>(m_next.size()); }
  // The index of the vertex with `values` on `key`, added where the run has none yet. Only
  // the newest few on a key are looked at: a vertex that thousands of faces share with as
  // many normals (a fan, flat-shaded) would cost their square; a copy draws the same.
  uint32_t Index(size_t key, const float (&values)[8]) {
    constexpr int kLooks = 16;
    int looks = 0;
    for (int32_t i = m_latest[key]; i >= 0 && static_cast<uint32_t>(i) >= m_runStart && looks < kLooks;
         i = m_next[i], ++looks)
      if (std::memcmp(&m_vertices[8 * static_cast<size_t>(i)], values, sizeof values) == 0) return i;
    const auto index = static_cast<uint32_t>(m_next.size());
    m_next.push_back(m_latest[key]);
    m_latest[key] = static_cast<int32_t>(index);
    m_vertices.insert(m_vertices.end(), values, values + 8);
    return index;
  }

 private:
  // Per key the newest vertex on it, per vertex the one before it on the same key: a run's
  // vertices on a key come first in that chain.
  std::vector<int32_t> m_latest, m_next;
  uint32_t m_runStart = 0;
  std::vector<float>& m_vertices;
};

// Indices and shared vertices of grouped faces: `corners(f, values)` gives face f's corners in
// drawing order as (key, values) pairs. The runs say how many corners each material has.
template <typename Corners>
void ShareCorners(const std::vector<int>& faces, size_t keys, std::vector<MaterialRun>& runs, Corners corners,
                  LitArrays& out) {
  size_t count = 0;
  for (const MaterialRun& run : runs) count += run.count;
  ReserveFresh(out.indices, count);
  // At most one vertex a corner.
  ReserveFresh(out.vertices, 8 * count);
  SharedVertices shared(keys, count, out.vertices);
  size_t face = 0;
  for (MaterialRun& run : runs) {
    shared.StartRun();
    // A run's corners share vertices with each other only: its vertices lie together.
    run.firstVertex = static_cast<uint32_t>(out.vertices.size() / 8);
    const size_t end = static_cast<size_t>(run.first) + static_cast<size_t>(run.count);
    while (out.indices.size() < end)
      corners(faces[face++], [&](size_t key, const float (&values)[8]) { out.indices.push_back(shared.Index(key, values)); });
    run.lastVertex = static_cast<uint32_t>(out.vertices.size() / 8 - 1);
  }
  // The room reserved past the vertices used is never touched and so takes no memory; giving
  // it back would copy the array on every rebuild (a drag rebuilds every frame).
}

}  // namespace

namespace {

// The lanes of a stamp over a range of vertices and one of faces.
struct StampPiece {
  uint64_t positions, vertexFlags, corners, uvs, normals, cornerNormals, edges;
};

StampPiece StampRange(const CModel& model, size_t vertexBegin, size_t vertexEnd, size_t faceBegin, size_t faceEnd) {
  // Independent lanes, so that the processor works on several at once.
  Lane positions(1), vertexFlags(2), corners(3), uvs(4), normals(5), cornerNormals(6), edges(7);
  for (size_t i = vertexBegin; i < vertexEnd; ++i) {
    const CVector& v = model.m_vertices[i];
    positions.Add(Pack(v.m_x, v.m_y), Bits(v.m_z));
    vertexFlags.Add(uint64_t{v.m_isRemoved} | uint64_t{v.m_isHidden} << 1 | uint64_t{v.m_isSelected} << 2);
  }
  for (size_t i = faceBegin; i < faceEnd; ++i) {
    const CFace& face = model.m_faces[i];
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
  return {positions.Value(), vertexFlags.Value(), corners.Value(), uvs.Value(),
          normals.Value(), cornerNormals.Value(), edges.Value()};
}

// Faces (and vertices) a piece of a stamp. The pieces of a model depend on its size only, so
// the same model always has the same stamp.
constexpr size_t kStampPiece = size_t{1} << 15;

}  // namespace

ModelStamps StampModel(const CModel& model) {
  const size_t vertices = model.m_vertices.size(), faces = model.m_faces.size();
  const size_t pieceCount = std::max<size_t>(1, (std::max(vertices, faces) + kStampPiece - 1) / kStampPiece);
  std::vector<StampPiece> pieces(pieceCount);
  auto stampPieces = [&](size_t first, size_t step) {
    for (size_t p = first; p < pieceCount; p += step)
      pieces[p] = StampRange(model, vertices * p / pieceCount, vertices * (p + 1) / pieceCount,
                             faces * p / pieceCount, faces * (p + 1) / pieceCount);
  };
  // A stamp is taken every frame: a large model's pieces are read by several processors at once
  // (a frame of a 100,000-quad model spent a twentieth of its time here).
  const size_t helpers = std::min<size_t>(pieceCount, std::max(1u, std::thread::hardware_concurrency())) - 1;
  std::vector<std::thread> threads;
  for (size_t t = 1; t <= helpers; ++t) {
    try {
      threads.emplace_back(stampPieces, t, helpers + 1);
    } catch (const std::system_error&) {
      // No thread to be had: this one reads what the missing helpers would have.
      for (size_t rest = t; rest <= helpers; ++rest) stampPieces(rest, helpers + 1);
      break;
    }
  }
  stampPieces(0, helpers + 1);
  for (std::thread& thread : threads) thread.join();

  Lane positions(1), vertexFlags(2), corners(3), uvs(4), normals(5), cornerNormals(6), edges(7);
  positions.Add(vertices);
  corners.Add(faces);
  for (const StampPiece& piece : pieces) {
    positions.Add(piece.positions);
    vertexFlags.Add(piece.vertexFlags);
    corners.Add(piece.corners);
    uvs.Add(piece.uvs);
    normals.Add(piece.normals);
    cornerNormals.Add(piece.cornerNormals);
    edges.Add(piece.edges);
  }
  Lane shape(positions.Value());
  shape.Add(corners.Value(), uvs.Value());
  Lane allNormals(normals.Value());
  allNormals.Add(cornerNormals.Value());
  return {shape.Value(),     allNormals.Value(), edges.Value(), vertexFlags.Value(),
          positions.Value(), corners.Value(),    uvs.Value()};
}

// ---- arrays ----

const MaterialRun* LitArrays::RunOf(int material) const {
  auto it = std::lower_bound(runs.begin(), runs.end(), material,
                             [](const MaterialRun& r, int m) { return r.material < m; });
  return it != runs.end() && it->material == material ? &*it : nullptr;
}

void LitArrays::Clear() {
  vertices.clear();
  indices.clear();
  runs.clear();
}

void BuildFaceArrays(const CModel& model, LitArrays& out) {
  out.Clear();
  std::vector<int> faces;
  faces.reserve(model.m_faces.size());
  std::vector<int> materials(model.m_faces.size());
  for (int f = 0; f < static_cast<int>(model.m_faces.size()); ++f) {
    const CFace& face = model.m_faces[f];
    materials[f] = face.m_material;
    const int n = face.CornerCount();
    if (face.IsLiveAndVisible() && face.m_material >= 0 && (n == 3 || n == 4) && model.HasValidCorners(face))
      faces.push_back(f);
  }
  auto verticesOf = [&](int f) { return model.m_faces[f].CornerCount() == 3 ? 3 : 6; };
  GroupByMaterial(faces, materials, verticesOf, out.runs);
  float u = 0, v = 0;
  int material = -1;
  auto corners = [&](int f, auto&& add) {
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
    for (int j = 0, count = n == 3 ? 3 : 6; j < count; ++j)
      add(static_cast<size_t>(face.m_vertices[order[j]]), corner[order[j]]);
  };
  ShareCorners(faces, model.m_vertices.size(), out.runs, corners, out);
}

bool SurfaceArrays::Build(int refinement, const CModel& model) {
  // The arrays keep their memory for the next model's.
  m_surface.Clear();
  m_arrays.Clear();
  m_vertexOf.clear();
  if (!m_surface.Build(refinement, model)) return false;
  const std::vector<int>& quads = m_surface.Quads();
  const std::vector<int>& quadUVs = m_surface.QuadUVs();
  const std::vector<int>& materials = m_surface.Materials();
  const int faceCount = static_cast<int>(materials.size());
  std::vector<int> faces;
  faces.reserve(faceCount);
  for (int f = 0; f < faceCount; ++f)
    if (materials[f] >= 0) faces.push_back(f);
  GroupByMaterial(faces, materials, [](int) { return 6; }, m_arrays.runs);

  // Corners of one run on the same surface vertex with the same face-varying value share a
  // vertex of the arrays: their values are the same, bit for bit.
  size_t count = 0;
  for (const MaterialRun& run : m_arrays.runs) count += run.count;
  ReserveFresh(m_arrays.indices, count);
  std::vector<int32_t> latest(static_cast<size_t>(m_surface.VertexCount()), -1), next;
  std::vector<int32_t> slotUV;
  size_t face = 0;
  for (MaterialRun& run : m_arrays.runs) {
    const auto runStart = static_cast<int32_t>(m_vertexOf.size());
    run.firstVertex = static_cast<uint32_t>(runStart);
    const size_t end = static_cast<size_t>(run.first) + static_cast<size_t>(run.count);
    while (m_arrays.indices.size() < end) {
      const int f = faces[face++];
      // The two triangles GL cut a quad into when the surface was drawn as quads from a plain
      // array (indexed quads are cut along the other diagonal).
      for (int c : {0, 1, 2, 0, 2, 3}) {
        const int vertex = quads[4 * static_cast<size_t>(f) + c];
        const int uv = quadUVs[4 * static_cast<size_t>(f) + c];
        // Only the newest few on a vertex are looked at: a vertex of thousands of faces with as
        // many UVs would cost their square; a copy draws the same.
        constexpr int kLooks = 16;
        int looks = 0;
        int32_t slot = latest[vertex];
        while (slot >= runStart && looks < kLooks && slotUV[slot] != uv) slot = next[slot], ++looks;
        if (slot < runStart || looks == kLooks) {
          slot = static_cast<int32_t>(m_vertexOf.size());
          m_vertexOf.push_back(static_cast<uint32_t>(vertex));
          slotUV.push_back(uv);
          next.push_back(latest[vertex]);
          latest[vertex] = slot;
        }
        m_arrays.indices.push_back(static_cast<uint32_t>(slot));
      }
    }
    run.lastVertex = static_cast<uint32_t>(m_vertexOf.size() - 1);
  }
  // The texture coordinates stay as long as the arrays; positions and normals follow the
  // vertices.
  ReserveFresh(m_arrays.vertices, 8 * m_vertexOf.size());
  m_arrays.vertices.resize(8 * m_vertexOf.size());
  const std::vector<float>& uvs = m_surface.UVs();
  for (size_t slot = 0; slot < slotUV.size(); ++slot) {
    m_arrays.vertices[8 * slot] = uvs[2 * static_cast<size_t>(slotUV[slot])];
    m_arrays.vertices[8 * slot + 1] = uvs[2 * static_cast<size_t>(slotUV[slot]) + 1];
  }
  m_surface.ReleaseFaces();
  WritePositions();
  return true;
}

void SurfaceArrays::Update(const CModel& model) {
  if (!m_surface.IsBuilt()) return;
  m_surface.Evaluate(model);
  WritePositions();
}

void SurfaceArrays::WritePositions() {
  float* out = m_arrays.vertices.data();
  for (uint32_t vertex : m_vertexOf) {
    const float* n = m_surface.Normal(static_cast<int>(vertex));
    const float* p = m_surface.Position(static_cast<int>(vertex));
    out[2] = -n[0], out[3] = -n[1], out[4] = -n[2], out[5] = p[0], out[6] = p[1], out[7] = p[2];
    out += 8;
  }
}

void SurfaceArrays::Clear() {
  m_surface.Clear();
  m_arrays = LitArrays();
  m_vertexOf = {};
}

size_t SurfaceArrays::KeptBytes() const {
  return m_surface.KeptBytes() + m_arrays.vertices.capacity() * sizeof(float) +
         m_arrays.indices.capacity() * sizeof(uint32_t) + m_arrays.runs.capacity() * sizeof(MaterialRun) +
         m_vertexOf.capacity() * sizeof(uint32_t);
}

void BuildEdgeLists(const CModel& model, EdgeArrays& out) {
  out.marked.clear();
  out.selected.clear();
  out.plain.clear();
  // The edges of the drawn faces, numbered in face order; each is found again by its smaller
  // vertex (counted first, then filled in), beside the others of that vertex.
  const size_t vertices = model.m_vertices.size();
  auto forEachEdge = [&](auto&& visit) {
    for (const CFace& face : LiveVisibleFaces(model.m_faces)) {
      if (!model.HasValidCorners(face)) continue;
      const int n = face.CornerCount();
      if (!CFace::IsCornerCount(n)) continue;
      for (int e = 0, count = face.EdgeCount(); e < count; ++e) {
        const bool isMarked = e < static_cast<int>(face.m_edgeMarked.size()) && face.m_edgeMarked[e];
        const bool isSelected = e < static_cast<int>(face.m_edgeSelected.size()) && face.m_edgeSelected[e];
        visit(static_cast<uint32_t>(face.m_vertices[e]), static_cast<uint32_t>(face.m_vertices[(e + 1) % n]),
              static_cast<uint8_t>(isMarked ? 0 : (isSelected ? 1 : 2)));
      }
    }
  };
  std::vector<uint32_t> start(vertices + 1, 0);
  size_t total = 0;
  forEachEdge([&](uint32_t from, uint32_t to, uint8_t) {
    ++start[std::min(from, to) + 1];
    ++total;
  });
  for (size_t v = 1; v <= vertices; ++v) start[v] += start[v - 1];
  // Per edge its kind (0 marked, 1 selected, 2 plain: the first kind drawn wins), and a mark
  // on every edge but the first of those joining the same two vertices.
  constexpr uint8_t kRepeated = 0x80;
  std::vector<uint8_t> kinds;
  kestrin::ReserveLarge(kinds, total);
  struct Entry {
    uint32_t other, edge;
  };
  std::vector<Entry> byVertex;
  kestrin::ReserveLarge(byVertex, total);
  byVertex.resize(total);
  {
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    forEachEdge([&](uint32_t from, uint32_t to, uint8_t kind) {
      byVertex[fill[std::min(from, to)]++] = {std::max(from, to), static_cast<uint32_t>(kinds.size())};
      kinds.push_back(kind);
    });
  }
  // Within a vertex the edges keep face order; a vertex of many (the middle of a fan) has them
  // sorted by the other vertex.
  size_t kept[3] = {};
  for (size_t v = 0; v < vertices; ++v) {
    Entry* begin = byVertex.data() + start[v];
    Entry* end = byVertex.data() + start[v + 1];
    auto join = [&](const Entry& repeat, const Entry& head) {
      kinds[head.edge] = std::min(kinds[head.edge], kinds[repeat.edge]);
      kinds[repeat.edge] |= kRepeated;
    };
    if (end - begin <= 8) {
      for (Entry* a = begin; a != end; ++a)
        for (Entry* b = begin; b != a; ++b)
          if (b->other == a->other && !(kinds[b->edge] & kRepeated)) {
            join(*a, *b);
            break;
          }
    } else {
      std::sort(begin, end, [](const Entry& x, const Entry& y) { return x.other != y.other ? x.other < y.other : x.edge < y.edge; });
      for (Entry *a = begin, *head = begin; a != end; ++a) {
        if (a->other != head->other) head = a;
        if (a != head) join(*a, *head);
      }
    }
    for (Entry* a = begin; a != end; ++a)
      if (!(kinds[a->edge] & kRepeated)) ++kept[kinds[a->edge]];
  }
  std::vector<unsigned int>* lists[3] = {&out.marked, &out.selected, &out.plain};
  for (int k = 0; k < 3; ++k) lists[k]->reserve(2 * kept[k]);
  size_t edge = 0;
  forEachEdge([&](uint32_t from, uint32_t to, uint8_t) {
    const uint8_t kind = kinds[edge++];
    if (!(kind & kRepeated)) lists[kind]->insert(lists[kind]->end(), {from, to});
  });
  for (auto* list : lists) GiveBackSlack(*list);
}

void BuildPointArrays(const CModel& model, const float selectedColour[3], const float plainColour[3],
                      PointArrays& out) {
  // Counted first, so that the arrays are filled in place: grown point by point, a million
  // points were copied and faulted in about twice over.
  enum : uint8_t { kUnused, kUsed, kSent };
  std::vector<uint8_t> state(model.m_vertices.size(), kUnused);
  auto forEachPoint = [&](auto&& visit) {
    for (const CFace& face : LiveVisibleFaces(model.m_faces)) {
      if (!model.HasValidCorners(face)) continue;
      for (int v : face.m_vertices) {
        const CVector& p = model.m_vertices[v];
        if (p.IsLiveAndVisible()) visit(v, p);
      }
    }
  };
  size_t count = 0;
  forEachPoint([&](int v, const CVector&) {
    if (state[v] == kUnused) state[v] = kUsed, ++count;
  });
  ReserveFresh(out.positions, 3 * count);
  ReserveFresh(out.colours, 3 * count);
  forEachPoint([&](int v, const CVector& p) {
    if (state[v] != kUsed) return;
    state[v] = kSent;
    out.positions.insert(out.positions.end(), {p.m_x, p.m_y, p.m_z});
    const float* c = p.m_isSelected ? selectedColour : plainColour;
    out.colours.insert(out.colours.end(), c, c + 3);
  });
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
  // The faces a refinement uses depend on the corners and the number of vertices only.
  if (!m_usableKey.Matches(s.corners, 0, model.m_subdivisionLevel, static_cast<int>(model.m_vertices.size()))) {
    m_usable = UsableRefinementCount(model);
    m_usableKey.Set(s.corners, 0, model.m_subdivisionLevel, static_cast<int>(model.m_vertices.size()));
  }
  return m_usable;
}

bool ModelDrawCache::Surface(int refinement, const CModel& model, const LitArrays*& arrays) {
  const ModelStamps& s = Stamps(model);
  const int vertices = static_cast<int>(model.m_vertices.size());
  if (!m_surfaceTopologyKey.Matches(s.corners, s.uvs, refinement, vertices)) {
    m_surfaceTopologyKey.valid = m_surfacePositionsKey.valid = false;
    ++m_surfaceTopologyBuilds;
    m_surfaceBuilt = m_surface.Build(refinement, model);
    m_surfaceTopologyKey.Set(s.corners, s.uvs, refinement, vertices);
    m_surfacePositionsKey.Set(s.positions, 0, 0);
  } else if (!m_surfacePositionsKey.Matches(s.positions, 0, 0)) {
    // Only vertices moved: the kept topology gives the new positions and normals.
    m_surfacePositionsKey.valid = false;
    m_surface.Update(model);
    m_surfacePositionsKey.Set(s.positions, 0, 0);
  }
  arrays = &m_surface.Arrays();
  return m_surfaceBuilt;
}

const EdgeArrays& ModelDrawCache::Edges(const CModel& model) {
  const ModelStamps& s = Stamps(model);
  // Which corners lie inside the vertex list depends on the number of vertices too.
  const int vertices = static_cast<int>(model.m_vertices.size());
  if (!m_edgeListsKey.Matches(s.corners, s.edgeFlags, vertices)) {
    m_edgeListsKey.valid = false;
    BuildEdgeLists(model, m_edges);
    m_edgeListsKey.Set(s.corners, s.edgeFlags, vertices);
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
  m_surfaceTopologyKey.valid = m_surfacePositionsKey.valid = false;
  m_surfaceBuilt = false;
  m_surface.Clear();
}

void DrawCache::BeginFrame(size_t models) {
  m_entries.resize(models);
  for (ModelDrawCache& entry : m_entries) entry.NewFrame();
}
