// The diagonal tools clicked through the GL selection pass on a real context.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/ViewMath.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GLFixture.h"

namespace {

// Fixture that draws the scene on the test context and clicks the window pixel that a model-space
// point projects to.
class DiagonalPickGL : public fixtures::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    // The camera sits 400 units back with no rotation, so the z = 0 plane of the test models faces
    // the view and its origin lands at the window's centre.
    scene.m_camera.m_translate = CVector(0, 0, -400);
    scene.m_camera.m_rotate = CVector(0, 0, 0);
  }
  // Renders and draws first, so that the tool mode is in place before Pick runs. It then carries p
  // through projection times modelview and maps it to a pixel.
  bool ClickAt(ToolMode tool, const CVector& p) {
    scene.m_toolMode = tool;
    scene.Render();
    scene.DrawScene();
    float projection[16], modelview[16], m[16];
    viewmath::ViewProjection(projection, scene.m_viewAngle, kWidth, kHeight);
    viewmath::CameraModelview(scene.m_camera, scene.m_zoom, modelview);
    viewmath::Multiply(projection, modelview, m);
    float w = 1;
    const CVector c = viewmath::TransformPoint(m, p, &w);
    // NDC x in -1..1 goes to 0..kWidth; for the origin, c.m_x / w is 0 and x is kWidth / 2.
    const int x = static_cast<int>(std::lround((c.m_x / w + 1) * 0.5 * kWidth));
    // Window rows grow downward while NDC y grows upward, so y is flipped.
    const int y = static_cast<int>(std::lround(kHeight - (c.m_y / w + 1) * 0.5 * kHeight));
    return scene.Pick(x, y);
  }
  // Two triangles (0, 1, 2) and (2, 1, 3) whose shared edge 1-2 runs through the origin.
  static CModel TwoTriangles() {
    CModel m;
    m.m_vertices = {CVector(-50, -50, 0), CVector(-50, 50, 0), CVector(50, -50, 0), CVector(50, 50, 0)};
    m.m_faces = {fixtures::Face({0, 1, 2}), fixtures::Face({2, 1, 3})};
    return m;
  }
  // Corner lists of model 0's faces that are not marked removed, in their stored order.
  std::vector<std::vector<int>> LiveFaces() const {
    std::vector<std::vector<int>> out;
    for (const CFace& f : scene.m_models[0].m_faces)
      if (!f.m_isRemoved) out.emplace_back(f.m_vertices.begin(), f.m_vertices.end());
    return out;
  }
};

}  // namespace

TEST_F(DiagonalPickGL, ClickOnTheSharedEdgeSwapsOrDeletesIt) {
  scene.m_models = {TwoTriangles()};
  ASSERT_TRUE(ClickAt(kStepSwapDiagonalClick, CVector(0, 0, 0)));
  // The swap replaces shared edge 1-2 with the other diagonal, 0-3.
  EXPECT_EQ(LiveFaces(), (std::vector<std::vector<int>>{{2, 0, 3}, {1, 3, 0}}));

  scene.m_models = {TwoTriangles()};
  ASSERT_TRUE(ClickAt(kStepDeleteDiagonalClick, CVector(0, 0, 0)));
  EXPECT_EQ(LiveFaces(), (std::vector<std::vector<int>>{{2, 0, 1, 3}}));
}

TEST_F(DiagonalPickGL, ClickOnABorderEdgeChangesNothing) {
  scene.m_models = {TwoTriangles()};
  scene.m_models[0].m_faces[1].m_isSelected = true;
  // Point (-50, 0, 0) lies on edge 0-1, which only the first face has.
  EXPECT_FALSE(ClickAt(kStepDeleteDiagonalClick, CVector(-50, 0, 0)));
  EXPECT_EQ(LiveFaces().size(), 2u);
  EXPECT_TRUE(scene.m_models[0].m_faces[1].m_isSelected);
}

TEST_F(DiagonalPickGL, ClickOnAQuadTriangulatesIt) {
  CModel quad;
  quad.m_vertices = {CVector(-50, -50, 0), CVector(-50, 50, 0), CVector(50, 50, 0), CVector(50, -50, 0)};
  quad.m_faces = {fixtures::Face({0, 1, 2, 3})};
  scene.m_models = {quad};
  ASSERT_TRUE(ClickAt(kStepTriangulateQuadClick, CVector(10, 20, 0)));
  EXPECT_EQ(scene.m_pickedIndex, 2);
  EXPECT_EQ(LiveFaces(), (std::vector<std::vector<int>>{{0, 1, 2}, {2, 3, 0}}));
}
