#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "operations/Primitives.h"
#include "operations/Subdivision.h"
#include "scene/Geometry.h"
#include "scene/Scene.h"
#include "support/Fixtures.h"
#include "support/MemoryLimit.h"

namespace {

int LiveFaces(const CModel& m) {
  int n = 0;
  for (const CFace& f : m.m_faces) n += f.m_isRemoved ? 0 : 1;
  return n;
}

int LiveVertices(const CModel& m) {
  int n = 0;
  for (const CVector& v : m.m_vertices) n += v.m_isRemoved ? 0 : 1;
  return n;
}

// A flat n x n grid of quads in the XZ plane, UVs continuous across faces: (x, z) / n.
CModel UVGrid(int n) {
  CModel m;
  m.GeneratePlane(CVector(0, 0, 0), CVector(float(n), float(n), 0), CVector(float(n), float(n), 1), 0, 0);
  for (CFace& f : m.m_faces) {
    f.m_uvs.clear();
    for (int v : f.m_vertices) {
      const CVector& p = m.m_vertices[v];
      f.m_uvs.emplace_back((p.m_x + n * 0.5f) / n, (p.m_z + n * 0.5f) / n);
    }
  }
  return m;
}

// The undo of a freeze, as the step's data describe it: lists cut back to the recorded
// counts, and the elements the freeze removed live again.
void RestoreFrom(CModel& m, const std::vector<std::vector<int>>& lists, const std::vector<int>& flags) {
  m.m_faces.resize(lists.size());
  for (size_t i = 0; i < lists.size(); ++i)
    if (!lists[i].empty() && lists[i][0] != 0) m.m_faces[i].m_isRemoved = false;
  m.m_vertices.resize(flags.size());
  for (size_t i = 0; i < flags.size(); ++i)
    if (flags[i] != 0) m.m_vertices[i].m_isRemoved = false;
}

}  // namespace

TEST(Subdivision, RefinementCounts) {
  const std::pair<int, int> table[] = {{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 2}, {8, 3}, {16, 0}, {-2, 0}};
  for (auto [level, count] : table) EXPECT_EQ(RefinementCountFromLevel(level), count) << level;
}

TEST(Subdivision, CubeAndTriangleCounts) {
  SubdivisionSurface s;
  ASSERT_TRUE(BuildSubdivisionSurface(1, fixtures::Cube(), s));
  EXPECT_EQ(s.FaceCount(), 24);
  EXPECT_EQ(s.m_positions.size(), 26u);
  EXPECT_EQ(s.m_quads.size(), 96u);
  EXPECT_EQ(s.m_texCoords.size(), 192u);
  ASSERT_TRUE(BuildSubdivisionSurface(3, fixtures::Cube(), s));
  EXPECT_EQ(s.FaceCount(), 6 * 64);
  for (int v : s.m_quads) ASSERT_TRUE(v >= 0 && v < int(s.m_positions.size()));

  CModel tri;
  tri.m_vertices = {CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 0, 0)};
  tri.m_faces.push_back(fixtures::Face({0, 1, 2}));
  ASSERT_TRUE(BuildSubdivisionSurface(1, tri, s));
  EXPECT_EQ(s.FaceCount(), 3);

  CModel m = fixtures::Cube();
  m.m_subdivisionLevel = 2;
  std::vector<std::vector<int>> lists;
  std::vector<int> flags;
  FreezeSubdivisionSurface(1, m, &lists, &flags);
  ASSERT_EQ(m.m_vertices.size(), 8u + 26u);
  ASSERT_EQ(m.m_faces.size(), 6u + 24u);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(m.m_vertices[i].m_isRemoved);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(m.m_faces[i].m_isRemoved);
  EXPECT_EQ(LiveVertices(m), 26);
  EXPECT_EQ(LiveFaces(m), 24);
  EXPECT_EQ(m.m_subdivisionLevel, 0);
  for (size_t i = 6; i < m.m_faces.size(); ++i) {
    const CFace& f = m.m_faces[i];
    ASSERT_EQ(f.CornerCount(), 4);
    EXPECT_EQ(f.m_uvs.size(), 4u);
    EXPECT_EQ(f.m_edgeSelected.size(), 4u);
    for (int v : f.m_vertices) EXPECT_TRUE(v >= 8 && v < 34);
  }
  // The frozen cube is the surface the renderer drew: same positions, same corners, and the
  // same texture (stored UVs are the drawn coordinates with v negated back).
  CModel textured = fixtures::Cube();
  textured.AssignDefaultUVs();
  ASSERT_TRUE(BuildSubdivisionSurface(1, textured, s));
  FreezeSubdivisionSurface(1, textured, nullptr, nullptr);
  for (int f = 0; f < 24; ++f)
    for (int k = 0; k < 4; ++k) {
      const int c = f * 4 + k;
      const CFace& face = textured.m_faces[6 + f];
      EXPECT_EQ(face.m_vertices[k], s.m_quads[c] + 8);
      EXPECT_EQ(textured.m_vertices[s.m_quads[c] + 8].m_x, s.m_positions[s.m_quads[c]].m_x);
      EXPECT_EQ(face.m_uvs[k].m_u, s.m_texCoords[2 * c]);
      EXPECT_EQ(face.m_uvs[k].m_v, -s.m_texCoords[2 * c + 1]);
      // Default UVs differ on every side, so each side keeps its own square.
      EXPECT_TRUE(face.m_uvs[k].m_u >= 0 && face.m_uvs[k].m_u <= 1 && face.m_uvs[k].m_v >= 0 && face.m_uvs[k].m_v <= 1);
    }
}

