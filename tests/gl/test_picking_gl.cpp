// Clicks through the GL selection pass on a real context: what lies under the cursor and
// which hit the click takes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/Host.h"
#include "scene/Scene.h"
#include "scene/ViewMath.h"
#include "tests/support/Fixtures.h"
#include "viewport/OffscreenGL.h"
#include "viewport/Picking.h"

namespace {

class PickingGL : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gl.Create(kWidth, kHeight, &error)) << error;
    ASSERT_EQ(scene.CreateGLContext(true), 0);
    scene.m_viewWidth = kWidth;
    scene.m_viewHeight = kHeight;
    scene.m_camera.m_translate = CVector(0, 0, -400);
    scene.m_camera.m_rotate = CVector(0, 0, 0);
    scene.m_models.clear();
    scene.m_toolMode = kStepSelectTool;
  }
  void TearDown() override { scene.ReleaseGLContext(); }

  // The view pixel (y downwards) that shows a world point.
  void ToView(const CVector& p, int& x, int& y) const {
    float projection[16], modelview[16], m[16];
    viewmath::ViewProjection(projection, scene.m_viewAngle, kWidth, kHeight);
    viewmath::CameraModelview(scene.m_camera, scene.m_zoom, modelview);
    viewmath::Multiply(projection, modelview, m);
    float w = 1;
    const CVector c = viewmath::TransformPoint(m, p, &w);
    x = static_cast<int>(std::lround((c.m_x / w + 1) * 0.5 * kWidth));
    y = static_cast<int>(std::lround(kHeight - (c.m_y / w + 1) * 0.5 * kHeight));
  }

  // Draws a frame, as the view does before any click, then clicks on the point.
  bool ClickAt(const CVector& p) {
    scene.Render();
    scene.DrawScene();
    int x, y;
    ToView(p, x, y);
    return scene.Pick(x, y);
  }

  static CModel Square(float half, float z) {
    CModel m;
    m.m_vertices = {CVector(-half, -half, z), CVector(half, -half, z), CVector(half, half, z), CVector(-half, half, z)};
    m.m_faces.push_back(fixtures::Face({0, 1, 2, 3}));
    return m;
  }

  kestrin::RecordingHost host;
  kestrin::ScopedHost hostScope{&host};
  OffscreenGL gl;
  CCentigrade scene;
};

TEST_F(PickingGL, VertexUnderANearerFaceIsSelected) {
  scene.m_models = {Square(40, 0), Square(200, 100)};  // the second lies nearer the eye
  ASSERT_TRUE(ClickAt(CVector(40, 40, 0)));
  EXPECT_TRUE(scene.m_models[0].m_vertices[2].m_isSelected);
  EXPECT_FALSE(scene.m_models[0].m_faces[0].m_isSelected);
  EXPECT_FALSE(scene.m_models[1].m_faces[0].m_isSelected);
}

TEST_F(PickingGL, EdgeBehindAFaceOfAnotherModelIsSelected) {
  scene.m_models = {Square(40, 0), Square(200, 100)};
  ASSERT_TRUE(ClickAt(CVector(40, 0, 0)));
  EXPECT_EQ(scene.m_models[0].m_faces[0].m_edgeSelected, (std::vector<bool>{false, true, false, false}));
  EXPECT_FALSE(scene.m_models[0].m_faces[0].m_isSelected);
  EXPECT_FALSE(scene.m_models[1].m_faces[0].m_isSelected);
  // Without the edge, the face in front is what the click takes.
  scene.ClearSelection();
  ASSERT_TRUE(ClickAt(CVector(0, 0, 0)));  // the view's exact centre
  EXPECT_TRUE(scene.m_models[1].m_faces[0].m_isSelected);
  EXPECT_FALSE(scene.m_models[0].m_faces[0].m_isSelected);
}

TEST_F(PickingGL, GizmoHandlesStartTheirDrag) {
  scene.m_camera.m_rotate = CVector(20, -50, 0);
  scene.m_models = {Square(100, 0)};
  scene.m_models[0].m_vertices[0].m_isSelected = true;  // a selection makes the gizmo visible
  const float k = 0.6f;  // gizmo units on screen at any zoom (60 / zoom × zoom / 100)
  struct Case {
    int tool;
    CVector point;  // in gizmo units from the gizmo centre
    GizmoAxis axis;
  } cases[] = {
      {142, CVector(90, 0, 0), kGizmoX},   {142, CVector(0, 90, 0), kGizmoY}, {142, CVector(0, 0, 90), kGizmoZ},
      {142, CVector(0, 0, 0), kGizmoFree}, {160, CVector(0, 85, 0), kGizmoY}, {178, CVector(0, 0, 85), kGizmoZ},
      {178, CVector(85, 0, 0), kGizmoX},   {178, CVector(0, 0, 0), kGizmoFree},
  };
  for (const Case& c : cases) {
    scene.m_toolMode = StepFromNumber(c.tool);
    scene.UpdateGizmoCenter();
    ASSERT_TRUE(scene.m_gizmoVisible);
    const CVector at = scene.m_position + c.point * k;
    EXPECT_TRUE(ClickAt(at)) << c.tool;
    EXPECT_EQ(scene.m_gizmoAxis, c.axis) << c.tool << " " << c.point.m_x << "," << c.point.m_y << "," << c.point.m_z;
  }
  // Beside the gizmo the move tool still drags, on no handle.
  scene.m_toolMode = kStepMoveDrag;
  EXPECT_TRUE(ClickAt(scene.m_position + CVector(-150, -150, 0)));
  EXPECT_EQ(scene.m_gizmoAxis, kGizmoNone);
}

