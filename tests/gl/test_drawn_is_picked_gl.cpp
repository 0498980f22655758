// What a click hits, and where the polygon tool puts a free corner, is what the view drew
// there: found in the drawn picture, whatever the view's shape and zoom.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <vector>

#include "support/Fixtures.h"
#include "support/GLFixture.h"
#include "viewport/SceneGL.h"

namespace {

struct Pixel {
  int x = 0, y = 0;
};

// The pixels of one colour (to within rounding), in picture coordinates (y downwards).
std::vector<Pixel> PixelsOf(const QImage& image, int r, int g, int b) {
  std::vector<Pixel> found;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - r) <= 2 && std::abs(c.green() - g) <= 2 && std::abs(c.blue() - b) <= 2)
        found.push_back({x, y});
    }
  return found;
}

Pixel Centre(const std::vector<Pixel>& pixels) {
  double x = 0, y = 0;
  for (const Pixel& p : pixels) {
    x += p.x;
    y += p.y;
  }
  const double n = static_cast<double>(pixels.size());
  return {static_cast<int>(std::lround(x / n)), static_cast<int>(std::lround(y / n))};
}

Pixel FarthestFrom(const std::vector<Pixel>& pixels, Pixel from) {
  Pixel best = from;
  long long bestDistance = -1;
  for (const Pixel& p : pixels) {
    const long long dx = p.x - from.x, dy = p.y - from.y;
    if (dx * dx + dy * dy > bestDistance) {
      bestDistance = dx * dx + dy * dy;
      best = p;
    }
  }
  return best;
}

class DrawnIsPicked : public fixtures::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    scene.m_showGrid = scene.m_showAxis = scene.m_showFaces = scene.m_showEdges = false;
    scene.m_models.clear();
  }
};

}  // namespace

TEST_F(DrawnIsPicked, AVertexIsHitAndAFreeCornerPlacedWhereTheDotIsDrawnInViewsOfEveryShape) {
  // One dot in view, off the centre, so that a projection of another aspect would miss it;
  // the triangle's other corners lie far outside every view.
  scene.m_showVertices = true;
  scene.m_camera.m_translate = CVector(0, 0, -1000);
  scene.m_camera.m_rotate = CVector(0, 0, 0);
  scene.m_zoom = 100;
  const CVector dot(60, 40, 0);
  CModel model;
  model.m_vertices = {dot, CVector(-20000, 0, 0), CVector(0, -20000, 0)};
  model.m_faces.push_back(fixtures::Face({0, 1, 2}));
  scene.m_models = {model};
  // Views drawn into the bottom-left of the picture, as wide as it or narrower.
  const struct {
    int width, height;
  } sizes[] = {{kWidth, kHeight}, {kWidth, 60}, {100, kHeight}, {200, 150}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
    scene.m_viewWidth = static_cast<float>(size.width);
    scene.m_viewHeight = static_cast<float>(size.height);
    scene.m_toolMode = kStepSelectTool;
    scene.ClearSelection();
    const std::vector<Pixel> drawn = PixelsOf(Draw(), 230, 128, 179);
    ASSERT_FALSE(drawn.empty()) << "the dot is in view";
    Pixel at = Centre(drawn);
    at.y -= kHeight - size.height;  // picture rows to view rows
    EXPECT_TRUE(scene.Pick(at.x, at.y));
    EXPECT_TRUE(scene.m_models[0].m_vertices[0].m_isSelected);

    // The pointer plane faces the eye through the origin: here the plane z = 0, the dot's.
    scene.m_toolMode = kStepQuadClick;
    scene.Render();
    const CVector placed = scene.UnprojectToPointerPlane(CVector(), at.x, at.y);
    const float pixel = 2 * 1000 * std::tan(scene.m_viewAngle * 3.14159265f / 360) / static_cast<float>(size.height);
    EXPECT_NEAR(placed.m_x, dot.m_x, 1.5f * pixel);
    EXPECT_NEAR(placed.m_y, dot.m_y, 1.5f * pixel);
    EXPECT_NEAR(placed.m_z, dot.m_z, 1e-2f);
  }
}