TEST(Subdivision, NothingToRefine) {
  SubdivisionSurface s;
  // Lines only.
  CModel lines;
  lines.m_vertices = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(1, 1, 0)};
  lines.m_faces.push_back(fixtures::Face({0, 1}));
  lines.m_faces.push_back(fixtures::Face({1, 2}));
  EXPECT_FALSE(BuildSubdivisionSurface(1, lines, s));
  EXPECT_EQ(s.FaceCount(), 0);
  CModel frozen = lines;
  frozen.m_subdivisionLevel = 2;
  std::vector<std::vector<int>> lists;
  std::vector<int> flags;
  FreezeSubdivisionSurface(1, frozen, &lists, &flags);
  EXPECT_EQ(frozen.m_vertices.size(), 3u);
  EXPECT_EQ(LiveFaces(frozen), 2);
  EXPECT_EQ(lists, (std::vector<std::vector<int>>{{1}, {1}}));  // undo data all the same
  EXPECT_EQ(flags, (std::vector<int>{1, 1, 1}));

  // Level 0 (and any other count) changes nothing.
  CModel cube = fixtures::Cube();
  FreezeSubdivisionSurface(0, cube, &lists, &flags);
  EXPECT_EQ(cube.m_vertices.size(), 8u);
  EXPECT_EQ(LiveFaces(cube), 6);
  EXPECT_EQ(lists.size(), 6u);
  EXPECT_FALSE(BuildSubdivisionSurface(0, cube, s));
  EXPECT_FALSE(BuildSubdivisionSurface(4, cube, s));

  // Removed, hidden and broken faces are left out; removed or hidden models draw nothing.
  cube.m_faces[0].m_isRemoved = true;
  cube.m_faces[1].m_isHidden = true;
  cube.m_faces[2].m_vertices[1] = 99;
  cube.m_faces[3].m_vertices[0] = -1;
  ASSERT_TRUE(BuildSubdivisionSurface(1, cube, s));
  EXPECT_EQ(s.FaceCount(), 8);
  for (int state : {2, 3}) {
    CModel hidden = fixtures::Cube();
    hidden.m_state = state;
    EXPECT_FALSE(BuildSubdivisionSurface(1, hidden, s));
  }
  CModel removed = fixtures::Cube();
  removed.m_isRemoved = true;
  EXPECT_FALSE(BuildSubdivisionSurface(1, removed, s));
  CModel locked = fixtures::Cube();
  locked.m_state = kModelLocked;
  EXPECT_TRUE(BuildSubdivisionSurface(1, locked, s));
}

