/*
 * Binds the one global scene to this widget's GL context, draws it, and turns Qt mouse, wheel and
 * Shift events into ViewInput calls in device pixels. initializeGL sets m_glReady and hands the
 * scene this widget and its context; drawing and picking do nothing until then. ReleaseContext
 * undoes that once, when the context is about to go or the view is destroyed. The scene's pixel
 * ratio and view size are refreshed from this widget before draws, picks, presses and resizes.
 */
#include "app/KestrinView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>
#include <cmath>
#include <new>

#include "platform/Cp932.h"
#include "platform/Host.h"
#include "scene/Scene.h"
#include "scene/StepLog.h"
#include "viewport/SceneGL.h"

// ViewInput gets the shared scene, step log and this view as its shell, so its picks and notices
// come back through Pick and the signal-emitting overrides.
CKestrinView::CKestrinView(QWidget* parent) : QOpenGLWidget(parent), m_input(theScene, theStepLog, *this) {
  setFocusPolicy(Qt::ClickFocus);
}

CKestrinView::~CKestrinView() {
  // Cut first, so a context destroyed later in the base destructor cannot call ReleaseContext on
  // this half-destroyed view.
  if (QOpenGLContext* c = context()) disconnect(c, nullptr, this, nullptr);
  ReleaseContext();
}

void CKestrinView::ReleaseContext() {
  // The flag makes a second call (the signal, then the destructor) a no-op.
  if (!m_glReady) return;
  makeCurrent();
  theScene.ReleaseGLContext();
  doneCurrent();
  m_glReady = false;
  theScene.m_hWnd = theScene.m_hGLRC = nullptr;
}

void CKestrinView::initializeGL() {
  // Only the first context resets the scene; one Qt recreates (the view moved to another
  // window) keeps the document and builds its lists and textures again.
  const bool first = !m_hadContext;
  m_hadContext = true;
  // The scene reports success as 0; on failure m_glReady stays false and paintGL and Pick do
  // nothing.
  m_glReady = theScene.CreateGLContext(first) == 0;
  if (m_glReady) {
    theScene.m_hWnd = this;
    theScene.m_hGLRC = context();
  }
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &CKestrinView::ReleaseContext,
          Qt::UniqueConnection);
}

void CKestrinView::UpdatePixelRatio() { theScene.m_pixelRatio = static_cast<float>(devicePixelRatioF()); }

void CKestrinView::resizeGL(int width, int height) {
  const double ratio = devicePixelRatioF();
  UpdatePixelRatio();
  // The scene works in device pixels: 800 x 600 logical at ratio 1.5 gives 1200 x 900, while the
  // signal still carries 800 x 600.
  theScene.m_viewWidth = static_cast<float>(std::lround(width * ratio));
  theScene.m_viewHeight = static_cast<float>(std::lround(height * ratio));
  emit viewResized(width, height);
}

void CKestrinView::paintGL() {
  // The window may have moved to a screen of another density since the last frame.
  UpdatePixelRatio();
  if (!m_glReady) return;
  // A frame that runs out of memory is drawn as far as it goes; the program goes on. The
  // message waits until the paint is over, and a run of such frames says it once.
  bool shortOfMemory = false;
  try {
    theScene.DrawScene();
  } catch (const std::bad_alloc&) {
    shortOfMemory = true;
  }
  // The call comes first, so it runs every frame whatever the catch found.
  shortOfMemory = TakeDrawingShortOfMemory() || shortOfMemory;
  // Only the first short frame of a run queues the message, which shows after paintGL has
  // returned.
  if (shortOfMemory && !m_paintShortOfMemory) {
    QMetaObject::invokeMethod(
        this,
        [] { kestrin::CurrentHost().ShowMessage(kestrin::Cp932("メモリが足りないため、表示を完了できませんでした。")); },
        Qt::QueuedConnection);
  }
  m_paintShortOfMemory = shortOfMemory;
}

bool CKestrinView::Pick(int x, int y) {
  if (!m_glReady) return false;
  // The scene picks through GL, so the context must be current.
  makeCurrent();
  UpdatePixelRatio();
  const bool result = theScene.Pick(x, y, &theStepLog);
  doneCurrent();
  return result;
}

int CKestrinView::ToDevice(double logical) const {
  // 10.4 logical at ratio 2 is 20.8, rounded to 21.
  return static_cast<int>(std::lround(logical * devicePixelRatioF()));
}

namespace {
unsigned int ButtonsOf(Qt::MouseButtons buttons) {
  unsigned int held = 0;
  if (buttons & Qt::LeftButton) held |= kLeftButton;
  if (buttons & Qt::RightButton) held |= kRightButton;
  if (buttons & Qt::MiddleButton) held |= kMiddleButton;
  return held;
}
}  // namespace

void CKestrinView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  UpdatePixelRatio();
  const int x = ToDevice(event->position().x()), y = ToDevice(event->position().y());
  switch (event->button()) {
    case Qt::LeftButton: m_input.LButtonDown(x, y); break;
    case Qt::RightButton: m_input.RButtonDown(x, y); break;
    case Qt::MiddleButton: m_input.MButtonDown(x, y); break;
    // Other buttons are left unaccepted for the base class.
    default: QOpenGLWidget::mousePressEvent(event); return;
  }
  event->accept();
}

void CKestrinView::mouseReleaseEvent(QMouseEvent* event) {
  const int x = ToDevice(event->position().x()), y = ToDevice(event->position().y());
  switch (event->button()) {
    case Qt::LeftButton: m_input.LButtonUp(x, y); break;
    case Qt::RightButton: m_input.RButtonUp(); break;
    default: QOpenGLWidget::mouseReleaseEvent(event); return;
  }
  event->accept();
}

void CKestrinView::mouseMoveEvent(QMouseEvent* event) {
  m_input.MouseMove(ToDevice(event->position().x()), ToDevice(event->position().y()), ButtonsOf(event->buttons()));
  event->accept();
}

void CKestrinView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // A purely horizontal scroll has no vertical delta and is passed on.
  if (delta == 0) {
    QOpenGLWidget::wheelEvent(event);
    return;
  }
  m_input.MouseWheel(delta);
  event->accept();
}

void CKestrinView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift) {
    m_input.ShiftKey(true);
    event->accept();
    return;
  }
  QOpenGLWidget::keyPressEvent(event);
}

void CKestrinView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift) {
    m_input.ShiftKey(false);
    event->accept();
    return;
  }
  QOpenGLWidget::keyReleaseEvent(event);
}

void CKestrinView::focusOutEvent(QFocusEvent* event) {
  // A Shift or button released while another widget has focus never reaches this view, so the
  // input is told here.
  m_input.FocusLost();
  QOpenGLWidget::focusOutEvent(event);
}