TEST_F(PickingGL, LockedModelIsNotHit) {
  scene.m_models = {Square(60, 0)};
  scene.m_models[0].m_state = kModelLocked;
  EXPECT_FALSE(ClickAt(CVector(0, 0, 0)));
  EXPECT_FALSE(ClickAt(CVector(60, 60, 0)));
  EXPECT_FALSE(scene.m_models[0].m_faces[0].m_isSelected);
  EXPECT_FALSE(scene.m_models[0].m_vertices[2].m_isSelected);
  scene.m_models[0].m_state = kModelEditable;
  EXPECT_TRUE(ClickAt(CVector(0, 0, 0)));
  EXPECT_TRUE(scene.m_models[0].m_faces[0].m_isSelected);
}

TEST_F(PickingGL, FaceToolClickOnAVertexAddsACorner) {
  scene.m_models = {Square(60, 0)};
  scene.m_toolMode = kStepLineClick;
  ASSERT_TRUE(ClickAt(CVector(60, -60, 0)));
  ASSERT_EQ(scene.m_clicks.size(), 1u);
  EXPECT_EQ(scene.m_clicks[0].m_vertex, 1);
  EXPECT_FALSE(ClickAt(CVector(60, -60, 0)));
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_FALSE(ClickAt(CVector(0, 0, 0)));  // no vertex there
}

TEST_F(PickingGL, RubberBandOverTenThousandQuadsSelectsThemAll) {
  // 100 × 100 quads: 40,000 vertex hits, far more than the first buffer holds.
  scene.m_camera.m_translate = CVector(0, 0, -1000);
  CModel grid;
  const int n = 100;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) grid.m_vertices.emplace_back(3.0f * i - 150, 3.0f * j - 150, 0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i;
      grid.m_faces.push_back(fixtures::Face({a, a + 1, a + n + 2, a + n + 1}));
    }
  scene.m_models = {grid};
  scene.m_toolMode = kStepRangeSelectTool;
  scene.Render();
  scene.DrawScene();
  // Dragged from the lower right to the upper left: stored back with its corners swapped.
  scene.m_rubberBand[0] = kWidth - 1;
  scene.m_rubberBand[1] = kHeight - 1;
  scene.m_rubberBand[2] = 0;
  scene.m_rubberBand[3] = 0;
  ASSERT_TRUE(scene.Pick(0, 0));
  EXPECT_EQ(scene.m_rubberBand[0], 0);
  EXPECT_EQ(scene.m_rubberBand[1], 0);
  EXPECT_EQ(scene.m_rubberBand[2], kWidth - 1);
  EXPECT_EQ(scene.m_rubberBand[3], kHeight - 1);
  int selected = 0;
  for (const CFace& face : scene.m_models[0].m_faces) selected += face.m_isSelected;
  EXPECT_EQ(selected, n * n);
  for (const CVector& v : scene.m_models[0].m_vertices) EXPECT_TRUE(v.m_isSelected);
}

}  // namespace

TEST_F(PickingGL, TheClickToleranceIsLogicalPixels) {
  scene.m_models = {Square(40, 0)};
  scene.m_edgesSelectable = scene.m_facesSelectable = false;
  // A click three device pixels beside a vertex: outside the four-pixel square at 1x, inside
  // the same square of logical pixels (eight device pixels) at 2x.
  for (const float ratio : {1.0f, 2.0f}) {
    scene.m_pixelRatio = ratio;
    scene.m_models[0].m_vertices[2].m_isSelected = false;
    scene.Render();
    scene.DrawScene();
    int x, y;
    ToView(scene.m_models[0].m_vertices[2], x, y);
    EXPECT_EQ(scene.Pick(x + 3, y), ratio == 2.0f) << ratio;
    EXPECT_EQ(scene.m_models[0].m_vertices[2].m_isSelected, ratio == 2.0f) << ratio;
  }
}
