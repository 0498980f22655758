// The GL tests' one main: a QApplication and an offscreen compatibility-profile context made
// current before any test runs (run under Xvfb: xvfb-run -a build/<dir>/bin/gl_tests).
#include <gtest/gtest.h>

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <clocale>
#include <cstdio>

#include "viewport/OffscreenGL.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (ctest's discovery, `ctest -N`) needs no display: answer it before the
  // application connects to one, so that the headless tests can be listed and run without one.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  SetDefaultSurfaceFormat();
  const QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");

  QOffscreenSurface surface;
  surface.setFormat(format);
  surface.create();
  QOpenGLContext context;
  context.setFormat(format);
  if (!context.create() || !context.makeCurrent(&surface)) {
    std::fprintf(stderr, "gl_tests: no OpenGL context (is a display available?)\n");
    return 1;
  }
  int result = RUN_ALL_TESTS();
  context.doneCurrent();
  return result;
}
