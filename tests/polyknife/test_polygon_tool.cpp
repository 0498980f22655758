// The pointer plane, the unprojection onto it and the polygon tool's clicks and commits.
#include <gtest/gtest.h>

#include "operations/PolygonTool.h"
#include "operations/ViewInput.h"
#include "platform/Cp932.h"
#include "platform/Numbers.h"
#include "scene/ViewMath.h"
#include "tests/polyknife/PolyKnifeFixture.h"

using fixtures::ExpectVector;
using polyknife::OnPlane;
using polyknife::SceneTest;

namespace {

using UnprojectTest = SceneTest;

// Each case puts a single click at the anchor before Render, which rebuilds the pointer plane
// through that corner. The unprojected point must then equal OnPlane at the anchor's depth, so the
// anchor's x and y, as in the last case, do not move the expected point.
TEST_F(UnprojectTest, WindowPointsLandOnThePointerPlane) {
  struct Case {
    int x, y;
    CVector anchor;  // the last corner the plane passes through
  } cases[] = {
      {400, 300, CVector()},          {0, 0, CVector()},   {800, 600, CVector()},
      {600, 150, CVector()},          {123, 456, CVector()},
      {600, 150, CVector(0, 0, 200)},  // a plane nearer the eye
      {250, 500, CVector(40, -70, -300)},
  };
  for (const Case& c : cases) {
    // Assigning rather than appending keeps exactly one click, so the plane follows this case's
    // anchor and not one left over from the previous case.
    scene.m_clicks = {FaceToolClick(-1, 0, c.anchor)};
    scene.Render();
    const CVector p = scene.UnprojectToPointerPlane(CVector(), c.x, c.y);
    const CVector want = OnPlane(c.x, c.y, c.anchor.m_z);
    ExpectVector(p, want.m_x, want.m_y, want.m_z, "unprojected point", 1e-2f);
  }
}

TEST_F(UnprojectTest, TurnedCameraKeepsPointsOnThePlaneFacingTheViewer) {
  scene.m_camera.m_rotate = CVector(20, -50, 0);
  scene.Render();
  // With no click yet, the window centre hits the origin, and the view direction below relies on
  // that.
  ExpectVector(scene.UnprojectToPointerPlane(CVector(), 400, 300), 0, 0, 0, "the centre looks at the origin", 1e-2f);

  const CVector anchor(10, 20, 30);
  scene.m_clicks = {FaceToolClick(-1, 0, anchor)};
  // Render must run again after the click is set, because the plane is only rebuilt there.
  scene.Render();
  const std::vector<CVector>& t = scene.m_pointerPlane.m_vertices;
  const CVector e1 = t[1] - t[0], e2 = t[2] - t[0];
  // The cross product of two triangle edges gives a normal that is not normalised, so each check
  // below divides by its length.
  const CVector n(e1.m_y * e2.m_z - e1.m_z * e2.m_y, e1.m_z * e2.m_x - e1.m_x * e2.m_z,
                  e1.m_x * e2.m_y - e1.m_y * e2.m_x);
  const auto dot = [](const CVector& a, const CVector& b) { return a.m_x * b.m_x + a.m_y * b.m_y + a.m_z * b.m_z; };
  const float length = std::sqrt(dot(n, n));
  // The plane's normal is the viewing direction (from the eye to the origin the centre looks
  // at), and the plane passes through the anchor.
  const CVector eye = scene.GetEyePosition();
  const float eyeDistance = std::sqrt(dot(eye, eye));
  ASSERT_GT(eyeDistance, 0);
  // This is the unit vector from the eye towards the origin; eyeDistance is asserted positive
  // first so the division is defined.
  const CVector view(-eye.m_x / eyeDistance, -eye.m_y / eyeDistance, -eye.m_z / eyeDistance);
  // The absolute cosine is 1 when the normal lies along the view, whichever way the triangle is
  // wound.
  EXPECT_NEAR(std::fabs(dot(n, view)) / length, 1, 1e-4);
  // The anchor's signed distance from the plane through t[0] must be about 0.
  EXPECT_NEAR(dot(anchor - t[0], n) / length, 0, 1e-2);
  for (auto [x, y] : {std::pair{700, 100}, std::pair{20, 580}}) {
    const CVector p = scene.UnprojectToPointerPlane(CVector(), x, y);
    EXPECT_NEAR(dot(p - anchor, n) / length, 0, 1e-2) << x << "," << y;
    // Points far from the window centre must land well away from the centre's hit, so a plane that
    // sent every ray to one point would fail here.
    const CVector centreHit = scene.UnprojectToPointerPlane(CVector(), 400, 300);
    EXPECT_GT(std::sqrt(dot(p - centreHit, p - centreHit)), 100) << "off the centre";
  }
}

TEST_F(UnprojectTest, ParallelRayOrEmptyViewLeavesThePoint) {
  // A plane that contains the eye ray through the centre.
  CModel edgeOn;
  // All three corners have y = 0, so the normal lies along Y, and a ray running inside that plane
  // never crosses it at a single point.
  edgeOn.m_vertices = {CVector(0, 0, 0), CVector(0, 0, -100), CVector(100, 0, 0)};
  float modelview[16];
  std::copy(scene.m_modelview, scene.m_modelview + 16, modelview);
  double projection[16];
  viewmath::ViewProjection(projection, 30, 800, 600);
  // The point is preset to a known value so that any write on failure would show.
  CVector point(1, 2, 3);
  EXPECT_FALSE(edgeOn.UnprojectToPlane(400, 300, 800, 600, modelview, projection, point));
  ExpectVector(point, 1, 2, 3, "unchanged");
  EXPECT_FALSE(scene.m_pointerPlane.UnprojectToPlane(400, 300, 0, 600, modelview, projection, point));
  EXPECT_FALSE(CModel().UnprojectToPlane(400, 300, 800, 600, modelview, projection, point));
  ExpectVector(point, 1, 2, 3, "unchanged");

  // The scene's unprojection gives the offset back.
  scene.m_pointerPlane = edgeOn;
  // When the pointer plane cannot be hit, UnprojectToPointerPlane returns its first argument as it
  // is.
  ExpectVector(scene.UnprojectToPointerPlane(CVector(7, 8, 9), 400, 300), 7, 8, 9, "offset");
}

TEST_F(UnprojectTest, PointerTriangleFacesTheViewerThroughItsAnchor) {
  scene.m_camera.m_rotate = CVector(0, 90, 0);
  scene.Render();
  CModel plane;
  plane.BuildPointerTriangle(scene.m_modelview, CVector(5, 6, 7));
  ASSERT_EQ(plane.m_vertices.size(), 3u);
  ASSERT_EQ(plane.m_faces.size(), 1u);
  EXPECT_EQ(plane.m_faces[0].m_vertices.size(), 3u);
  // Camera turned 90 degrees about Y: the screen's right is the model's -Z (or +Z), up is +Y.
  ExpectVector(plane.m_vertices[0], 5, 106, 7, "top corner", 1e-3f);
  EXPECT_NEAR(plane.m_vertices[1].m_x, 5, 1e-3) << "the plane is x = 5";
  EXPECT_NEAR(plane.m_vertices[2].m_x, 5, 1e-3);
  EXPECT_NEAR(std::fabs(plane.m_vertices[1].m_z - plane.m_vertices[2].m_z), 200, 1e-3);
}

// ---- clicks and commits ----

using FaceToolTest = SceneTest;

// Four free clicks commit on the fourth. The test checks the preview polygon while it grows, then
// the face written into model 0, then the cleared tool state.
TEST_F(FaceToolTest, QuadOfFreePointsIsCommittedWithDefaultUVsOnTheNewFaceOnly) {
  scene.m_currentMaterial = 2;
  // The cube's faces carry a mapping of their own, which the new face must not replace.
  for (CFace& face : scene.m_models[0].m_faces) face.m_uvs = {CUV(0.3f, 0.7f), CUV(0.3f, 0.7f), CUV(0.3f, 0.7f), CUV(0.3f, 0.7f)};
  const int points[4][2] = {{300, 200}, {300, 400}, {500, 400}, {500, 200}};
  for (int i = 0; i < 4; ++i) {
    int model = 0, vertex = 0;
    CVector p;
    // Click returns the number of corners so far as text. A model of -1 marks a free point, and
    // vertex is the index the point will take in model 0, counting on from the cube's 8 vertices.
    EXPECT_EQ(Click(points[i][0], points[i][1], &model, &vertex, &p), kestrin::FormatD(i + 1));
    EXPECT_EQ(model, -1);
    EXPECT_EQ(vertex, 8 + i);
    const CVector want = OnPlane(points[i][0], points[i][1]);
    ExpectVector(p, want.m_x, want.m_y, 0, "corner", 1e-2f);
    // Only before the last corner do the clicks and the preview polygon grow one by one and carry
    // the current material; the fourth click commits and clears them.
    if (i < 3) {
      EXPECT_EQ(scene.m_clicks.size(), static_cast<size_t>(i + 1));
      EXPECT_EQ(scene.m_polygon.m_vertices.size(), static_cast<size_t>(i + 1));
      EXPECT_EQ(scene.m_polygon.m_faces[0].m_material, 2);
    }
  }
  const CModel& m = scene.m_models[0];
  ASSERT_EQ(m.m_vertices.size(), 12u);
  // The model has the 8 cube vertices plus 4 new ones, and the cube's 6 faces plus the new quad.
  ASSERT_EQ(m.m_faces.size(), 7u);
  const CFace& face = m.m_faces.back();
  EXPECT_EQ(std::vector<int>(face.m_vertices.begin(), face.m_vertices.end()), (std::vector<int>{8, 9, 10, 11}));
  EXPECT_EQ(face.m_material, 2);
  EXPECT_FALSE(face.m_isSelected);
  ASSERT_EQ(face.m_uvs.size(), 4u);
  // The default corner UVs follow click order around the unit square.
  const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(face.m_uvs[k].m_u, uv[k][0]);
    EXPECT_EQ(face.m_uvs[k].m_v, uv[k][1]);
  }
  EXPECT_EQ(m.m_faces[0].m_uvs[2].m_u, 0.3f) << "the other faces keep their mapping";
  EXPECT_TRUE(scene.m_clicks.empty());
  EXPECT_TRUE(scene.m_polygon.m_vertices.empty());
  EXPECT_TRUE(scene.m_polygon.m_faces.empty());
}

