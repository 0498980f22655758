#pragma once
// The vertex arrays the view draws a model from, and the cache that keeps them from frame to
// frame. No GL here: SceneGL draws the arrays.
//
// The cache knows what each array was built from by stamps: hashes of the model data that
// array depends on, taken anew on every frame. A stamp is one read of the model, far cheaper
// than building the arrays again (or refining a subdivided surface), and it needs nothing of
// the edit paths: tools, panels, undo, the readers and the tests all write the records
// directly, and none of them has to remember to report a change. The material list is in no
// stamp: the arrays keep a run for every material number, and each frame draws the runs by
// the list as it is then (colours, textures, removed flags).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "operations/Subdivision.h"
#include "scene/Records.h"

// Hashes of the parts of a model that drawing reads. Any change of one value changes its hash.
struct ModelStamps {
  // Vertex positions, face corner lists, UVs, materials, the removed and hidden flags of faces,
  // and the numbers of vertices and faces.
  uint64_t shape = 0;
  // Face normals and corner normals.
  uint64_t normals = 0;
  // The selected and marked bits of face edges.
  uint64_t edgeFlags = 0;
  // The removed, hidden and selected flags of vertices.
  uint64_t vertexFlags = 0;
  // Parts of `shape`: the vertex positions and their number; the faces' corner lists,
  // materials and removed and hidden flags. A drag moves positions only, and the edge lists
  // depend on the corners only.
  uint64_t positions = 0;
  uint64_t corners = 0;
  // Part of `shape` too: the faces' UVs. A subdivided surface's topology depends on the
  // corners, the UVs and the number of vertices; its positions on the positions.
  uint64_t uvs = 0;
  bool operator==(const ModelStamps&) const = default;
};

ModelStamps StampModel(const CModel& model);

// Faces of one material: a range of the arrays' indices, and the range of vertices they name
// (GL then need not search the indices for it).
struct MaterialRun {
  int material = 0;
  int first = 0;
  int count = 0;
  uint32_t firstVertex = 0, lastVertex = 0;
};

// Lit faces: per vertex a texture coordinate, a normal and a position, interleaved as GL's
// T2F_N3F_V3F, and the faces' corners as indices into them; the corners of each material form
// one run of `indices`, runs in material order, faces in face order within a run. Corners
// with the same values in one run share one vertex (each run's vertices lie together), so GL
// lights a vertex once however many faces use it: the values are the same, and so are the
// pictures.
struct LitArrays {
  std::vector<float> vertices;
  std::vector<uint32_t> indices;
  std::vector<MaterialRun> runs;
  // The run of `material`, or null.
  const MaterialRun* RunOf(int material) const;
  void Clear();
};

// The plain faces of a model as triangles (a quad as its two triangles 0 1 3 and 1 2 3): the
// live, visible faces of 3 or 4 corners with a material index of 0 or more and corners inside
// the vertex list. A corner without a UV takes the coordinate before it in its material's run
// ((0, 0) at the run's start); a corner normal where the face has them, else the face normal;
// normals negated (stored normals point away from the visible side).
void BuildFaceArrays(const CModel& model, LitArrays& out);

// The subdivided surface with `refinement` steps (BuildSubdivisionSurface), each quad as the
// triangles 0 1 2 and 0 2 3, faces of negative materials left out, kept with its refined
// topology: while the model's faces, UVs and number of vertices stay as they are, moving
// vertices evaluates the positions and normals again (Update) and writes them into the same
// vertices; the indices and texture coordinates stay. A drag of a subdivided model so costs
// about what a still frame does.
class SurfaceArrays {
 public:
  // False, with empty arrays, where no surface is built.
  bool Build(int refinement, const CModel& model);
  // Positions and normals from the model's vertices, on the topology of the last Build.
  void Update(const CModel& model);
  const LitArrays& Arrays() const { return m_arrays; }
  void Clear();
  // The memory kept between frames, in bytes, but for OpenSubdiv's refiner.
  size_t KeptBytes() const;

 private:
  void WritePositions();
  RefinedSurface m_surface;
  LitArrays m_arrays;
  // Per vertex of the arrays, the surface vertex it stands on.
  std::vector<uint32_t> m_vertexOf;
};

