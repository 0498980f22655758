// The view's drawing on a real (software) GL context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "support/Fixtures.h"
#include "support/GLFixture.h"
#include "viewport/SceneGL.h"

namespace {

struct FeedbackCounts {
  int lines = 0, polygons = 0, points = 0;
  std::vector<std::array<float, 7>> lineStarts;  // x, y, z, r, g, b, a of each line's first vertex
};

// Counts the primitives of a feedback buffer (3D positions with colours).
FeedbackCounts Count(const std::vector<GLfloat>& buffer, int used) {
  FeedbackCounts counts;
  constexpr int kVertex = 7;
  for (int i = 0; i < used;) {
    const int token = static_cast<int>(buffer[i++]);
    if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      ++counts.lines;
      std::array<float, 7> start;
      std::copy(&buffer[i], &buffer[i] + 7, start.begin());
      counts.lineStarts.push_back(start);
      i += 2 * kVertex;
    } else if (token == GL_POLYGON_TOKEN) {
      ++counts.polygons;
      const int n = static_cast<int>(buffer[i++]);
      i += n * kVertex;
    } else if (token == GL_POINT_TOKEN) {
      ++counts.points;
      i += kVertex;
    } else {
      ++i;  // pass-through and bitmap tokens carry nothing we count
    }
  }
  return counts;
}

// Draws the scene in feedback mode and counts what it drew: every line, and every polygon
// whichever way it faces (the view culls one side; the two sides are drawn in turn and added).
FeedbackCounts SceneFeedback(CCentigrade& scene) {
  FeedbackCounts counts;
  for (GLenum culled : {GL_BACK, GL_FRONT}) {  // the view's own culling last, so it stays set
    std::vector<GLfloat> buffer(1 << 18);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glCullFace(culled);
    scene.Render();
    glRenderMode(GL_FEEDBACK);
    scene.DrawScene();
    const int used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "the feedback buffer overflowed";
    const FeedbackCounts side = Count(buffer, used);
    counts.polygons += side.polygons;
    if (culled == GL_FRONT) {
      counts.lines = side.lines;
      counts.points = side.points;
      counts.lineStarts = side.lineStarts;
    }
  }
  return counts;
}

QColor Pixel(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

CModel Triangle(bool clockwiseOnScreen) {
  CModel m;
  m.m_vertices = {CVector(-200, -200, 0), CVector(0, 200, 0), CVector(200, -200, 0)};
  m.m_faces.push_back(fixtures::Face(clockwiseOnScreen ? std::vector<int>{0, 1, 2} : std::vector<int>{2, 1, 0}));
  m.UpdateNormals();
  return m;
}

class SceneGL : public fixtures::GLTest {
 protected:
  // A plain view straight down -Z with nothing but the models.
  void Bare() {
    scene.m_camera.m_rotate = CVector(0, 0, 0);
    scene.m_showGrid = scene.m_showAxis = scene.m_showEdges = scene.m_showVertices = false;
  }
};

}  // namespace

TEST_F(SceneGL, ClearsToTheBackgroundColour) {
  QImage image = Draw();
  EXPECT_EQ(Pixel(image, 0, 0), QColor(30, 65, 90));
  EXPECT_EQ(Pixel(image, kWidth - 1, kHeight - 1), QColor(30, 65, 90));
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[3], 0.0f);
}