// A line commits at 2 clicks with no UVs, a triangle at 3 and a quad at 4. Each face gets one edge
// flag per corner, and triangles and quads also get one UV per corner.
TEST_F(FaceToolTest, EachKindCommitsAtItsLastCorner) {
  struct Case {
    int perFace;
    size_t uvs;
  } cases[] = {{2, 0}, {3, 3}, {4, 4}};
  for (const Case& c : cases) {
    // TEST_F runs SetUp only once per test, so calling it here resets the scene for each case.
    SetUp();
    scene.m_verticesPerFace = c.perFace;
    scene.m_toolMode = c.perFace == 2 ? kStepLineClick : (c.perFace == 3 ? kStepTriangleClick : kStepQuadClick);
    const int points[4][2] = {{300, 200}, {300, 400}, {500, 400}, {500, 200}};
    for (int i = 0; i < c.perFace; ++i) EXPECT_EQ(Click(points[i][0], points[i][1]), kestrin::FormatD(i + 1));
    const CModel& m = scene.m_models[0];
    ASSERT_EQ(m.m_faces.size(), 7u) << c.perFace;
    EXPECT_EQ(m.m_faces.back().CornerCount(), c.perFace);
    EXPECT_EQ(m.m_faces.back().m_uvs.size(), c.uvs) << "a line gets no UVs";
    EXPECT_EQ(m.m_faces.back().m_edgeSelected.size(), static_cast<size_t>(c.perFace));
    EXPECT_TRUE(scene.m_clicks.empty());
  }
}

