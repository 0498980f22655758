// The polygon tool's face under construction and the UV projection plane, drawn over the scene.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "support/Fixtures.h"
#include "support/GLFixture.h"

namespace {

// Clears the scene and hides the grid and axes so that, in the views drawn by the inherited Draw,
// the only cyan or white pixels come from the tool previews under test.
class ToolPreviewGLTest : public fixtures::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    scene.m_camera.m_translate = CVector(0, 0, -1000);
    scene.m_camera.m_rotate = CVector(0, 0, 0);
    scene.m_showGrid = scene.m_showAxis = false;
    scene.m_models.clear();
  }
  // A pixel counts when each channel lies within 7 of the target, so slight shading still matches:
  // (3, 250, 252) counts as cyan (0, 255, 255).
  static int CountColour(const QImage& image, int r, int g, int b) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        n += std::abs(c.red() - r) < 8 && std::abs(c.green() - g) < 8 && std::abs(c.blue() - b) < 8;
      }
    return n;
  }
};

TEST_F(ToolPreviewGLTest, UVPlaneIsACyanOutlineOnlyForTheUVTools) {
  scene.m_position = CVector(0, 0, 0);
  scene.m_rotation = CVector(90, 0, 0);  // stands facing the camera
  scene.m_scale = CVector(200, 200, 200);
  // Each UV tool must give over 100 cyan pixels while the centre pixel stays non-cyan.
  for (StepType tool : {kStepUVMoveDrag, kStepUVRotateDrag, kStepUVSizeDrag}) {
    scene.m_toolMode = tool;
    const QImage image = Draw();
    EXPECT_GT(CountColour(image, 0, 255, 255), 100) << tool;
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_NE(centre, QColor(0, 255, 255)) << "an outline, not a filled rectangle";
  }
  // A tool that is not a UV tool must draw no cyan at all.
  scene.m_toolMode = kStepSelectTool;
  EXPECT_EQ(CountColour(Draw(), 0, 255, 255), 0);
}

TEST_F(ToolPreviewGLTest, FaceUnderConstructionIsFilledWhiteWithCyanCorners) {
  scene.m_toolMode = kStepTriangleClick;
  scene.m_verticesPerFace = 3;
  // The triangle encloses the origin, which the unrotated camera shows at the view's middle, so
  // the centre pixel samples the fill.
  scene.m_polygon.m_vertices = {CVector(-100, -100, 0), CVector(0, 100, 0), CVector(100, -100, 0)};
  scene.m_polygon.m_faces = {fixtures::Face({0, 1, 2})};
  const QImage image = Draw();
  EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(255, 255, 255));
  EXPECT_GT(CountColour(image, 0, 255, 255), 0) << "the corners";

  // Two corners so far: a line and no fill.
  scene.m_polygon.m_vertices.pop_back();
  scene.m_polygon.m_faces = {fixtures::Face({0, 1})};
  const QImage line = Draw();
  EXPECT_EQ(CountColour(line, 255, 255, 255), 0);
  EXPECT_GT(CountColour(line, 0, 255, 255), 10);
}

}  // namespace
