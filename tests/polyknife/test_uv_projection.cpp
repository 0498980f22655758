// Planar UV projection for the three UV tools, and the UV mapping panel's events.
#include <gtest/gtest.h>

#include "operations/UvProjection.h"
#include "tests/polyknife/PolyKnifeFixture.h"

using polyknife::SceneTest;

namespace {

// A selected quad lying in the XZ plane with corners at x, z = +-100, plus a corner height.
CModel FloorQuad(float height = 0) {
  // Corner 2 uses -height, so for a nonzero height the quad is not flat. Vertex 4 at the origin is
  // used only by the second face.
  CModel m;
  m.m_vertices = {CVector(-100, height, -100), CVector(100, height, -100), CVector(100, -height, 100),
                  CVector(-100, height, 100), CVector(0, 0, 0)};
  m.m_faces.push_back(fixtures::Face({0, 1, 2, 3}));
  m.m_faces.push_back(fixtures::Face({4, 1, 2}));
  for (CFace& f : m.m_faces) {
    f.m_isSelected = true;
    f.m_uvs.resize(f.CornerCount());
  }
  return m;
}

// Each corner's u and v are compared within 1e-5, and a size mismatch stops the check for that
// face.
void ExpectUVs(const CFace& face, std::vector<std::pair<float, float>> want, const char* what) {
  ASSERT_EQ(face.m_uvs.size(), want.size()) << what;
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR(face.m_uvs[k].m_u, want[k].first, 1e-5) << what << " corner " << k;
    EXPECT_NEAR(face.m_uvs[k].m_v, want[k].second, 1e-5) << what << " corner " << k;
  }
}