// The cases show a per-axis test, not a straight-line distance. (9.9, 9.9, 9.9) is about 17 from
// the origin and is still refused, while (9.9, 9.9, 10) and (10, 0, 0) are accepted.
TEST_F(FaceToolTest, RepeatedCornerIsRefusedWithTheMessage) {
  // The window centre lands exactly on the origin; the earlier corner sits at an offset.
  struct Case {
    CVector earlier;
    bool refused;
  } cases[] = {
      {CVector(9.9f, 0, 0), true},    {CVector(10, 0, 0), false},   {CVector(-10, 0, 0), false},
      {CVector(0, -9.9f, 0), true},   {CVector(9.9f, 9.9f, 9.9f), true},
      {CVector(9.9f, 9.9f, 10), false},
  };
  for (const Case& c : cases) {
    host.messages.clear();
    // Each case starts from a fresh cube and a preview that holds just the earlier corner, with
    // one matching click.
    scene.m_models = {fixtures::Cube()};
    scene.m_polygon = CModel();
    scene.m_polygon.m_vertices = {c.earlier};
    scene.m_polygon.m_faces = {fixtures::Face({0})};
    scene.m_clicks = {FaceToolClick(-1, 0, c.earlier)};
    // The pointer plane through the origin, whatever the earlier corner's depth.
    scene.m_pointerPlane.BuildPointerTriangle(scene.m_modelview, CVector());
    int model = 0, vertex = 0;
    CVector p;
    const CString text = scene.ClickFaceTool(400, 300, model, vertex, p);
    if (c.refused) {
      // A refusal returns "-1", shows the message once, and leaves both the clicks and the preview
      // as they were.
      EXPECT_EQ(text, "-1");
      ASSERT_EQ(host.messages.size(), 1u);
      // The host receives the text through kestrin::Cp932, so the expected message is converted
      // the same way.
      EXPECT_EQ(host.messages[0], kestrin::Cp932("同一頂点は無効です！"));
      EXPECT_EQ(scene.m_clicks.size(), 1u);
      EXPECT_EQ(scene.m_polygon.m_vertices.size(), 1u);
    } else {
      EXPECT_EQ(text, "2");
      EXPECT_TRUE(host.messages.empty());
      EXPECT_EQ(scene.m_clicks.size(), 2u);
    }
  }
}