TEST(Subdivision, DegenerateTopologyNeverBreaks) {
  // Repeated corners, non-manifold edges and faces sharing every vertex: whatever OpenSubdiv
  // makes of them, the result stays inside its own lists.
  CModel m;
  m.m_vertices = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(1, 1, 0), CVector(0, 1, 0), CVector(0, 0, 1)};
  m.m_faces.push_back(fixtures::Face({0, 1, 1, 2}));
  m.m_faces.push_back(fixtures::Face({0, 0, 0}));
  m.m_faces.push_back(fixtures::Face({0, 1, 2, 3}));
  m.m_faces.push_back(fixtures::Face({0, 1, 2, 3}));
  m.m_faces.push_back(fixtures::Face({3, 2, 1, 0}));
  m.m_faces.push_back(fixtures::Face({0, 1, 4}));
  m.m_faces.push_back(fixtures::Face({1, 0, 2}));
  for (int level = 1; level <= 3; ++level) {
    SubdivisionSurface s;
    if (BuildSubdivisionSurface(level, m, s)) {
      for (int v : s.m_quads) ASSERT_TRUE(v >= 0 && v < int(s.m_positions.size()));
      EXPECT_EQ(s.m_quads.size(), size_t(s.FaceCount()) * 4);
    }
    CModel copy = m;
    FreezeSubdivisionSurface(level, copy, nullptr, nullptr);
    for (const CFace& f : copy.m_faces)
      for (int v : f.m_vertices) ASSERT_TRUE(v >= 0 && v < int(copy.m_vertices.size()));
  }
}

TEST(Subdivision, MaterialsFollowTheirBaseFaces) {
  CModel cube = fixtures::Cube();
  const int materials[6] = {0, 2, 2, 1, 5, 0};
  for (int i = 0; i < 6; ++i) cube.m_faces[i].m_material = materials[i];
  for (int level = 1; level <= 2; ++level) {
    SubdivisionSurface s;
    ASSERT_TRUE(BuildSubdivisionSurface(level, cube, s));
    const int perFace = level == 1 ? 4 : 16;
    // Refined faces of base face i come as a block of perFace faces, in base face order.
    for (int f = 0; f < s.FaceCount(); ++f) EXPECT_EQ(s.m_materials[f], materials[f / perFace]) << f;
  }
  CModel frozen = cube;
  FreezeSubdivisionSurface(2, frozen, nullptr, nullptr);
  std::map<int, int> counts;
  for (const CFace& f : frozen.m_faces)
    if (!f.m_isRemoved) ++counts[f.m_material];
  EXPECT_EQ(counts, (std::map<int, int>{{0, 32}, {1, 16}, {2, 32}, {5, 16}}));

  // A triangle beside a quad: the triangle's 3 x 4^(steps - 1) faces follow the quad's 4^steps.
  CModel mixed = fixtures::Make({CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0), CVector(1, 0, 0), CVector(2, 0, 0)},
                                {{0, 1, 2, 3}, {3, 2, 4}});
  mixed.m_faces[0].m_material = 3;
  mixed.m_faces[1].m_material = 1;
  for (int level = 1; level <= 3; ++level) {
    SubdivisionSurface s;
    ASSERT_TRUE(BuildSubdivisionSurface(level, mixed, s));
    const int quadFaces = 1 << (2 * level);
    ASSERT_EQ(s.FaceCount(), quadFaces + 3 * quadFaces / 4);
    for (int f = 0; f < s.FaceCount(); ++f) EXPECT_EQ(s.m_materials[f], f < quadFaces ? 3 : 1) << level << " " << f;
  }
}

TEST(Subdivision, ContinuousUVsStayContinuous) {
  // UVs that are a linear function of a flat grid's positions stay exactly that function on
  // the refined surface: no seam appears between faces.
  CModel grid = UVGrid(4);
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    CModel m = grid;
    FreezeSubdivisionSurface(level, m, nullptr, nullptr);
    ASSERT_EQ(LiveFaces(m), 16 << (2 * level));
    for (const CFace& f : m.m_faces) {
      if (f.m_isRemoved) continue;
      for (int k = 0; k < 4; ++k) {
        const CVector& p = m.m_vertices[f.m_vertices[k]];
        EXPECT_NEAR(f.m_uvs[k].m_u, (p.m_x + 2.0f) / 4.0f, 1e-5f);
        EXPECT_NEAR(f.m_uvs[k].m_v, (p.m_z + 2.0f) / 4.0f, 1e-5f);  // v kept in the model's convention
      }
    }
    // The drawn texture coordinates are (u, -v) of the same values.
    SubdivisionSurface s;
    ASSERT_TRUE(BuildSubdivisionSurface(level, grid, s));
    for (int c = 0; c < s.FaceCount() * 4; ++c) {
      const CVector& p = s.m_positions[s.m_quads[c]];
      EXPECT_NEAR(s.m_texCoords[2 * c], (p.m_x + 2.0f) / 4.0f, 1e-5f);
      EXPECT_NEAR(s.m_texCoords[2 * c + 1], -(p.m_z + 2.0f) / 4.0f, 1e-5f);
    }
  }
}