// With the plane at the origin and size 200, u = x / 200 + 0.5 and v = z / 200 + 0.5. So (-100,
// -100) maps to (0, 0) and the origin to (0.5, 0.5), at every height.
TEST(PlanarUV, PlaneAtTheOriginMapsTheRectangleToTheUnitSquare) {
  for (float height : {0.f, 37.f, -500.f}) {
    CModel m = FloorQuad(height);
    m.ApplyPlanarUV(CVector(0, 0, 0), CVector(0, 0, 0), CVector(200, 200, 200));
    ExpectUVs(m.m_faces[0], {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, "the height above the plane does not count");
    ExpectUVs(m.m_faces[1], {{0.5f, 0.5f}, {1, 0}, {1, 1}}, "a corner at the centre");
  }
}

// Worked for the moved case: u = (150 - 50) / 200 + 0.5 = 1 and v = (80 + 20) / 400 + 0.5 = 0.75,
// with no part for the Y size or the height. The last case keeps values outside 0 to 1: (100 / 100
// + 0.5, -100 / 100 + 0.5) = (1.5, -0.5).
TEST(PlanarUV, PositionRotationAndSizePlaceThePlane) {
  struct Case {
    const char* what;
    CVector position, rotation, size;
    CVector vertex;
    float u, v;
  } cases[] = {
      {"moved", CVector(50, 0, -20), CVector(), CVector(200, 1, 400), CVector(150, 9, 80), 1, 0.75f},
      {"turned about x stands in XY", CVector(), CVector(90, 0, 0), CVector(200, 200, 200), CVector(100, 100, 50), 1, 0},
      {"turned about x, the other corner", CVector(), CVector(90, 0, 0), CVector(200, 200, 200),
       CVector(-100, -100, -30), 0, 1},
      {"turned about y", CVector(), CVector(0, 90, 0), CVector(200, 200, 200), CVector(0, 0, 100), 0, 0.5f},
      {"outside the rectangle", CVector(), CVector(), CVector(100, 100, 100), CVector(100, 0, -100), 1.5f, -0.5f},
  };
  for (const Case& c : cases) {
    CModel m;
    // Only vertex 0 is checked; the two far corners just complete a triangle.
    m.m_vertices = {c.vertex, CVector(1e4f, 0, 0), CVector(0, 1e4f, 1e4f)};
    m.m_faces.push_back(fixtures::Face({0, 1, 2}));
    m.m_faces[0].m_isSelected = true;
    m.ApplyPlanarUV(c.position, c.rotation, c.size);
    ASSERT_EQ(m.m_faces[0].m_uvs.size(), 3u) << c.what << ": a face without UVs gets a full list";
    EXPECT_NEAR(m.m_faces[0].m_uvs[0].m_u, c.u, 1e-4) << c.what;
    EXPECT_NEAR(m.m_faces[0].m_uvs[0].m_v, c.v, 1e-4) << c.what;
  }
}

// A face flag skips that face alone, while a locked, hidden or removed model is skipped whole.
TEST(PlanarUV, OnlySelectedLiveVisibleFacesOfEditableModelsChange) {
  const CVector p(0, 0, 0), r(0, 0, 0), s(200, 200, 200);
  CModel m = FloorQuad();
  m.m_faces[0].m_uvs.assign(4, CUV(7, 7));
  m.m_faces[1].m_uvs.assign(3, CUV(7, 7));
  // The copies are made after the UVs are set to 7, so every variant starts from the same mapping.
  CModel unselected = m, hidden = m, removed = m, locked = m, hiddenModel = m, removedModel = m, zero = m;
  unselected.m_faces[0].m_isSelected = false;
  hidden.m_faces[0].m_isHidden = true;
  removed.m_faces[0].m_isRemoved = true;
  locked.m_state = kModelLocked;
  hiddenModel.m_state = kModelHidden;
  removedModel.m_isRemoved = true;
  for (CModel* model : {&unselected, &hidden, &removed}) {
    model->ApplyPlanarUV(p, r, s);
    EXPECT_EQ(model->m_faces[0].m_uvs[0].m_u, 7) << "face 0 keeps its UVs";
    // The first corner of face 1 is the origin, so it projects to 0.5.
    EXPECT_NEAR(model->m_faces[1].m_uvs[0].m_u, 0.5f, 1e-5) << "face 1 is projected";
  }
  for (CModel* model : {&locked, &hiddenModel, &removedModel}) {
    model->ApplyPlanarUV(p, r, s);
    EXPECT_EQ(model->m_faces[1].m_uvs[0].m_u, 7) << "the model is not touched";
  }
  // A plane of no extent would give UVs that are not finite: nothing changes.
  zero.ApplyPlanarUV(p, r, CVector(0, 200, 200));
  zero.ApplyPlanarUV(p, r, CVector(200, 200, 0));
  EXPECT_EQ(zero.m_faces[0].m_uvs[0].m_u, 7);
  // A selected line has no UVs and gets none.
  CModel line;
  line.m_vertices = {CVector(), CVector(1, 0, 0)};
  line.m_faces.push_back(fixtures::Face({0, 1}));
  line.m_faces[0].m_isSelected = true;
  line.ApplyPlanarUV(p, r, s);
  EXPECT_TRUE(line.m_faces[0].m_uvs.empty());
}

using UVRenderTest = SceneTest;

// Render projects only in the three tool modes that the panel's position, rotation and size fields
// switch to, and only while faces are shown.
TEST_F(UVRenderTest, RenderProjectsForTheThreeUVToolsOnly) {
  struct Case {
    int tool;
    bool faces;
    bool projects;
  } cases[] = {{543, true, true}, {545, true, true}, {547, true, true}, {542, true, false}, {105, true, false},
               {364, true, false}, {543, false, false}};
  for (const Case& c : cases) {
    scene.m_models = {FloorQuad()};
    scene.m_models[0].m_faces[0].m_uvs.assign(4, CUV(7, 7));
    scene.m_position = CVector();
    scene.m_rotation = CVector();
    scene.m_scale = CVector(200, 200, 200);
    scene.m_toolMode = StepFromNumber(c.tool);
    scene.m_showFaces = c.faces;
    scene.Render();
    // Corner 1 at (100, 0, -100) projects to (1, 0), so a face that was projected no longer holds
    // 7.
    EXPECT_EQ(scene.m_models[0].m_faces[0].m_uvs[1].m_u != 7, c.projects) << c.tool;
  }
}

// With the quad tool the plane passes through the last click at z = 200. With the knife it lies at
// z = 0, although the click is still there.
TEST_F(UVRenderTest, PointerPlaneFollowsTheToolAndTheLastCorner) {
  scene.m_toolMode = kStepQuadClick;
  scene.m_clicks = {FaceToolClick(-1, 0, CVector(0, 0, 200))};
  scene.Render();
  ASSERT_EQ(scene.m_pointerPlane.m_vertices.size(), 3u);
  for (const CVector& v : scene.m_pointerPlane.m_vertices) EXPECT_NEAR(v.m_z, 200, 1e-3);
  scene.m_toolMode = kStepKnifeDrag;
  scene.Render();
  for (const CVector& v : scene.m_pointerPlane.m_vertices) EXPECT_NEAR(v.m_z, 0, 1e-3) << "the knife's plane";
}

// ---- the panel ----

class UVPanelTest : public SceneTest {
 protected:
  // The plane starts at position (0, 0, 200), rotation (90, 0, 0) and size 200, and the expected
  // old-value texts below depend on these values.
  void SetUp() override {
    SceneTest::SetUp();
    log.m_currentPanel = kPanelUVMapping;
    scene.m_steps.assign(1, COperation(kStepOpenDocument, 0, 0, 0, "", kPanelNone, ""));
    scene.m_position = CVector(0, 0, 200);
    scene.m_rotation = CVector(90, 0, 0);
    scene.m_scale = CVector(200, 200, 200);
    scene.m_toolMode = kStepUVMoveDrag;
  }
  panels::UVPanelActions panel{scene, log};
};

// Each radio click records a step, even when it repeats the current choice. Index 3 is out of
// range and records nothing.
TEST_F(UVPanelTest, RadiosChooseTheDragAndRecordOnEveryClick) {
  const ToolMode tools[3] = {kStepUVMoveDrag, kStepUVRotateDrag, kStepUVSizeDrag};
  const StepType steps[3] = {kStepUVMoveCommand, kStepUVRotateCommand, kStepUVSizeCommand};
  for (int i : {1, 1, 2, 0}) {
    const size_t before = scene.m_steps.size();
    COperation* step = panel.OnRadio(i);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(scene.m_toolMode, tools[i]);
    EXPECT_EQ(step->m_type, steps[i]);
    EXPECT_EQ(step->m_panel, kPanelUVMapping);
    EXPECT_EQ(scene.m_steps.size(), before + 1);
  }
  EXPECT_EQ(panel.OnRadio(3), nullptr);
}

// The cases run in order and build on each other; the size-X case's old text shows the Z size of
// 100 set two cases earlier.
TEST_F(UVPanelTest, FieldsSetThePlaneRecordTheOldValuesAndReproject) {
  CModel m = FloorQuad();
  scene.m_models = {m};
  struct Case {
    panels::UVPanelActions::Group group;
    int axis;
    const char* text;
    int tool, step;
    float numbers[3];
    const char* oldText;
  } cases[] = {
      {panels::UVPanelActions::Rotation, 1, "45", 545, 553, {0, 45, 0}, "90.000000,0.000000,0.000000"},
      {panels::UVPanelActions::Size, 2, "100", 547, 556, {0, 0, 100}, "200.000000,200.000000,200.000000"},
      {panels::UVPanelActions::Position, 0, "-12.5", 543, 549, {-12.5f, 0, 0}, "0.000000,0.000000,200.000000"},
      {panels::UVPanelActions::Size, 0, "abc", 547, 555, {0, 0, 0}, "200.000000,200.000000,100.000000"},
  };
  panel.m_nRadio = 0;
  for (const Case& c : cases) {
    const float before = scene.m_models[0].m_faces[0].m_uvs[1].m_v;
    COperation* step = panel.OnFieldEdit(c.group, c.axis, c.text);
    ASSERT_NE(step, nullptr) << c.text;
    EXPECT_EQ(scene.m_toolMode, StepFromNumber(c.tool));
    EXPECT_EQ(step->m_type, StepFromNumber(c.step));
    // The params hold the typed value in its axis's slot and 0 elsewhere, not the plane's full new
    // triple. Setting rotation Y gives (0, 45, 0), even though X stays 90.
    EXPECT_EQ(step->m_param1, c.numbers[0]);
    EXPECT_EQ(step->m_param2, c.numbers[1]);
    EXPECT_EQ(step->m_param3, c.numbers[2]);
    // m_text keeps the group's whole old triple, with each axis written to six decimals.
    EXPECT_EQ(step->m_text, c.oldText);
    EXPECT_EQ(step->m_text2, "");
    // Only the rotation case checks that the UVs change at once.
    if (StepFromNumber(c.step) == kStepUVRotationY) {
      EXPECT_NE(scene.m_models[0].m_faces[0].m_uvs[1].m_v, before) << "re-projected at once";
    }
  }
  EXPECT_EQ(panel.m_nRadio, 0) << "the radios are not updated";
  EXPECT_EQ(scene.m_rotation.m_y, 45);
  EXPECT_EQ(scene.m_scale.m_z, 100);
  // Text that is not a number is stored as 0.
  EXPECT_EQ(scene.m_scale.m_x, 0) << "no number counts as 0";
  EXPECT_EQ(panel.OnFieldEdit(panels::UVPanelActions::Size, 1, "5"), nullptr) << "the size has no Y field";
  // FieldText writes the value to six decimals, in the same form as the old-value text.
  EXPECT_EQ(panel.FieldText(panels::UVPanelActions::Position, 2), "200.000000");
}

}  // namespace