TEST_F(DrawnIsPicked, EachGizmoHandleIsHitAtTheTipDrawnForItAtAnyZoom) {
  scene.m_camera.m_translate = CVector(0, 0, -400);
  scene.m_camera.m_rotate = CVector(20, -50, 0);
  scene.m_showVertices = false;
  // A selected vertex keeps the gizmo shown, there, through the gizmo updates of the clicks.
  CModel model;
  model.m_vertices = {CVector(30, -20, 10), CVector(-100, 0, 0), CVector(0, -100, 0)};
  model.m_faces.push_back(fixtures::Face({0, 1, 2}));
  model.m_vertices[0].m_isSelected = true;
  scene.m_models = {model};
  scene.UpdateGizmoCenter();
  ASSERT_TRUE(scene.m_gizmoVisible);
  const struct {
    int r, g, b;
    GizmoAxis axis;
  } handles[] = {{255, 0, 0, kGizmoX}, {0, 255, 0, kGizmoY}, {0, 0, 255, kGizmoZ}};
  for (float zoom : {100.0f, 40.0f, 250.0f}) {
    for (StepType tool : {kStepMoveDrag, kStepRotateDrag, kStepScaleDrag, kStepUVMoveDrag, kStepBoxSize}) {
      SCOPED_TRACE(::testing::Message() << "zoom " << zoom << ", tool " << tool);
      scene.m_zoom = zoom;
      scene.m_toolMode = tool;
      // The gizmo update under a primitive tool leaves the selection's gizmo hidden.
      scene.UpdateGizmoCenter();
      const QImage image = Draw();
      const std::vector<Pixel> centreBox = PixelsOf(image, 255, 255, 0);
      ASSERT_FALSE(centreBox.empty());
      for (const auto& h : handles) {
        const std::vector<Pixel> drawn = PixelsOf(image, h.r, h.g, h.b);
        ASSERT_FALSE(drawn.empty()) << GizmoAxisNumber(h.axis);
        // The handle's far end: a gizmo picked at another size or place than drawn misses it.
        const Pixel tip = FarthestFrom(drawn, Centre(centreBox));
        scene.m_gizmoAxis = kGizmoNone;
        EXPECT_TRUE(scene.Pick(tip.x, tip.y));
        EXPECT_EQ(scene.m_gizmoAxis, h.axis) << "at " << tip.x << "," << tip.y;
      }
    }
  }
}

TEST_F(DrawnIsPicked, AGizmoNotDrawnIsNotHit) {
  scene.m_camera.m_translate = CVector(0, 0, -400);
  scene.m_camera.m_rotate = CVector(20, -50, 0);
  scene.m_position = CVector(0, 0, 0);
  scene.m_gizmoVisible = true;
  scene.m_toolMode = kStepMoveDrag;
  const QImage shown = Draw();
  const Pixel centre = Centre(PixelsOf(shown, 255, 255, 0));
  // No gizmo: the move tool with none shown, the select tool, which has none, and a division
  // tool, which has no drag, even where the gizmo is shown.
  const struct {
    StepType tool;
    bool visible;
  } cases[] = {{kStepMoveDrag, false}, {kStepSelectTool, true}, {kStepBoxDivide, true}, {kStepBoxDivide, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "tool " << c.tool << ", visible " << c.visible);
    scene.m_toolMode = c.tool;
    scene.m_gizmoVisible = c.visible;
    EXPECT_EQ(ShownGizmoList(scene), -1);
    EXPECT_TRUE(PixelsOf(Draw(), 255, 255, 0).empty());
    scene.m_gizmoAxis = kGizmoNone;
    scene.Pick(centre.x, centre.y);
    EXPECT_EQ(scene.m_gizmoAxis, kGizmoNone);
  }
}
