/*
 * Creates a compatibility-profile GL context on an offscreen surface with a colour-and-depth
 * framebuffer, binds that framebuffer, and reads its pixels back as an image. Create must succeed
 * before MakeCurrent or Grab, which use the surface, context and framebuffer without checks. The
 * destructor makes this context current so the framebuffer is freed with it, then restores
 * whichever context was current before.
 */
#include "viewport/OffscreenGL.h"

#include <GL/gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

void SetDefaultSurfaceFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setAlphaBufferSize(8);
  format.setDepthBufferSize(24);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  QSurfaceFormat::setDefaultFormat(format);
}

OffscreenGL::OffscreenGL() = default;

OffscreenGL::~OffscreenGL() {
  // Leave whatever context was current before current again.
  QOpenGLContext* previous = QOpenGLContext::currentContext();
  // Taken before our makeCurrent, which would change what currentContext returns.
  QSurface* previousSurface = previous ? previous->surface() : nullptr;
  if (m_context && m_surface) m_context->makeCurrent(m_surface.get());
  m_fbo.reset();
  // With no previous context, or when it was ours, ours is released instead.
  if (previous && previous != m_context.get())
    previous->makeCurrent(previousSurface);
  else if (m_context)
    m_context->doneCurrent();
}

bool OffscreenGL::Create(int width, int height, std::string* error) {
  // Starts from the program's default format, then forces the profile and depth in case no default
  // was set.
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  m_surface = std::make_unique<QOffscreenSurface>();
  m_surface->setFormat(format);
  m_surface->create();
  m_context = std::make_unique<QOpenGLContext>();
  m_context->setFormat(format);
  if (!m_context->create()) {
    if (error) *error = "no OpenGL context";
    return false;
  }
  if (!m_context->makeCurrent(m_surface.get())) {
    if (error) *error = "the OpenGL context cannot be made current";
    return false;
  }
  QOpenGLFramebufferObjectFormat fboFormat;
  fboFormat.setAttachment(QOpenGLFramebufferObject::Depth);
  m_fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, fboFormat);
  if (!m_fbo->isValid()) {
    if (error) *error = "no framebuffer";
    return false;
  }
  // Drawing then goes to the framebuffer, not the offscreen surface.
  m_fbo->bind();
  return true;
}

void OffscreenGL::MakeCurrent() {
  m_context->makeCurrent(m_surface.get());
  m_fbo->bind();
}

QImage OffscreenGL::Grab() {
  // Read the colour as it is: the view clears with alpha 0, which a premultiplied picture
  // would turn into black.
  const int w = m_fbo->width(), h = m_fbo->height();
  QImage image(w, h, QImage::Format_RGBX8888);
  // Each row is 4 × w bytes, always a multiple of 4, so GL packs rows without padding, exactly as
  // QImage lays out its scanlines.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  for (int y = 0; y < h; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < w; ++x) row[4 * x + 3] = 255;
  }
  // GL returns the bottom row first; the vertical mirror puts the top row first.
  return image.mirrored(false, true);
}
