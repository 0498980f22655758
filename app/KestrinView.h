#pragma once
// The single 3D view: hands its GL context to the scene, draws the scene in paintGL and turns
// mouse, wheel and Shift input into camera moves, picks, tool drags and work steps (through
// ViewInput). It installs nothing global: the frame's host asks it for frames (update()) and the
// frame listens to the signals below.
#include <QOpenGLWidget>

#include "operations/ViewInput.h"

class CKestrinView : public QOpenGLWidget, private ViewInputShell {
  Q_OBJECT

 public:
  explicit CKestrinView(QWidget* parent = nullptr);
  ~CKestrinView() override;

 signals:
  // An object-select click made the model at this list row current.
  void currentModelRowPicked(int row);
  // A drag changed the primitive or UV parameters that the tool's panel shows.
  void toolFieldsChanged(ToolMode toolMode);
  // A paint, face-delete or flip click: every view of the document shows the scene again.
  void documentViewsChanged();
  // The view's new size in logical pixels (the frame lays out its columns from it).
  void viewResized(int width, int height);

 protected:
  void initializeGL() override;
  void resizeGL(int width, int height) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // ViewInputShell
  bool Pick(int x, int y) override;
  void ShowCurrentModelRow(int row) override { emit currentModelRowPicked(row); }
  void RefreshToolFields(ToolMode toolMode) override { emit toolFieldsChanged(toolMode); }
  void UpdateAllViews() override { emit documentViewsChanged(); }

  // Releases the scene's GL resources while the context can still be made current.
  void ReleaseContext();
  // Event positions in device pixels, the unit of the GL viewport and the scene's view size.
  int ToDevice(double logical) const;
  // Tells the scene the view's device pixels per logical pixel (drags, dots, lines, picks).
  void UpdatePixelRatio();

  ViewInput m_input;
  bool m_glReady = false;
  bool m_hadContext = false;
  // The last frame ran short of memory (its message has been sent once for the run of them).
  bool m_paintShortOfMemory = false;
};
