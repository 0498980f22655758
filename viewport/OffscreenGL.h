#pragma once
// A compatibility-profile GL context drawing into an offscreen framebuffer of a given size,
// for the probe's pictures and the GL tests. Needs a QGuiApplication.
#include <QImage>
#include <memory>
#include <string>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

class OffscreenGL {
 public:
  OffscreenGL();
  ~OffscreenGL();
  // Creates the context and a framebuffer with colour and depth, and makes them current.
  bool Create(int width, int height, std::string* error = nullptr);
  void MakeCurrent();
  // The framebuffer's picture, top row first.
  QImage Grab();

 private:
  std::unique_ptr<QOffscreenSurface> m_surface;
  std::unique_ptr<QOpenGLContext> m_context;
  std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
};

// The surface format the whole program uses: compatibility profile, RGBA8, depth 24,
// double buffered. Set it as the default before the application object is built.
void SetDefaultSurfaceFormat();