// The second cube is scaled by 100 and shifted 500 along X, so its vertices differ from those of
// model 0.
TEST_F(FaceToolTest, PickedVerticesAreReusedFromTheCurrentModelAndCopiedFromOthers) {
  CModel other = fixtures::Cube();
  for (CVector& v : other.m_vertices) v = v * 100.0f + CVector(500, 0, 0);
  scene.m_models.push_back(other);
  const CVector own = scene.m_models[0].m_vertices[2];
  const CVector foreign = scene.m_models[1].m_vertices[0];

  int model = 0, vertex = 0;
  CVector p;
  // Picking appends the vertex it hit before the button goes up.
  scene.m_clicks.emplace_back(0, 2, own);
  EXPECT_EQ(Click(0, 0, &model, &vertex, &p), "1");
  EXPECT_EQ(model, 0);
  EXPECT_EQ(vertex, 2);
  EXPECT_EQ(Click(300, 450), "2");
  // A vertex of model 1 is picked the same way, but it is copied into the current model instead of
  // referenced.
  scene.m_clicks.emplace_back(1, 0, foreign);
  EXPECT_EQ(Click(0, 0, &model, &vertex, &p), "3");
  EXPECT_EQ(model, 1);
  EXPECT_EQ(vertex, 0);
  EXPECT_EQ(Click(100, 100), "4");

  const CModel& m = scene.m_models[0];
  // Worked: the 8 cube vertices, then the free point at (300, 450) as 8, the copy of the foreign
  // vertex as 9, and the point at (100, 100) as 10.
  ASSERT_EQ(m.m_vertices.size(), 11u) << "the own vertex is reused, three are added";
  const CFace& face = m.m_faces.back();
  EXPECT_EQ(std::vector<int>(face.m_vertices.begin(), face.m_vertices.end()), (std::vector<int>{2, 8, 9, 10}));
  ExpectVector(m.m_vertices[9], foreign.m_x, foreign.m_y, foreign.m_z, "copied vertex of the other model");
  EXPECT_EQ(scene.m_models[1].m_vertices.size(), 8u);
}

TEST_F(FaceToolTest, WithoutAValidCurrentModelNothingIsPlaced) {
  // -1 is below range, and 1 and 7 are past the end, because after SetUp scene.m_models holds only
  // the cube.
  for (int current : {-1, 1, 7}) {
    SetUp();
    Click(300, 200);
    scene.m_currentModel = current;
    const size_t clicks = scene.m_clicks.size();
    int model = 0, vertex = 0;
    CVector p;
    EXPECT_EQ(scene.ClickFaceTool(300, 400, model, vertex, p), "-1") << current;
    // A picked vertex is given back too.
    scene.m_clicks.emplace_back(0, 3, scene.m_models[0].m_vertices[3]);
    EXPECT_EQ(scene.ClickFaceTool(0, 0, model, vertex, p), "-1") << current;
    EXPECT_EQ(scene.m_clicks.size(), clicks);
    EXPECT_EQ(scene.m_polygon.m_vertices.size(), 1u);
  }
  SetUp();
  // A model flagged as removed is refused even though its index is in range.
  scene.m_models[0].m_isRemoved = true;
  int model = 0, vertex = 0;
  CVector p;
  EXPECT_EQ(scene.ClickFaceTool(300, 400, model, vertex, p), "-1") << "a removed current model";
  EXPECT_TRUE(scene.m_clicks.empty());
}

