/*
 * Checks the mesh edits on CModel and their scene-level wrappers. The edits are: welding selected
 * vertices, welding vertices closer than one unit on every axis, separating selected vertices,
 * making faces double- or single-sided, hiding, showing, flipping and removing faces, adding a
 * face from an edge, and counting. Most edits fill undo data: a list of old corner lists plus a
 * vector of per-element flags. The matching Restore call must bring back the same geometry, which
 * ExpectSameGeometry checks corner by corner. Scene wrappers keep one undo entry per model in a
 * COperation, and which models each edit skips differs, as the tests show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

#include "operations/MeshEdits.h"
#include "operations/Selection.h"
#include "tests/edits/EditFixtures.h"

using namespace edits;

namespace {

using Lists = std::vector<std::vector<int>>;

// Returns the indices of faces not marked removed; removed faces stay in the list.
std::vector<int> LiveFaces(const CModel& m) {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(m.m_faces.size()); ++i)
    if (!m.m_faces[i].m_isRemoved) out.push_back(i);
  return out;
}

// Compares vertex removal flags and each face's corners and removal flag, and checks that a's
// edge-select bits match its corner count. Positions, UVs and selection are not compared.
void ExpectSameGeometry(const CModel& a, const CModel& b) {
  ASSERT_EQ(a.m_vertices.size(), b.m_vertices.size());
  ASSERT_EQ(a.m_faces.size(), b.m_faces.size());
  for (size_t v = 0; v < a.m_vertices.size(); ++v) EXPECT_EQ(a.m_vertices[v].m_isRemoved, b.m_vertices[v].m_isRemoved);
  for (size_t f = 0; f < a.m_faces.size(); ++f) {
    EXPECT_EQ(a.m_faces[f].m_vertices, b.m_faces[f].m_vertices) << "face " << f;
    EXPECT_EQ(a.m_faces[f].m_isRemoved, b.m_faces[f].m_isRemoved) << "face " << f;
    EXPECT_EQ(a.m_faces[f].m_edgeSelected.size(), a.m_faces[f].m_vertices.size());
  }
}

void WithUVs(CFace& face) {
  face.m_uvs.clear();
  // Corner k gets the UV (0.1k, 0.5+0.1k), so each corner's UV is distinct and a test can tell
  // which corner it travelled with.
  for (int k = 0; k < face.CornerCount(); ++k) face.m_uvs.emplace_back(0.1f * k, 0.5f + 0.1f * k);
}

// The UV each vertex has in a face, by vertex index.
std::map<int, std::pair<float, float>> UVByVertex(const CFace& face) {
  std::map<int, std::pair<float, float>> out;
  // The map is keyed by vertex, so two faces compare equal whatever corner their order starts
  // from.
  for (int k = 0; k < face.CornerCount(); ++k) out[face.m_vertices[k]] = {face.m_uvs[k].m_u, face.m_uvs[k].m_v};
  return out;
}

// Selected edges as unordered vertex pairs.
std::set<std::pair<int, int>> SelectedEdges(const CFace& face) {
  std::set<std::pair<int, int>> out;
  const int n = face.CornerCount();
  // Edge k joins corner k to corner k+1, wrapping to 0. Sorting each pair makes the set
  // independent of winding, so a flipped face compares equal to its original.
  for (int k = 0; k < n; ++k) {
    if (!face.m_edgeSelected[k]) continue;
    const int a = face.m_vertices[k], b = face.m_vertices[(k + 1) % n];
    out.insert({std::min(a, b), std::max(a, b)});
  }
  return out;
}

}  // namespace

// ---- weld ----

TEST(Weld, SharedEdgeOfTwoQuadsBecomesTwoTrianglesAndUndoes) {
  CModel m = TwoQuads();
  m.m_vertices[1].m_isSelected = m.m_vertices[4].m_isSelected = true;
  for (CFace& f : m.m_faces) WithUVs(f);
  const CModel before = m;
  Lists lists;
  std::vector<int> flags;
  // Vertex 4 is welded onto vertex 1. Each face that touches them is removed, and a copy with the
  // repeated corner dropped is appended, so the quads become triangles 2 and 3. lists keeps each
  // face's old corners, and flags marks which faces were replaced.
  m.WeldSelectedVertices(lists, flags);

  EXPECT_EQ(lists, Lists({{0, 1, 4, 3}, {1, 2, 5, 4}}));
  EXPECT_EQ(flags, std::vector<int>({1, 1}));
  EXPECT_EQ(LiveFaces(m), std::vector<int>({2, 3}));
  EXPECT_EQ(m.m_faces[2].m_vertices, std::vector<int>({0, 1, 3}));
  EXPECT_EQ(m.m_faces[3].m_vertices, std::vector<int>({1, 2, 5}));
  // The kept corners keep their own UVs.
  ASSERT_EQ(m.m_faces[2].m_uvs.size(), 3u);
  // Face 2's third corner is vertex 3, which was corner 3 of the old quad, so the UV stays with
  // its vertex.
  EXPECT_FLOAT_EQ(m.m_faces[2].m_uvs[2].m_u, before.m_faces[0].m_uvs[3].m_u);
  ASSERT_EQ(m.m_faces[3].m_uvs.size(), 3u);
  EXPECT_FLOAT_EQ(m.m_faces[3].m_uvs[2].m_u, before.m_faces[1].m_uvs[2].m_u);
  EXPECT_EQ(m.m_faces[2].m_edgeSelected.size(), 3u);
  // The vertex welded away stays live and selected; no face uses it.
  EXPECT_FALSE(m.m_vertices[4].m_isRemoved);
  EXPECT_TRUE(m.m_vertices[4].m_isSelected);

  // Restoring drops the appended faces and revives the old ones, bringing the face list back to
  // two.
  m.RestoreWeld(lists, flags);
  ExpectSameGeometry(m, before);
}

TEST(Weld, WholeTriangleIsRemovedAndComesBack) {
  CModel m = Triangle();
  for (CVector& v : m.m_vertices) v.m_isSelected = true;
  const CModel before = m;
  Lists lists;
  std::vector<int> flags;
  // All three corners weld to one vertex, so the face is removed and nothing is appended.
  m.WeldSelectedVertices(lists, flags);
  EXPECT_TRUE(m.m_faces[0].m_isRemoved);
  EXPECT_EQ(m.m_faces.size(), 1u);
  EXPECT_EQ(flags, std::vector<int>({1}));
  m.RestoreWeld(lists, flags);
  ExpectSameGeometry(m, before);
}

TEST(Weld, NothingSelectedLeavesFacesWithRepeatedCornersAlone) {
  CModel m = Make({CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0)}, {{0, 0, 1, 2}});
  Lists lists;
  std::vector<int> flags;
  // A face whose corners already repeat is left alone when nothing is selected. Its flag is 0, but
  // its corners are still recorded.
  m.WeldSelectedVertices(lists, flags);
  EXPECT_FALSE(m.m_faces[0].m_isRemoved);
  EXPECT_EQ(m.m_faces.size(), 1u);
  EXPECT_EQ(flags, std::vector<int>({0}));
  EXPECT_EQ(lists, Lists({{0, 0, 1, 2}}));
}

TEST(Weld, AfterAFaceDeleteTheDeletedFaceStaysOutOfIt) {
  CModel m = TwoQuads();
  m.RemoveFace(0);  // the picking clears the selection first, so no vertex goes with it
  EXPECT_TRUE(m.m_faces[0].m_isRemoved);
  EXPECT_FALSE(m.m_vertices[1].m_isRemoved);
  m.m_vertices[1].m_isSelected = m.m_vertices[4].m_isSelected = true;
  Lists lists;
  std::vector<int> flags;
  // The removed face gets an empty list and flag 0, so it is neither replaced nor revived. Only
  // quad 1 becomes the new face 2.
  m.WeldSelectedVertices(lists, flags);
  EXPECT_EQ(lists, Lists({{}, {1, 2, 5, 4}}));
  EXPECT_EQ(flags, std::vector<int>({0, 1}));
  EXPECT_EQ(m.m_faces[0].m_vertices, std::vector<int>({0, 1, 4, 3}));
  EXPECT_EQ(LiveFaces(m), std::vector<int>({2}));
  // Restore drops face 2 and revives face 1, while face 0 stays removed.
  m.RestoreWeld(lists, flags);
  EXPECT_EQ(LiveFaces(m), std::vector<int>({1}));
  EXPECT_EQ(m.m_faces.size(), 2u);
  EXPECT_TRUE(m.m_faces[0].m_isRemoved);
  EXPECT_EQ(m.m_faces[1].m_vertices, std::vector<int>({1, 2, 5, 4}));
}

TEST(Weld, EachModelWeldsToItsOwnTargetAndTheStepHoldsListsPerModel) {
  CCentigrade scene;
  CModel a = TwoQuads();
  a.m_vertices[1].m_isSelected = a.m_vertices[4].m_isSelected = true;
  CModel locked = a;
  locked.m_state = kModelHiddenLocked;
  CModel b = TwoQuads();
  b.m_vertices[2].m_isSelected = b.m_vertices[5].m_isSelected = true;
  SetModels(scene, {a, locked, b});
  COperation step(kStepWeldSelected, 0, 0, 0, "", kPanelWeldSeparate, "");
  // m_undoIndexLists holds each model's old corner lists and m_undoIndices its flags, one entry
  // per model in model order. The hidden-locked model 1 gets empty entries. In model 2, vertex 5
  // welds onto 2, so quad 1 becomes {1,2,4} and only its flag is set.
  scene.WeldSelectedVertices(&step);
  ASSERT_EQ(step.m_undoIndexLists.size(), 3u);
  ASSERT_EQ(step.m_undoIndices.size(), 3u);
  EXPECT_EQ(step.m_undoIndexLists[0].size(), 2u);
  EXPECT_TRUE(step.m_undoIndexLists[1].empty());
  EXPECT_TRUE(step.m_undoIndices[1].empty());
  EXPECT_EQ(step.m_undoIndices[2], std::vector<int>({0, 1}));
  EXPECT_EQ(scene.m_models[0].m_faces[2].m_vertices, std::vector<int>({0, 1, 3}));
  EXPECT_EQ(scene.m_models[2].m_faces[2].m_vertices, std::vector<int>({1, 2, 4}));
  EXPECT_EQ(scene.m_models[1].m_faces.size(), 2u);

  // Undo data for a model the weld skipped must not cut that model's faces away.
  scene.m_models[1].m_state = kModelEditable;
  scene.m_models[1].RestoreWeld(step.m_undoIndexLists[1], step.m_undoIndices[1]);
  EXPECT_EQ(scene.m_models[1].m_faces.size(), 2u);

  // Without a step the weld still happens.
  CCentigrade other;
  SetModels(other, {a});
  other.WeldSelectedVertices(nullptr);
  EXPECT_EQ(LiveFaces(other.m_models[0]), std::vector<int>({2, 3}));
}

// ---- near weld ----

TEST(NearWeld, BoxOfOneUnitStrictAndNeverARemovedPartner) {
  struct Case {
    const char* name;
    CVector other;
    bool otherRemoved;
    bool merged;
  };
  const Case cases[] = {
      {"0.99 on every axis", CVector(0.99f, 0.99f, 0.99f), false, true},
      {"1.0 on one axis", CVector(1.0f, 0, 0), false, false},
      {"-0.5 on two axes", CVector(-0.5f, 0, -0.5f), false, true},
      {"removed partner", CVector(0.1f, 0, 0), true, false},
  };
  for (const Case& c : cases) {
    CModel m = Make({CVector(0, 0, 0), c.other, CVector(5, 5, 5)}, {{0, 2}, {1, 2}});
    m.m_vertices[1].m_isRemoved = c.otherRemoved;
    Lists lists;
    std::vector<int> flags;
    // Two vertices merge only when every axis differs by strictly less than 1.0, and a removed
    // vertex is never a partner. When they merge, vertex 1's corners move to 0 and flags[1] is
    // set.
    m.WeldNearVertices(lists, flags);
    EXPECT_EQ(flags, std::vector<int>({0, c.merged ? 1 : 0, 0})) << c.name;
    EXPECT_EQ(m.m_faces[1].m_vertices[0], c.merged ? 0 : 1) << c.name;
  }
}

TEST(NearWeld, ChainWeldsTheMiddleToTheFirstAndKeepsTheLast) {
  // B lies within the box of A and of C, but A not within that of C.
  CModel m = Make({CVector(0, 0, 0), CVector(0.8f, 0, 0), CVector(1.6f, 0, 0)}, {{0, 1}, {1, 2}});
  const CModel before = m;
  Lists lists;
  std::vector<int> flags;
  // Vertex 1 moves onto 0 first. Vertex 2 also lies within reach of 1, but by then no corner names
  // 1, so 2 stays where it is.
  m.WeldNearVertices(lists, flags);
  EXPECT_EQ(flags, std::vector<int>({0, 1, 0}));
  EXPECT_EQ(m.m_faces[0].m_vertices, std::vector<int>({0, 0}));
  EXPECT_EQ(m.m_faces[1].m_vertices, std::vector<int>({0, 2}));
  m.RestoreWeldNear(lists, flags);
  ExpectSameGeometry(m, before);
}

TEST(NearWeld, TinyQuadKeepsFourCornersOnOneVertex) {
  CModel m = Make({CVector(0, 0, 0), CVector(0, 0.5f, 0), CVector(0.5f, 0.5f, 0), CVector(0.5f, 0, 0)},
                  {{0, 1, 2, 3}});
  Lists lists;
  std::vector<int> flags;
  m.WeldNearVertices(lists, flags);
  // The near weld only renames corners. The quad keeps four corners that all name vertex 0 and is
  // not removed, unlike the selected weld, which drops repeats.
  EXPECT_EQ(m.m_faces[0].m_vertices, std::vector<int>({0, 0, 0, 0}));
  EXPECT_FALSE(m.m_faces[0].m_isRemoved);
  EXPECT_EQ(flags, std::vector<int>({0, 1, 1, 1}));
}

TEST(NearWeld, MatchesThePlainDoubleScanOnAPointCloud) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> coord(-4, 4);
  CModel m;
  for (int i = 0; i < 300; ++i) m.m_vertices.emplace_back(coord(rng), coord(rng), coord(rng) * 0.3f);
  m.m_vertices[7].m_isRemoved = true;
  // A NaN coordinate fails every less-than test, so this vertex never merges.
  m.m_vertices.emplace_back(NAN, 0.0f, 0.0f);
  for (int i = 0; i + 2 < static_cast<int>(m.m_vertices.size()); i += 3) m.m_faces.push_back(Face({i, i + 1, i + 2}));

  // The plain scan: pairs in order, then every corner moved pair by pair.
  CModel expected = m;
  std::vector<std::pair<int, int>> pairs;
  std::vector<char> source(m.m_vertices.size(), 0);
  for (size_t e = 0; e < m.m_vertices.size(); ++e) {
    // A vertex already merged away is never a target, but it can be named as a source again.
    // Corners are renamed in pair order, so the first pair found for a vertex decides where it
    // goes.
    if (m.m_vertices[e].m_isRemoved || source[e]) continue;
    for (size_t c = 0; c < m.m_vertices.size(); ++c) {
      const CVector& p = m.m_vertices[e];
      const CVector& q = m.m_vertices[c];
      if (c == e || q.m_isRemoved) continue;
      if (std::fabs(p.m_x - q.m_x) < 1.0f && std::fabs(p.m_y - q.m_y) < 1.0f && std::fabs(p.m_z - q.m_z) < 1.0f) {
        pairs.emplace_back(static_cast<int>(c), static_cast<int>(e));
        source[c] = 1;
      }
    }
  }
  for (const auto& [s, d] : pairs)
    for (CFace& f : expected.m_faces)
      for (int& v : f.m_vertices)
        if (v == s) v = d;
  // This guard makes sure the cloud is dense enough for the comparison to test real merges.
  ASSERT_GT(pairs.size(), 20u);

  Lists lists;
  std::vector<int> flags;
  m.WeldNearVertices(lists, flags);
  for (size_t f = 0; f < m.m_faces.size(); ++f) EXPECT_EQ(m.m_faces[f].m_vertices, expected.m_faces[f].m_vertices);
  // flags[v] is nonzero exactly for the vertices merged into another.
  for (size_t v = 0; v < m.m_vertices.size(); ++v) EXPECT_EQ(flags[v] != 0, source[v] != 0) << v;
}

// ---- separate ----

TEST(Separate, FanCentreGetsOneVertexPerFaceAndUndoes) {
  CModel m = FourQuadFan();
  m.m_vertices[0].m_isSelected = true;
  m.m_faces.push_back(Face({0, 1, 8}));
  m.m_faces.back().m_isHidden = true;
  const CModel before = m;
  Lists lists;
  std::vector<int> flags;
  // Selected vertex 0 is shared by four visible faces. Each face gets its own new selected vertex,
  // 9..12 in face order, and vertex 0 is removed. The hidden triangle keeps naming 0 and gets an
  // empty list. flags holds one entry per original vertex.
  m.SeparateSelectedVertices(lists, flags);
  EXPECT_EQ(m.m_vertices.size(), 13u);
  EXPECT_TRUE(m.m_vertices[0].m_isRemoved);
  for (int f = 0; f < 4; ++f) {
    EXPECT_EQ(m.m_faces[f].m_vertices[0], 9 + f);
    EXPECT_TRUE(m.m_vertices[9 + f].m_isSelected);
  }
  EXPECT_EQ(m.m_faces[4].m_vertices[0], 0);  // a hidden face keeps the removed vertex
  EXPECT_EQ(flags.size(), 9u);
  EXPECT_EQ(flags[0], 1);
  EXPECT_TRUE(lists[4].empty());

  m.RestoreSeparate(lists, flags);
  ExpectSameGeometry(m, before);
  EXPECT_FALSE(m.m_vertices[0].m_isRemoved);
}

TEST(Separate, LockedModelsToo) {
  CCentigrade scene;
  CModel locked = FourQuadFan();
  locked.m_state = kModelLocked;
  locked.m_vertices[0].m_isSelected = true;
  CModel removed = locked;
  removed.m_isRemoved = true;
  SetModels(scene, {locked, removed});
  COperation step(kStepSeparate, 0, 0, 0, "", kPanelWeldSeparate, "");
  // The locked model is separated, giving 13 vertices. The removed copy is skipped, keeping 9
  // vertices and empty undo entries.
  scene.SeparateSelectedVertices(&step);
  EXPECT_EQ(scene.m_models[0].m_vertices.size(), 13u);
  EXPECT_EQ(scene.m_models[1].m_vertices.size(), 9u);
  EXPECT_EQ(step.m_undoIndices[0].size(), 9u);
  EXPECT_TRUE(step.m_undoIndices[1].empty());
  EXPECT_TRUE(step.m_undoIndexLists[1].empty());
}

// ---- double- and single-sided ----

TEST(DoubleSided, ReversedCopyCarriesUVsAndEdgesWithItsCorners) {
  CCentigrade scene;
  CModel m = TwoQuads();
  m.m_faces[0].m_isSelected = true;
  WithUVs(m.m_faces[0]);
  m.m_faces[0].m_edgeSelected = {true, false, false, false};
  m.m_faces.push_back(Face({0, 1}));
  m.m_faces.back().m_isSelected = true;  // a line is not double-sided
  CModel removed = m;
  removed.m_isRemoved = true;
  SetModels(scene, {m, removed, TwoQuads()});
  COperation step(kStepDoubleSide, 0, 0, 0, "", kPanelDoubleSided, "");
  // Each selected face with at least three corners gets a reversed copy appended. The two-corner
  // line is selected but not copied. Each model's entry holds its face count before the edit: 3
  // for model 0 and 2 for the unselected model 2. The removed model's entry is empty.
  scene.DoubleSideSelected(&step);
  ASSERT_EQ(step.m_undoIndices.size(), 3u);
  EXPECT_EQ(step.m_undoIndices[0], std::vector<int>({3}));
  EXPECT_TRUE(step.m_undoIndices[1].empty());
  EXPECT_EQ(step.m_undoIndices[2], std::vector<int>({2}));

  const CModel& r = scene.m_models[0];
  ASSERT_EQ(r.m_faces.size(), 4u);
  const CFace& copy = r.m_faces[3];
  // The copy's corners are {0,1,4,3} in reverse order.
  EXPECT_EQ(copy.m_vertices, std::vector<int>({3, 4, 1, 0}));
  EXPECT_TRUE(copy.m_isSelected);
  EXPECT_EQ(UVByVertex(copy), UVByVertex(r.m_faces[0]));
  EXPECT_EQ(SelectedEdges(copy), SelectedEdges(r.m_faces[0]));
  // Normals were rebuilt: the copy faces the other way.
  EXPECT_LT(copy.m_normal.m_z * r.m_faces[0].m_normal.m_z, 0.0f);
  EXPECT_EQ(scene.m_models[1].m_faces.size(), 3u);
}

TEST(SingleSided, BackFacingDuplicatesGoLaterFaceFirst) {
  struct Case {
    const char* name;
    CModel model;
    std::vector<int> removed;
  };
  CModel triangleFirst = Make({CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0), CVector(1, 0, 0)},
                              {{2, 1, 0}, {0, 1, 2, 3}});
  CModel quadFirst = Make(triangleFirst.m_vertices, {{0, 1, 2, 3}, {2, 1, 0}});
  CModel sameSide = Make(triangleFirst.m_vertices, {{0, 1, 2, 3}, {1, 2, 3, 0}});
  CModel twoPairs = DoubleSidedPair();
  twoPairs.m_faces.push_back(Face({0, 1, 2, 3}));
  const Case cases[] = {
      {"double-sided pair", DoubleSidedPair(), {1}},
      {"triangle before quad", triangleFirst, {1}},
      {"quad before triangle", quadFirst, {}},
      {"same side", sameSide, {}},
      {"three on one quad", twoPairs, {1}},
  };
  for (const Case& c : cases) {
    CCentigrade scene;
    SetModels(scene, {c.model});
    COperation step(kStepSingleSide, 0, 0, 0, "", kPanelDoubleSided, "");
    // Only the later face of a reversed pair is removed. In the mixed cases, order alone decides:
    // the quad after the triangle goes, but the triangle after the quad stays. Face 2 of "three on
    // one quad" repeats face 0's winding and is kept.
    scene.RemoveBackFacingDuplicates(&step);
    std::vector<int> removed;
    for (int f = 0; f < static_cast<int>(scene.m_models[0].m_faces.size()); ++f)
      if (scene.m_models[0].m_faces[f].m_isRemoved) removed.push_back(f);
    EXPECT_EQ(removed, c.removed) << c.name;
    std::vector<int> flags(c.model.m_faces.size(), 0);
    for (int f : c.removed) flags[f] = 1;
    // The undo flags mark exactly the removed faces, and RestoreRemovedFaces brings back all of
    // them.
    EXPECT_EQ(step.m_undoIndices[0], flags) << c.name;
    scene.m_models[0].RestoreRemovedFaces(step.m_undoIndices[0]);
    EXPECT_EQ(LiveFaces(scene.m_models[0]).size(), c.model.m_faces.size()) << c.name;
  }
}

TEST(SingleSided, OverlappingFacesOnTheSameSide) {
  CModel m = Make({CVector(0, 0, 0), CVector(0, 1, 0), CVector(1, 1, 0), CVector(1, 0, 0)},
                  {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 2, 3, 0}, {0, 1, 2}});
  CModel locked = m;
  locked.m_state = kModelLocked;
  CCentigrade scene;
  SetModels(scene, {m, locked});
  COperation step(kStepRemoveOverlapping, 0, 0, 0, "", kPanelDoubleSided, "");
  // Face 2 holds face 0's four vertices in the same cyclic order, so it is removed, while reversed
  // face 1 and the triangle are kept. The locked model is skipped and gets an empty entry.
  scene.RemoveOverlappingFaces(&step);
  EXPECT_EQ(step.m_undoIndices[0], std::vector<int>({0, 0, 1, 0}));
  EXPECT_TRUE(step.m_undoIndices[1].empty());
  EXPECT_EQ(LiveFaces(scene.m_models[1]).size(), 4u);
}

// ---- hide, show, flip, remove ----

TEST(HideAndShow, ShowSelectsExactlyTheFacesThatWereHidden) {
  CCentigrade scene;
  SetModels(scene, {FourQuadFan()});
  CModel& m = scene.m_models[0];
  m.m_faces[1].m_isSelected = m.m_faces[2].m_isSelected = true;
  // Hiding marks the selected faces hidden. ShowHiddenFaces unhides every face and selects and
  // marks exactly those that were hidden, so face 0 loses its selection.
  scene.HideSelectedFaces();
  EXPECT_TRUE(m.m_faces[1].m_isHidden && m.m_faces[2].m_isHidden);
  scene.ClearSelection();
  m.m_faces[0].m_isSelected = true;
  scene.ShowHiddenFaces();
  EXPECT_EQ(SelectedFaces(m), std::vector<int>({1, 2}));
  for (const CFace& f : m.m_faces) EXPECT_FALSE(f.m_isHidden);
  EXPECT_TRUE(m.m_faces[1].m_isMarked);

  // Undo of a hide: the faces selected in the step before come back.
  scene.HideSelectedFaces();
  m.m_faces[3].m_isHidden = true;  // hidden, but not selected
  // Only faces that are both hidden and selected are unhidden, so face 3 stays hidden.
  scene.UnhideSelectedFaces();
  EXPECT_FALSE(m.m_faces[1].m_isHidden);
  EXPECT_TRUE(m.m_faces[3].m_isHidden);
}

TEST(Flip, UVsAndEdgeBitsStayOnTheirVerticesAndASecondFlipRestores) {
  CCentigrade scene;
  CModel m = TwoQuads();
  for (CFace& f : m.m_faces) WithUVs(f);
  m.m_faces[0].m_isSelected = true;
  m.m_faces[0].m_edgeSelected = {false, true, false, false};
  CModel locked = m;
  locked.m_state = kModelLocked;
  SetModels(scene, {m, locked});
  const CFace before = scene.m_models[0].m_faces[0];
  // Flipping reverses the corner order of selected faces, and the UVs and edge-select bits move
  // with their vertices. The locked model and the unselected face 1 stay as they were.
  scene.FlipSelectedFaces();
  const CFace& flipped = scene.m_models[0].m_faces[0];
  EXPECT_EQ(flipped.m_vertices, std::vector<int>({3, 4, 1, 0}));
  EXPECT_EQ(UVByVertex(flipped), UVByVertex(before));
  EXPECT_EQ(SelectedEdges(flipped), SelectedEdges(before));
  EXPECT_EQ(scene.m_models[1].m_faces[0].m_vertices, before.m_vertices);
  EXPECT_EQ(scene.m_models[0].m_faces[1].m_vertices, std::vector<int>({1, 2, 5, 4}));
  scene.FlipSelectedFaces();
  EXPECT_EQ(scene.m_models[0].m_faces[0].m_vertices, before.m_vertices);
  EXPECT_EQ(scene.m_models[0].m_faces[0].m_edgeSelected, before.m_edgeSelected);

  CModel& all = scene.m_models[0];
  all.m_faces[1].m_isHidden = true;
  // FlipAllFaces ignores selection but skips hidden faces.
  all.FlipAllFaces();
  EXPECT_EQ(all.m_faces[0].m_vertices, std::vector<int>({3, 4, 1, 0}));
  EXPECT_EQ(all.m_faces[1].m_vertices, std::vector<int>({1, 2, 5, 4}));  // hidden: not flipped
}

TEST(FaceRemoval, SelectedFacesAndTheDeleteToolsVertices) {
  CModel m = TwoQuads();
  m.m_faces[1].m_isSelected = true;
  m.m_faces[1].m_isHidden = true;
  // A selected face is removed even when it is hidden.
  m.RemoveSelectedFaces();
  EXPECT_EQ(LiveFaces(m), std::vector<int>({0}));

  CModel t = TwoQuads();
  t.m_vertices[1].m_isSelected = true;
  t.m_vertices[0].m_isSelected = true;
  // RemoveFace also removes that face's selected vertices, while the unselected vertex 4 stays.
  t.RemoveFace(0);
  EXPECT_TRUE(t.m_faces[0].m_isRemoved);
  EXPECT_TRUE(t.m_vertices[1].m_isRemoved);  // quad 1 still names it
  EXPECT_TRUE(t.m_vertices[0].m_isRemoved);
  EXPECT_FALSE(t.m_vertices[4].m_isRemoved);
  t.RemoveFace(0);  // already removed: nothing
  t.RemoveFace(7);  // out of range: nothing
  EXPECT_EQ(LiveFaces(t), std::vector<int>({1}));
}

// ---- face from an edge ----

TEST(FaceFromEdge, NewQuadOnTheEdgeWithCopiesToDrag) {
  struct Case {
    CModel model;
    int edge;
    std::vector<int> corners;  // in terms of the vertex count N before
  };
  CModel line = Make({CVector(0, 0, 0), CVector(1, 0, 0)}, {{0, 1}});
  const Case cases[] = {
      {Triangle(), 2, {3, 4, 0, 2}},
      {TwoQuads(), 3, {6, 7, 0, 3}},
      {line, 0, {2, 3, 1, 0}},
  };
  for (const Case& c : cases) {
    CCentigrade scene;
    SetModels(scene, {TwoQuads(), c.model});
    scene.m_currentMaterial = 3;
    const size_t vertices = c.model.m_vertices.size();
    // The arguments are model, face and edge. Edge k runs from corner k to corner k+1. The new
    // quad is {N, N+1, end, start}, where N and N+1 are the new vertices and N copies the start.
    // For example, triangle edge 2 runs from vertex 2 to vertex 0, giving {3,4,0,2}. The quad's
    // model becomes current, and the quad gets the current material, edge 0 selected and four UVs.
    scene.AddFaceFromEdge(1, 0, c.edge);
    const CModel& m = scene.m_models[1];
    EXPECT_EQ(scene.m_currentModel, 1);
    ASSERT_EQ(m.m_vertices.size(), vertices + 2);
    const CFace& added = m.m_faces.back();
    EXPECT_EQ(added.m_vertices, c.corners);
    EXPECT_EQ(added.m_material, 3);
    EXPECT_EQ(added.m_edgeSelected, std::vector<bool>({true, false, false, false}));
    EXPECT_EQ(added.m_uvs.size(), 4u);
    EXPECT_EQ(m.m_vertices[vertices].m_x, m.m_vertices[c.corners[3]].m_x);
  }
  CCentigrade scene;
  SetModels(scene, {Triangle()});
  scene.AddFaceFromEdge(0, 0, 3);  // no edge 3 on a triangle
  scene.AddFaceFromEdge(4, 0, 0);  // no such model
  EXPECT_EQ(scene.m_models[0].m_faces.size(), 1u);
}

TEST(FaceFromEdge, EndOfTheDragClearsSelectionAndMarks) {
  CCentigrade scene;
  SetModels(scene, {TwoQuads(), Triangle()});
  scene.m_models[0].m_faces[0].m_edgeSelected[1] = true;
  scene.AddFaceFromEdge(0, 0, 1);
  scene.UpdateGizmoCenter();
  scene.MoveSelection(0, 0, 5);  // the selected edge of the new face marks the two copies
  EXPECT_EQ(scene.m_models[0].m_vertices[6].m_z, 5.0f);
  EXPECT_EQ(scene.m_models[0].m_vertices[7].m_z, 5.0f);
  // Ending the drag clears selection and marks on every model and fills corner normals, here for
  // the new face 2.
  scene.EndFaceFromEdgeDrag();
  for (const CModel& m : scene.m_models) {
    for (const CVector& v : m.m_vertices) EXPECT_FALSE(v.m_isSelected || v.m_isMarked);
    for (const CFace& f : m.m_faces) EXPECT_FALSE(f.m_isSelected || f.m_isMarked);
  }
  EXPECT_EQ(scene.m_models[0].m_faces[2].m_cornerNormals.size(), 4u);
}

// ---- counts ----

TEST(Counts, LiveVisibleFacesByCornersAndUsedVerticesWithoutChangingFlags) {
  CModel m = TwoQuads();
  m.m_vertices.emplace_back(9, 9, 9);  // unused
  m.m_faces.push_back(Face({0, 1}));
  m.m_faces.push_back(Face({0, 1, 3}));
  m.m_faces.back().m_isHidden = true;
  m.m_faces.push_back(Face({2, 5, 6}));
  m.m_faces.back().m_isRemoved = true;
  m.m_vertices[2].m_isRemoved = true;  // removed, but a live face names it
  // Counts skip removed and hidden faces and group faces by corner count. Here the only triangle
  // left after the removed one is the hidden one, so no triangles are counted.
  EXPECT_EQ(m.CountLines(), 1);
  EXPECT_EQ(m.CountTriangles(), 0);
  EXPECT_EQ(m.CountQuads(), 2);
  const CModel before = m;
  // A vertex counts as used when a face that is not removed names it, even if the vertex itself is
  // removed. Vertex 6 is named only by the removed triangle, so it is not counted, and the count
  // changes no flags.
  EXPECT_EQ(m.CountUsedVertices(), 6);
  ExpectSameGeometry(m, before);
}

// ---- undo data from a damaged document ----

TEST(Restores, DamagedUndoDataNeverLeavesACornerOutsideTheVertexList) {
  // The undo data tried here includes lists of the wrong length, corners out of range or negative,
  // and flags of odd sizes or values. Each is fed to each restore on a freshly separated fan.
  const Lists listCases[] = {{}, {{0, 1, 99, 3}}, {{-1, 0, 1}, {1, 2, 5, 4}, {0, 1, 2, 3}, {}}, {{0}, {1, 2, 3, 4, 5}}};
  const std::vector<int> flagCases[] = {{}, {1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, -5}};
  for (const Lists& lists : listCases) {
    for (const std::vector<int>& flags : flagCases) {
      for (int which = 0; which < 4; ++which) {
        CModel m = FourQuadFan();
        m.m_vertices[0].m_isSelected = true;
        Lists saved;
        std::vector<int> savedFlags;
        m.SeparateSelectedVertices(saved, savedFlags);
        if (which == 0) m.RestoreWeld(lists, flags);
        if (which == 1) m.RestoreWeldNear(lists, flags);
        if (which == 2) m.RestoreSeparate(lists, flags);
        if (which == 3) m.RestoreRemovedFaces(flags);
        // Only data that cover every face the weld saw may cut the face list.
        if (which == 0 && lists.size() != flags.size()) { EXPECT_EQ(m.m_faces.size(), 4u); }
        for (const CFace& f : m.m_faces) {
          EXPECT_GE(f.CornerCount(), 2);
          EXPECT_EQ(f.m_edgeSelected.size(), f.m_vertices.size());
          for (int v : f.m_vertices) {
            EXPECT_GE(v, 0);
            EXPECT_LT(v, static_cast<int>(m.m_vertices.size()));
          }
        }
        // Normals are rebuilt from the result, so a corner outside the vertex list would be read
        // here.
        m.UpdateNormals();
      }
    }
  }
}
