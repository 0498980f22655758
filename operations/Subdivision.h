#pragma once
// Catmull-Clark subdivision surfaces of a model (OpenSubdiv Far, uniform refinement): the
// refined quads the renderer draws, and freezing them into ordinary quads of the model.
// No GL here: the renderer draws a SubdivisionSurface.
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/Records.h"

// Refinement steps for a model's subdivision level: 2 -> 1, 4 -> 2, 8 -> 3, any other -> 0.
int RefinementCountFromLevel(int subdivisionLevel);

// The most faces a refined surface may have. Memory grows with them (about a hundred bytes a
// face while refining), so a level past this is refused rather than left to exhaust memory.
constexpr int64_t kMaxRefinedFaces = 16'000'000;

// The faces the last level of `refinement` steps would have, counted before refining from the
// faces a refinement uses: a triangle gives 3 quads and a quad 4 at the first step, and every
// quad 4 at each further one.
int64_t RefinedFaceCount(int refinement, const CModel& model);

// The refinement steps the model's subdivision level asks for, or 0 when that surface would
// have more than kMaxRefinedFaces faces: the model is then drawn, and frozen, as if it had no
// subdivision. The level itself stays as it is.
int UsableRefinementCount(const CModel& model);

// The last refinement level of a subdivided model, as drawing needs it. Every face is a quad.
struct SubdivisionSurface {
  // Interpolated (not limit) positions of the last level's vertices.
  std::vector<CVector> m_positions;
  // Per vertex: du x dv of the limit surface, normalised; (0, 0, 0) when that has no length.
  // It points like the stored face normals (away from the visible side): drawing sends -n.
  std::vector<CVector> m_normals;
  // Four vertex indices per face, in corner order.
  std::vector<int> m_quads;
  // Two floats per corner, eight per face: the interpolated (u, -v), sent to GL unchanged.
  std::vector<float> m_texCoords;
  // Per face: the material of the base face it came from.
  std::vector<int> m_materials;

  int FaceCount() const { return static_cast<int>(m_materials.size()); }
  void Clear();
};

// A model's surface with the refined topology kept: built from the model's faces (corners,
// UVs, materials, flags), its number of vertices and the step count, then evaluated from the
// vertices' positions alone as often as they move. Refining the topology is most of the cost
// of a surface; the positions and normals evaluated again on the kept topology are the ones
// a new surface would get, bit for bit.
class RefinedSurface {
 public:
  RefinedSurface();
  ~RefinedSurface();
  RefinedSurface(RefinedSurface&&) noexcept;
  RefinedSurface& operator=(RefinedSurface&&) noexcept;

  // Builds the topology and evaluates the positions and normals. False (and empty) where
  // BuildSubdivisionSurface gives no surface.
  bool Build(int refinement, const CModel& model);
  // The positions and normals again from the model's vertices. The model must have the
  // faces, UVs and number of vertices it had at Build (the caller knows by its stamps).
  void Evaluate(const CModel& model);
  bool IsBuilt() const { return m_kept != nullptr; }
  void Clear();

  // The last level. Positions are interpolated (not limit) ones, normals du x dv of the
  // limit surface normalised ((0, 0, 0) where that has no length), three floats a vertex.
  int VertexCount() const { return m_vertexCount; }
  const float* Position(int vertex) const { return &m_positions[3 * static_cast<size_t>(vertex)]; }
  const float* Normal(int vertex) const { return &m_normals[3 * static_cast<size_t>(vertex)]; }
  // Four vertices a face, four indices into UVs() a face (the corners' face-varying values),
  // two floats a value ((u, -v), sent to GL unchanged), a material a face.
  const std::vector<int>& Quads() const { return m_quads; }
  const std::vector<int>& QuadUVs() const { return m_quadUVs; }
  const std::vector<float>& UVs() const { return m_uvs; }
  const std::vector<int>& Materials() const { return m_materials; }
  // Gives back the faces, UVs and materials: a caller that has taken what it needs of them
  // keeps only what evaluating the positions again needs.
  void ReleaseFaces();
  // The memory this object holds but for OpenSubdiv's refiner, in bytes.
  size_t KeptBytes() const;

 private:
  struct Kept;
  std::unique_ptr<Kept> m_kept;
  int m_vertexCount = 0;
  std::vector<int> m_quads, m_quadUVs, m_materials;
  std::vector<float> m_uvs, m_positions, m_normals;
};

// The surface the renderer draws for `model` with 1..3 refinement steps. False (and an empty
// surface) for a removed or hidden model (state 2 or 3), another step count, a model without
// a usable face (not removed, not hidden, 3 or 4 corners that name existing vertices), a
// surface past kMaxRefinedFaces, or a topology OpenSubdiv refuses.
bool BuildSubdivisionSurface(int refinement, const CModel& model, SubdivisionSurface& surface);

// Replaces the model's geometry by its surface with `refinement` (0..3) steps: every old
// vertex and face is flagged removed, the last level's vertices and quads (with their UVs and
// materials) are appended, and the subdivision level becomes 0. Undo data are written first,
// also for a hidden model, which is then left alone: `faceUndo` gets one list per face, [1]
// for a live face and [0] for a removed one; `vertexUndo` one flag per vertex, 1 for a live
// vertex. Either may be null. Refinement 0, no usable face, a surface past kMaxRefinedFaces or
// a refused topology change nothing; so does running out of memory, which is then thrown on.
void FreezeSubdivisionSurface(int refinement, CModel& model, std::vector<std::vector<int>>* faceUndo,
                              std::vector<int>* vertexUndo);