TEST(Subdivision, SeamsKeepTheirOwnUVs) {
  // Two quads sharing an edge, each with its own UV square: along the shared edge each side
  // keeps its own values.
  CModel m;
  m.m_vertices = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(2, 0, 0),
                  CVector(0, 0, 1), CVector(1, 0, 1), CVector(2, 0, 1)};
  m.m_faces.push_back(fixtures::Face({0, 1, 4, 3}));
  m.m_faces.push_back(fixtures::Face({1, 2, 5, 4}));
  m.m_faces[0].m_uvs = {CUV(0, 0), CUV(1, 0), CUV(1, 1), CUV(0, 1)};
  m.m_faces[1].m_uvs = {CUV(5, 0), CUV(6, 0), CUV(6, 1), CUV(5, 1)};
  FreezeSubdivisionSurface(2, m, nullptr, nullptr);
  std::map<int, std::vector<float>> usOfSharedEdge;  // frozen vertex on x = 1 -> u values seen
  for (const CFace& f : m.m_faces) {
    if (f.m_isRemoved) continue;
    for (int k = 0; k < 4; ++k) {
      const CVector& p = m.m_vertices[f.m_vertices[k]];
      const float u = f.m_uvs[k].m_u;
      if (std::fabs(p.m_x - 1.0f) < 1e-6f) usOfSharedEdge[f.m_vertices[k]].push_back(u);
      // Each side stays within its own UV square.
      EXPECT_TRUE((u > -1e-4f && u < 1.0001f) || (u > 4.9999f && u < 6.0001f)) << u;
    }
  }
  ASSERT_FALSE(usOfSharedEdge.empty());
  for (const auto& [vertex, us] : usOfSharedEdge) {
    bool low = false, high = false;
    for (float u : us) (u < 2 ? low : high) = true;
    EXPECT_TRUE(low && high) << "vertex " << vertex;
  }
}

TEST(Subdivision, NormalsPointLikeTheStoredFaceNormals) {
  // The fixture cube is wound clockwise from outside, so its stored normals point inward;
  // the surface normals must agree, since drawing negates them for lighting.
  SubdivisionSurface s;
  ASSERT_TRUE(BuildSubdivisionSurface(2, fixtures::Cube(), s));
  for (size_t i = 0; i < s.m_positions.size(); ++i) {
    EXPECT_NEAR(std::sqrt(Dot(s.m_normals[i], s.m_normals[i])), 1.0f, 1e-5f);
    EXPECT_LT(Dot(s.m_normals[i], s.m_positions[i]), 0.0f) << i;
  }
  CModel sphere;
  sphere.GenerateSphere(CVector(0, 0, 0), CVector(2, 2, 2), CVector(8, 6, 1), 0);
  ASSERT_TRUE(BuildSubdivisionSurface(1, sphere, s));
  for (size_t i = 0; i < s.m_positions.size(); ++i) EXPECT_LT(Dot(s.m_normals[i], s.m_positions[i]), 0.0f) << i;
}