TEST_F(FaceToolTest, PartialCommitTakesTheCornersPlacedSoFar) {
  Click(300, 200);
  Click(300, 400);
  Click(500, 400);
  // The partial commit returns the corner count and writes a triangle with 3 UVs and 3 new
  // vertices.
  EXPECT_EQ(scene.CommitPartialPolygon(), 3);
  const CModel& m = scene.m_models[0];
  ASSERT_EQ(m.m_faces.size(), 7u);
  EXPECT_EQ(m.m_faces.back().CornerCount(), 3);
  EXPECT_EQ(m.m_faces.back().m_uvs.size(), 3u);
  EXPECT_EQ(m.m_vertices.size(), 11u);
  EXPECT_TRUE(scene.m_clicks.empty());
  EXPECT_TRUE(scene.m_polygon.m_vertices.empty());

  // One corner makes no face; it is only dropped.
  Click(300, 200);
  EXPECT_EQ(scene.CommitPartialPolygon(), 0);
  EXPECT_EQ(scene.m_models[0].m_faces.size(), 7u);
  EXPECT_TRUE(scene.m_clicks.empty());
}

TEST_F(FaceToolTest, FaceThatDisagreesWithItsClicksStartsAfresh) {
  // A damaged document: three corners but no clicks.
  scene.m_polygon.m_vertices = {CVector(1, 2, 3), CVector(4, 5, 6), CVector(7, 8, 9)};
  scene.m_polygon.m_faces = {fixtures::Face({0, 1, 2})};
  scene.m_clicks.clear();
  // The click does not extend the three stored corners. It starts a new preview with one corner
  // and commits nothing.
  EXPECT_EQ(Click(300, 200), "1");
  EXPECT_EQ(scene.m_polygon.m_vertices.size(), 1u);
  EXPECT_EQ(scene.m_clicks.size(), 1u);
  EXPECT_EQ(scene.m_models[0].m_faces.size(), 6u);
}

// ---- through the view's buttons ----

class FaceToolViewTest : public SceneTest {
 protected:
  // Pick always fails, so each button press places a free point.
  class NoPick : public ViewInputShell {
   public:
    bool Pick(int, int) override { return false; }
  } shell;
  // shell is declared before input, so it is constructed first and is ready when input is built
  // from it.
  ViewInput input{scene, log, shell};
};

TEST_F(FaceToolViewTest, EachCornerRecordsItsStep) {
  // A single opening step is kept so that the corner steps land at indices 1 to 4.
  scene.m_steps.assign(1, COperation(kStepOpenDocument, 0, 0, 0, "", kPanelNone, ""));
  const int points[4][2] = {{300, 200}, {300, 400}, {500, 400}, {500, 200}};
  for (auto& pt : points) {
    input.LButtonDown(pt[0], pt[1]);
    input.LButtonUp(pt[0], pt[1]);
  }
  ASSERT_EQ(scene.m_steps.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    const COperation& step = scene.m_steps[1 + i];
    EXPECT_EQ(step.m_type, kStepQuadClick);
    // Each step text holds model -1, the new vertex index, the corners per face and a 0. m_text2
    // is the corner count so far, and the params hold the point's x and y.
    EXPECT_EQ(step.m_text, "-1," + kestrin::FormatD(8 + i) + ",4,0");
    EXPECT_EQ(step.m_text2, kestrin::FormatD(i + 1));
    const CVector want = OnPlane(points[i][0], points[i][1]);
    EXPECT_NEAR(step.m_param1, want.m_x, 1e-2);
    EXPECT_NEAR(step.m_param2, want.m_y, 1e-2);
  }
  EXPECT_EQ(scene.m_models[0].m_faces.size(), 7u);

  // A refused corner records nothing.
  input.LButtonDown(300, 200);
  input.LButtonUp(300, 200);
  input.LButtonDown(300, 200);
  input.LButtonUp(300, 200);
  EXPECT_EQ(scene.m_steps.size(), 6u);
  EXPECT_EQ(host.messages.size(), 1u);
}

}  // namespace

namespace {

TEST_F(FaceToolViewTest, UndoOfACompletedFaceTakesBackEveryCorner) {
  scene.m_steps.assign(1, COperation(kStepOpenDocument, 0, 0, 0, "", kPanelNone, ""));
  const int points[4][2] = {{300, 200}, {300, 400}, {500, 400}, {500, 200}};
  for (auto& pt : points) {
    input.LButtonDown(pt[0], pt[1]);
    input.LButtonUp(pt[0], pt[1]);
  }
  ASSERT_EQ(scene.m_models[0].m_faces.size(), 7u);
  // One undo takes back all four corner steps of the committed quad, which restores the cube's 6
  // faces and 8 vertices.
  scene.UndoStep();
  EXPECT_EQ(scene.m_steps.size(), 1u);
  EXPECT_EQ(scene.m_models[0].m_faces.size(), 6u);
  EXPECT_EQ(scene.m_models[0].m_vertices.size(), 8u);
  EXPECT_TRUE(scene.m_clicks.empty());
}

}  // namespace