// A model's edges as lines between its vertices: the edges of the live, visible faces of 2
// to 4 corners inside the vertex list, each once however many faces share it, in the order
// and direction of its first face; marked edges (an edge marked in any of its faces), selected
// ones (selected in any), and the rest, each as pairs of indices into the model's vertex list:
// GL reads the positions from the model's own vertices (VertexPositions), so a vertex is
// sent once however many edges end at it and a drag copies nothing for the edges.
//
// Faces side by side run through their common edge in opposite directions, and drawing it once
// for each face cost the view half its time on a large mesh. The second line covered the
// first one's pixels but for a pixel at an end (which end pixels a line gets depends on its
// direction) and, on an exact tie, one where the line steps; with the vertices shown, the end
// pixels lie under the vertices' points.
struct EdgeArrays {
  std::vector<unsigned int> marked, selected, plain;
};
void BuildEdgeLists(const CModel& model, EdgeArrays& out);

// A model's points: every vertex that a live, visible face (corners inside the vertex list)
// uses and that is neither removed nor hidden, once, in the order of first use, in the colour
// of its selection. A vertex that several corners use was drawn once per corner at the same
// place in the same colour; with the depth test passing only nearer points, the copies after
// the first never changed a pixel. Unlike the edges, the points are copies of their positions
// in drawing order: GL draws points from an index list about a tenth slower than from a plain
// array, and their order decides which of two points at the same depth shows.
struct PointArrays {
  std::vector<float> positions;  // three floats a point
  std::vector<float> colours;    // red, green, blue of each point
};
void BuildPointArrays(const CModel& model, const float selectedColour[3], const float plainColour[3],
                      PointArrays& out);

// The stride and first float of a model's vertex positions, as GL's vertex pointer takes them:
// the records hold x, y and z first, side by side.
constexpr int kVertexStride = sizeof(CVector);
static_assert(offsetof(CVector, m_y) == sizeof(float) && offsetof(CVector, m_z) == 2 * sizeof(float));
inline const float* VertexPositions(const CModel& model) { return &model.m_vertices.data()->m_x; }

// One model's arrays and what they were built from.
class ModelDrawCache {
 public:
  // The model may have changed since the last frame: stamps are taken anew on first use.
  void NewFrame() { m_stamped = false; }
  // This frame's stamps.
  const ModelStamps& Stamps(const CModel& model);

  // Each returns the arrays for the model as it is now, rebuilding them if it changed.
  // Building may throw std::bad_alloc; the arrays are then built again on next use.
  const LitArrays& Faces(const CModel& model);
  // The refinement steps the model's level asks for and the face budget allows
  // (UsableRefinementCount).
  int UsableRefinement(const CModel& model);
  // False where no surface is built (see SurfaceArrays).
  bool Surface(int refinement, const CModel& model, const LitArrays*& arrays);
  // How often the surface's topology was refined, for tests: a drag must not refine it.
  int SurfaceTopologyBuilds() const { return m_surfaceTopologyBuilds; }
  // The memory the surface keeps between frames but for OpenSubdiv's refiner, in bytes.
  size_t SurfaceKeptBytes() const { return m_surface.KeptBytes(); }
  const EdgeArrays& Edges(const CModel& model);
  // `colourKey` tells the colours apart (BuildPointArrays).
  const PointArrays& Points(const CModel& model, const float selectedColour[3], const float plainColour[3],
                            int colourKey);

  // Gives back the memory of the arrays a model drawn the other way does not need.
  void DropFaces();
  void DropSurface();

 private:
  struct Key {
    uint64_t a = 0, b = 0;
    int n = 0, m = 0;
    bool valid = false;
    bool Matches(uint64_t x, uint64_t y, int k, int l = 0) const {
      return valid && a == x && b == y && n == k && m == l;
    }
    void Set(uint64_t x, uint64_t y, int k, int l = 0) { a = x, b = y, n = k, m = l, valid = true; }
  };
  bool m_stamped = false;
  ModelStamps m_stamps;
  Key m_facesKey, m_surfaceTopologyKey, m_surfacePositionsKey, m_edgeListsKey, m_pointsKey, m_usableKey;
  LitArrays m_faces;
  SurfaceArrays m_surface;
  bool m_surfaceBuilt = false;
  int m_surfaceTopologyBuilds = 0;
  int m_usable = 0;
  EdgeArrays m_edges;
  PointArrays m_points;
};

// The arrays of every model a view draws, by model index. Plain memory: it belongs to the GL
// context's side only so that it goes when the view does.
class DrawCache {
 public:
  // Starts a frame of `models` models: entries past that are dropped, stamps taken anew.
  void BeginFrame(size_t models);
  ModelDrawCache& Entry(size_t model) { return m_entries[model]; }
  void Clear() { m_entries.clear(); }

 private:
  std::vector<ModelDrawCache> m_entries;
};