TEST_F(SceneGL, GridAxesAndGizmosDrawTheirGeometry) {
  // Nothing but what the case shows, the whole grid in view from above at a slant.
  scene.m_models.clear();
  scene.m_showFaces = scene.m_showEdges = scene.m_showVertices = false;
  scene.m_camera.m_rotate = CVector(30, 0, 0);
  scene.m_camera.m_translate = CVector(0, 0, -3000);
  scene.m_zoom = 100;
  struct Case {
    const char* what;
    bool grid, axes;
    int toolMode;
    int lines, polygons;
  } cases[] = {
      {"axes", false, true, 0, 3, 0},
      {"grid with grey half-axes", true, false, 0, 42 + 2, 0},
      {"move gizmo", false, false, 142, 3, 24},
      {"rotate gizmo", false, false, 160, 3, 156},
      {"scale gizmo", false, false, 178, 3, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene.m_showGrid = c.grid;
    scene.m_showAxis = c.axes;
    scene.m_toolMode = StepFromNumber(c.toolMode);
    scene.m_gizmoVisible = c.toolMode != 0;
    const FeedbackCounts counts = SceneFeedback(scene);
    EXPECT_EQ(counts.lines, c.lines);
    EXPECT_EQ(counts.polygons, c.polygons);
  }
  // The axes are red, green and blue; the grid is grey.
  scene.m_toolMode = kStepNone;
  scene.m_gizmoVisible = false;
  scene.m_showGrid = false;
  scene.m_showAxis = true;
  const FeedbackCounts axes = SceneFeedback(scene);
  ASSERT_EQ(axes.lineStarts.size(), 3u);
  EXPECT_FLOAT_EQ(axes.lineStarts[0][3], 1.0f);
  EXPECT_FLOAT_EQ(axes.lineStarts[1][4], 1.0f);
  EXPECT_FLOAT_EQ(axes.lineStarts[2][5], 1.0f);
  scene.m_showGrid = true;
  scene.m_showAxis = false;
  const FeedbackCounts grid = SceneFeedback(scene);
  ASSERT_FALSE(grid.lineStarts.empty());
  EXPECT_NEAR(grid.lineStarts[0][3], 91 / 255.0, 1e-3);
  EXPECT_NEAR(grid.lineStarts[0][4], 105 / 255.0, 1e-3);
}

TEST_F(SceneGL, CounterClockwiseFacesAreCulled) {
  Bare();
  scene.m_models = {Triangle(true)};
  QImage shown = Draw();
  EXPECT_NE(Pixel(shown, kWidth / 2, kHeight / 2), QColor(30, 65, 90));
  scene.m_models = {Triangle(false)};
  QImage culled = Draw();
  EXPECT_EQ(Pixel(culled, kWidth / 2, kHeight / 2), QColor(30, 65, 90));
}

TEST_F(SceneGL, TheLightStaysWithTheEyeWhileTheCameraOrbits) {
  for (const CVector& rotate : {CVector(0, 0, 0), CVector(20, -50, 0), CVector(-70, 130, 45)}) {
    scene.m_camera.m_rotate = rotate;
    Draw();
    GLfloat position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_FLOAT_EQ(position[0], 0);
    EXPECT_FLOAT_EQ(position[1], 0);
    EXPECT_FLOAT_EQ(position[2], 1);
    EXPECT_FLOAT_EQ(position[3], 0);
  }
  // A face turned to the camera is lit the same from any side.
  Bare();
  scene.m_models = {Triangle(true)};
  const QColor front = Pixel(Draw(), kWidth / 2, kHeight / 2);
  scene.m_camera.m_rotate = CVector(0, 90, 0);
  for (CVector& v : scene.m_models[0].m_vertices) v = CVector(-v.m_z, v.m_y, v.m_x);  // turn -90 about Y
  scene.m_models[0].UpdateNormals();
  const QColor side = Pixel(Draw(), kWidth / 2, kHeight / 2);
  EXPECT_NEAR(front.red(), side.red(), 2);
  EXPECT_NEAR(front.green(), side.green(), 2);
}

TEST_F(SceneGL, AnXorOverlayDrawnTwiceErasesItself) {
  const QImage before = Draw();
  scene.DrawRubberBand(20, 30, 200, 150);
  const QImage once = gl.Grab();
  EXPECT_NE(once, before);
  scene.DrawRubberBand(20, 30, 200, 150);
  EXPECT_EQ(gl.Grab(), before);
  scene.DrawRubberLine(10, 10, 300, 200);
  scene.DrawRubberLine(10, 10, 300, 200);
  EXPECT_EQ(gl.Grab(), before);
}

TEST_F(SceneGL, HiddenAndRemovedModelsDrawNothing) {
  Bare();
  for (int state : {2, 3}) {
    scene.m_models = {Triangle(true)};
    scene.m_models[0].m_state = state;
    scene.m_showEdges = scene.m_showVertices = true;
    EXPECT_EQ(Pixel(Draw(), kWidth / 2, kHeight / 2), QColor(30, 65, 90)) << state;
  }
  scene.m_models = {Triangle(true)};
  scene.m_models[0].m_state = kModelLocked;  // locked but visible
  EXPECT_NE(Pixel(Draw(), kWidth / 2, kHeight / 2), QColor(30, 65, 90));
}

TEST(ProbeRender, ANewDocumentShowsBackgroundAndGrid) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString probe = QString(KESTRIN_BINARY_DIR) + "/bin/kestrin-probe";
  const QString doc = dir.filePath("new.velmar"), png = dir.filePath("new.png");
  ASSERT_EQ(QProcess::execute(probe, {"new-document", doc}), 0);
  ASSERT_EQ(QProcess::execute(probe, {"render", doc, png, "200", "150"}), 0);
  QImage image(png);
  ASSERT_EQ(image.size(), QSize(200, 150));
  EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(30, 65, 90));
  int gridPixels = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c(image.pixel(x, y));
      if (std::abs(c.red() - c.blue()) < 20 && c.green() > c.red() && c.red() > 60) ++gridPixels;
    }
  EXPECT_GT(gridPixels, 100);
}

