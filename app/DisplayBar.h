#pragma once
// The bar above the 3D view: the display switches of vertices, edges, faces, axes and grid,
// the camera reset and the view-angle trackbar. Viewing only: nothing is recorded and the
// document is not marked modified; every action renders.
#include <QSlider>
#include <QWidget>
#include <array>
#include <utility>

#include "operations/ListActions.h"

class QPushButton;

// The trackbar reports only when it gives the mouse back, as the view angle is taken then:
// keyboard moves change nothing until the next mouse release on it.
class CViewAngleTrackBar : public QSlider {
  Q_OBJECT

 public:
  explicit CViewAngleTrackBar(QWidget* parent = nullptr);

 signals:
  void releasedCapture();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class CDisplayView : public QWidget {
  Q_OBJECT

 public:
  explicit CDisplayView(QWidget* parent = nullptr);

  // Shows the scene's switches and view angle (every update of all views comes here).
  void OnInitialUpdate() { OnUpdate(); }
  void OnUpdate();

  QPushButton* SwitchButton(display::Switch which) const { return m_switches[static_cast<size_t>(which)]; }

  // As narrow as the bar gets with every control whole: the buttons at their widths and the
  // trackbar at its least.
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnCheck(display::Switch which);
  void OnCameraReset();
  void OnReleasedCaptureViewAngle();
  void ShowViewAngle();

  std::array<QPushButton*, 5> m_switches{};
  QPushButton* m_cameraReset = nullptr;
  CViewAngleTrackBar* m_viewAngle = nullptr;
  int m_trackBarLeft = 0;
  std::pair<int, int> m_trackBarWidths;  // least and template width, pixels
  int m_rightMargin = 0;
};
