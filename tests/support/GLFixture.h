#pragma once
// An offscreen GL context with the view's set-up, for tests that draw.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QImage>
#include <QOpenGLContext>

#include "platform/Host.h"
#include "scene/Scene.h"
#include "scene/StepLog.h"
#include "tests/support/FakeStepList.h"
#include "viewport/OffscreenGL.h"

namespace fixtures {

class GLTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  void SetUp() override {
    // Other GL tests share one context made current by main; give it back afterwards.
    m_previousContext = QOpenGLContext::currentContext();
    m_previousSurface = m_previousContext ? m_previousContext->surface() : nullptr;
    std::string error;
    ASSERT_TRUE(gl.Create(kWidth, kHeight, &error)) << error;
    ASSERT_EQ(scene.CreateGLContext(true), 0);
    scene.m_viewWidth = kWidth;
    scene.m_viewHeight = kHeight;
  }
  void TearDown() override {
    gl.MakeCurrent();
    scene.ReleaseGLContext();
    if (m_previousContext) m_previousContext->makeCurrent(m_previousSurface);
  }

  // Renders the scene and returns the picture.
  QImage Draw() {
    scene.Render();
    scene.DrawScene();
    return gl.Grab();
  }

  kestrin::RecordingHost host;
  kestrin::ScopedHost hostScope{&host};
  OffscreenGL gl;
  CCentigrade scene;

 private:
  QOpenGLContext* m_previousContext = nullptr;
  QSurface* m_previousSurface = nullptr;
};

// The program's own scene and step log drawing into an offscreen context of kWidth x kHeight;
// both are put back as they were found afterwards.
class ProgramGLTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  void SetUp() override {
    m_previousContext = QOpenGLContext::currentContext();
    m_previousSurface = m_previousContext ? m_previousContext->surface() : nullptr;
    std::string error;
    ASSERT_TRUE(gl.Create(kWidth, kHeight, &error)) << error;
    ASSERT_EQ(theScene.CreateGLContext(true), 0);
    theScene.m_viewWidth = kWidth;
    theScene.m_viewHeight = kHeight;
    theStepLog.m_list = &list;
    theStepLog.m_currentPanel = kPanelNone;
  }
  void TearDown() override {
    gl.MakeCurrent();
    theScene.ReleaseGLContext();
    theStepLog.m_list = nullptr;
    theStepLog.m_currentPanel = kPanelNone;
    theScene.Reset();
    theScene.m_steps.clear();
    if (m_previousContext) m_previousContext->makeCurrent(m_previousSurface);
  }

  kestrin::RecordingHost host;
  kestrin::ScopedHost hostScope{&host};
  FakeStepList list;
  OffscreenGL gl;

 private:
  QOpenGLContext* m_previousContext = nullptr;
  QSurface* m_previousSurface = nullptr;
};

}  // namespace fixtures
