#pragma once
// A scene seen straight down the Z axis from (0, 0, 1000) in an 800 x 600 view, so the pointer
// plane through the origin is the plane z = 0 and window points land at known places on it.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Host.h"
#include "scene/StepLog.h"
#include "tests/support/FakeStepList.h"
#include "tests/support/Fixtures.h"

namespace polyknife {

constexpr float kViewWidth = 800, kViewHeight = 600;

// Where the window point (x, y) lands on the plane z = depth, as the view's perspective puts it.
inline CVector OnPlane(int x, int y, float depth = 0) {
  const double f = 1.0 / std::tan(30.0 * 3.14159265358979323846 / 360.0);
  const double distance = 1000.0 - depth;
  const double nx = (2.0 * x / kViewWidth - 1) / (f / (kViewWidth / kViewHeight));
  const double ny = -(2.0 * y / kViewHeight - 1) / f;
  return CVector(static_cast<float>(distance * nx), static_cast<float>(distance * ny), depth);
}

// Window point whose ray meets the plane z = 0 at (wx, wy), rounded to the nearest pixel.
inline void WindowPoint(float wx, float wy, int& x, int& y) {
  const double f = 1.0 / std::tan(30.0 * 3.14159265358979323846 / 360.0);
  const double nx = wx / 1000.0 * (f / (kViewWidth / kViewHeight));
  const double ny = -wy / 1000.0 * f;
  x = static_cast<int>(std::lround((nx + 1) * kViewWidth / 2));
  y = static_cast<int>(std::lround((ny + 1) * kViewHeight / 2));
}

inline CModel QuadModel(float x0, float x1, float y0, float y1) {
  CModel m;
  m.m_vertices = {CVector(x0, y0, 0), CVector(x1, y0, 0), CVector(x1, y1, 0), CVector(x0, y1, 0)};
  m.m_faces.push_back(fixtures::Face({0, 1, 2, 3}));
  return m;
}

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log.m_list = &list;
    log.m_currentPanel = kPanelPolygon;
    scene.m_models = {fixtures::Cube()};
    scene.m_camera.m_translate = CVector(0, 0, -1000);
    scene.m_camera.m_rotate = CVector(0, 0, 0);
    scene.m_zoom = 100;
    scene.m_viewAngle = 30;
    scene.m_viewWidth = kViewWidth;
    scene.m_viewHeight = kViewHeight;
    scene.m_toolMode = kStepQuadClick;
    scene.m_verticesPerFace = 4;
    scene.m_clicks.clear();
    scene.m_polygon = CModel();
    scene.m_currentModel = 0;
    scene.Render();
  }

  // Places a free corner at the window point; the render keeps the pointer plane through the
  // last corner, as the view renders between clicks.
  CString Click(int x, int y, int* model = nullptr, int* vertex = nullptr, CVector* position = nullptr) {
    int m = -2, v = -2;
    CVector p;
    const CString text = scene.ClickFaceTool(static_cast<float>(x), static_cast<float>(y), m, v, p);
    if (model) *model = m;
    if (vertex) *vertex = v;
    if (position) *position = p;
    scene.Render();
    return text;
  }

  kestrin::RecordingHost host;
  kestrin::ScopedHost hostScope{&host};
  CCentigrade scene;
  StepLog log{scene};
  fixtures::FakeStepList list;
};

}  // namespace polyknife