namespace {

// The projection the renderer left, and whether every entry is a number.
std::array<float, 16> Projection() {
  std::array<float, 16> m{};
  glGetFloatv(GL_PROJECTION_MATRIX, m.data());
  return m;
}

}  // namespace

TEST_F(SceneGL, FacesWithCornersOutsideTheVertexListDrawNothing) {
  Bare();
  scene.m_showEdges = scene.m_showVertices = true;
  scene.m_models = {Triangle(true)};
  const QImage good = Draw();
  // The same model with faces whose corners point past either end of the vertex list: a quad,
  // a triangle over the middle of the view, and a line.
  CModel& m = scene.m_models[0];
  m.m_faces.push_back(fixtures::Face({0, 1, 2, 1 << 28}));
  m.m_faces.push_back(fixtures::Face({0, -3, 2}));
  m.m_faces.push_back(fixtures::Face({1, 1 << 28}));
  for (size_t f = 1; f < m.m_faces.size(); ++f) {
    m.m_faces[f].m_isSelected = true;
    m.m_faces[f].SetAllEdgesSelected(true);
  }
  EXPECT_EQ(Draw(), good);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneGL, ACollapsedViewDrawsAndPicksWithASquareAspect) {
  Bare();
  scene.m_models = {Triangle(true)};
  scene.m_toolMode = kStepSelectTool;
  const struct {
    float width, height;
  } sizes[] = {{static_cast<float>(kWidth), 0}, {0, 0}, {0, static_cast<float>(kHeight)}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(::testing::Message() << width << " x " << height);
    scene.m_viewWidth = width;
    scene.m_viewHeight = height;
    Draw();
    const std::array<float, 16> p = Projection();
    for (float v : p) EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(p[0], p[5]);  // a collapsed view is drawn as a square one
    for (float v : scene.m_modelview) EXPECT_TRUE(std::isfinite(v));
    // A click in a view of no height or width finds nothing to act on and leaves GL as it was.
    scene.Pick(static_cast<int>(width / 2), static_cast<int>(height / 2));
    EXPECT_FALSE(scene.m_models[0].m_faces[0].m_isSelected);
    EXPECT_EQ(Projection(), p);
    GLint depth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(SceneGL, DotsAndLinesKeepTheirLogicalSizeOnADenseScreen) {
  // One triangle's three vertex dots and nothing else.
  CModel triangle;
  triangle.m_vertices = {CVector(-60, -40, 0), CVector(60, -40, 0), CVector(0, 50, 0)};
  triangle.m_faces.push_back(fixtures::Face({0, 1, 2}));
  scene.m_models = {triangle};
  scene.m_camera.m_translate = CVector(0, 0, -400);
  scene.m_camera.m_rotate = CVector(0, 0, 0);
  scene.m_showFaces = scene.m_showEdges = scene.m_showGrid = scene.m_showAxis = false;
  const QColor background(30, 65, 90);
  auto dotPixels = [&] {
    const QImage picture = Draw();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) count += QColor(picture.pixel(x, y)) != background;
    return count;
  };
  for (const float ratio : {1.0f, 2.0f}) {
    scene.m_pixelRatio = ratio;
    EXPECT_EQ(dotPixels(), static_cast<int>(3 * 6 * 6 * ratio * ratio)) << ratio;
    float size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_FLOAT_EQ(size, 6 * ratio);
  }
  // The plain edges are one logical pixel wide, the marked ones three.
  scene.m_showVertices = false;
  scene.m_showEdges = true;
  for (const float ratio : {1.0f, 2.0f}) {
    scene.m_pixelRatio = ratio;
    Draw();
    float width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, ratio);
  }
}