TEST(Subdivision, FreezeUndoDataCoverEveryModel) {
  CCentigrade scene;
  scene.m_models.clear();
  scene.m_models.push_back(fixtures::Cube());  // 0: level 2, frozen
  scene.m_models.push_back(fixtures::Cube());  // 1: hidden, data written, left alone
  scene.m_models.push_back(fixtures::Cube());  // 2: removed, empty data
  scene.m_models.push_back(fixtures::Cube());  // 3: level 0, data written, unchanged
  scene.m_models.push_back(fixtures::Cube());  // 4: locked, frozen
  for (CModel& m : scene.m_models) m.m_subdivisionLevel = 2;
  scene.m_models[1].m_state = kModelHiddenLocked;
  scene.m_models[2].m_isRemoved = true;
  scene.m_models[3].m_subdivisionLevel = 0;
  scene.m_models[4].m_state = kModelLocked;
  scene.m_models[0].m_faces[5].m_isRemoved = true;  // already removed before the freeze
  scene.m_models[0].m_vertices.emplace_back(9, 9, 9);
  scene.m_models[0].m_vertices.back().m_isRemoved = true;
  const CCentigrade before = scene;

  COperation step;
  scene.FreezeAllModels(&step);
  ASSERT_EQ(step.m_undoIndexLists.size(), 5u);
  ASSERT_EQ(step.m_undoIndices.size(), 5u);

  std::vector<std::vector<int>> faces0(6, std::vector<int>{1});
  faces0[5] = {0};
  EXPECT_EQ(step.m_undoIndexLists[0], faces0);
  EXPECT_EQ(step.m_undoIndices[0], (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(step.m_undoIndexLists[1].size(), 6u);  // hidden: written before it was skipped
  EXPECT_EQ(step.m_undoIndices[1].size(), 8u);
  EXPECT_TRUE(step.m_undoIndexLists[2].empty());
  EXPECT_TRUE(step.m_undoIndices[2].empty());
  EXPECT_EQ(step.m_undoIndexLists[3].size(), 6u);

  EXPECT_EQ(LiveFaces(scene.m_models[0]), 20);  // five live faces, four quads each
  EXPECT_EQ(scene.m_models[0].m_subdivisionLevel, 0);
  EXPECT_EQ(scene.m_models[1].m_faces.size(), 6u);
  EXPECT_EQ(scene.m_models[1].m_subdivisionLevel, 2);
  EXPECT_EQ(scene.m_models[2].m_faces.size(), 6u);
  EXPECT_EQ(scene.m_models[3].m_faces.size(), 6u);
  EXPECT_EQ(LiveFaces(scene.m_models[4]), 24);
  // Normals were rebuilt for the frozen models.
  EXPECT_EQ(scene.m_models[0].m_vertexInfo.size(), scene.m_models[0].m_vertices.size());

  // Undo from the data gives every model back as it was.
  for (size_t i = 0; i < scene.m_models.size(); ++i) {
    if (scene.m_models[i].m_isRemoved) continue;
    RestoreFrom(scene.m_models[i], step.m_undoIndexLists[i], step.m_undoIndices[i]);
    const CModel& a = scene.m_models[i];
    const CModel& b = before.m_models[i];
    ASSERT_EQ(a.m_faces.size(), b.m_faces.size()) << i;
    ASSERT_EQ(a.m_vertices.size(), b.m_vertices.size()) << i;
    for (size_t f = 0; f < a.m_faces.size(); ++f) EXPECT_EQ(a.m_faces[f].m_isRemoved, b.m_faces[f].m_isRemoved);
    for (size_t v = 0; v < a.m_vertices.size(); ++v)
      EXPECT_EQ(a.m_vertices[v].m_isRemoved, b.m_vertices[v].m_isRemoved);
  }
}

TEST(Subdivision, FreezeCurrentModelAndWithoutStep) {
  CCentigrade scene;
  scene.m_models.assign(3, fixtures::Cube());
  for (CModel& m : scene.m_models) m.m_subdivisionLevel = 4;
  scene.m_currentModel = 1;
  COperation step;
  scene.FreezeCurrentModel(&step);
  ASSERT_EQ(step.m_undoIndexLists.size(), 3u);
  EXPECT_TRUE(step.m_undoIndexLists[0].empty());
  EXPECT_EQ(step.m_undoIndexLists[1].size(), 6u);
  EXPECT_EQ(LiveFaces(scene.m_models[1]), 96);
  EXPECT_EQ(LiveFaces(scene.m_models[0]), 6);

  scene.m_currentModel = 2;
  scene.FreezeCurrentModel(nullptr);  // no step recorded: the edit still happens
  EXPECT_EQ(LiveFaces(scene.m_models[2]), 96);

  scene.m_currentModel = -1;
  COperation untouched;
  scene.FreezeCurrentModel(&untouched);
  EXPECT_TRUE(untouched.m_undoIndexLists.empty());
  scene.m_currentModel = 7;
  scene.FreezeCurrentModel(&untouched);
  EXPECT_TRUE(untouched.m_undoIndexLists.empty());

  scene.m_models[0].m_isRemoved = true;
  scene.m_currentModel = 0;
  scene.FreezeCurrentModel(&step);
  EXPECT_EQ(scene.m_models[0].m_faces.size(), 6u);
  EXPECT_TRUE(step.m_undoIndexLists[0].empty());
}

TEST(Subdivision, UnfreezeKeepsOldLevelsOfEditableModels) {
  CCentigrade scene;
  scene.m_models.assign(4, fixtures::Cube());
  const int levels[4] = {2, 8, 4, 0};
  for (int i = 0; i < 4; ++i) scene.m_models[i].m_subdivisionLevel = levels[i];
  scene.m_models[1].m_state = kModelLocked;  // locked: untouched
  scene.m_models[2].m_isRemoved = true;  // removed: untouched
  COperation step;
  scene.UnfreezeAllModels(&step);
  EXPECT_EQ(step.m_undoIndices, (std::vector<std::vector<int>>{{2}, {}, {}, {0}}));
  EXPECT_EQ(scene.m_models[0].m_subdivisionLevel, 0);
  EXPECT_EQ(scene.m_models[1].m_subdivisionLevel, 8);
  EXPECT_EQ(scene.m_models[2].m_subdivisionLevel, 4);
  EXPECT_EQ(scene.m_models[0].m_faces.size(), 6u);  // geometry stays
  scene.m_models[1].m_state = kModelEditable;
  scene.UnfreezeAllModels(nullptr);
  EXPECT_EQ(scene.m_models[1].m_subdivisionLevel, 0);
}

// ---- the face budget ----

TEST(Subdivision, RefinedFacesAreCountedFromTheUsableFaces) {
  CModel m = fixtures::Cube();
  m.m_vertices.emplace_back(3, 0, 0);
  m.m_faces.push_back(fixtures::Face({0, 1, 8}));  // a triangle: 3 quads at the first step
  const int64_t perLevel[] = {0, 6 * 4 + 3, (6 * 4 + 3) * 4, (6 * 4 + 3) * 16};
  for (int refinement = 0; refinement <= 3; ++refinement)
    EXPECT_EQ(RefinedFaceCount(refinement, m), perLevel[refinement]) << refinement;
  // Lines, hidden and removed faces are not refined, so they are not counted.
  m.m_faces.push_back(fixtures::Face({0, 1}));
  m.m_faces[0].m_isHidden = true;
  m.m_faces[1].m_isRemoved = true;
  EXPECT_EQ(RefinedFaceCount(1, m), 4 * 4 + 3);

  // At the budget a level is used; one face more and it is not.
  CModel edge = fixtures::Grid(500, 500);  // 250000 quads: 16000000 faces after three steps
  edge.m_subdivisionLevel = 8;
  EXPECT_EQ(RefinedFaceCount(3, edge), kMaxRefinedFaces);
  EXPECT_EQ(UsableRefinementCount(edge), 3);
  edge.m_faces.push_back(fixtures::Face({0, 1, 502}));
  EXPECT_EQ(UsableRefinementCount(edge), 0);
  edge.m_subdivisionLevel = 4;
  EXPECT_EQ(UsableRefinementCount(edge), 2);
  edge.m_subdivisionLevel = 3;  // not a subdivision level
  EXPECT_EQ(UsableRefinementCount(edge), 0);
}

TEST(Subdivision, ASurfacePastTheBudgetIsNeitherBuiltNorFrozen) {
  if (fixtures::kUnderAddressSanitizer) GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
  // 520 x 520 quads at three steps would be 17.3 million faces, gigabytes to refine.
  CModel grid = fixtures::Grid(520, 520);
  grid.m_subdivisionLevel = 8;
  const size_t vertices = grid.m_vertices.size(), faces = grid.m_faces.size();
  const fixtures::ChildRun run = fixtures::RunInLimitedChild([&] {
    SubdivisionSurface surface;
    if (BuildSubdivisionSurface(3, grid, surface) || surface.FaceCount() != 0) return 1;
    std::vector<std::vector<int>> lists;
    std::vector<int> flags;
    FreezeSubdivisionSurface(3, grid, &lists, &flags);
    if (grid.m_vertices.size() != vertices || grid.m_faces.size() != faces || LiveFaces(grid) != int(faces)) return 2;
    if (grid.m_subdivisionLevel != 8) return 3;  // the level stays, as documents keep it
    if (lists.size() != faces || flags.size() != vertices) return 4;
    return 0;
  });
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.code, 0);
  EXPECT_LT(run.growthKb, 64 * 1024);
}
