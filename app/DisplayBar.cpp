#include "app/DisplayBar.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolTip>

#include "app/panels/PanelKit.h"

CViewAngleTrackBar::CViewAngleTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setTickPosition(QSlider::NoTicks);
  setRange(display::kMinViewAngle, display::kMaxViewAngle);
  // The value shows beside the handle while it is dragged.
  connect(this, &QSlider::sliderMoved, this, [this](int value) {
    QToolTip::showText(mapToGlobal(QPoint(0, -height())), QString::number(value), this);
  });
}

void CViewAngleTrackBar::mouseReleaseEvent(QMouseEvent* event) {
  QSlider::mouseReleaseEvent(event);
  emit releasedCapture();
}

namespace {

struct SwitchControl {
  display::Switch which;
  const char* text;
  int x, width;  // dialog units; all at y 3, 12 high
};
const SwitchControl kSwitches[] = {
    {display::Switch::Vertices, "点", 2, 13}, {display::Switch::Edges, "辺", 17, 13},
    {display::Switch::Faces, "面", 32, 13},   {display::Switch::Axis, "軸", 56, 13},
    {display::Switch::Grid, "グリッド", 72, 27},
};

}  // namespace

CDisplayView::CDisplayView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("displayBar"));
  panelkit::FormBuilder form(this);
  for (const SwitchControl& control : kSwitches) {
    QPushButton* button = form.Button(control.x, 3, control.width, 12, control.text);
    button->setCheckable(true);
    m_switches[static_cast<size_t>(control.which)] = button;
    const display::Switch which = control.which;
    connect(button, &QPushButton::clicked, this, [this, which] { OnCheck(which); });
  }
  m_cameraReset = form.Button(109, 3, 50, 12, "カメラリセット");
  connect(m_cameraReset, &QPushButton::clicked, this, &CDisplayView::OnCameraReset);
  m_viewAngle = new CViewAngleTrackBar(this);
  m_viewAngle->setGeometry(form.Units().Rect(162, 3, 120, 12));
  connect(m_viewAngle, &CViewAngleTrackBar::releasedCapture, this, &CDisplayView::OnReleasedCaptureViewAngle);
  setMinimumHeight(0);
  OnInitialUpdate();
}

void CDisplayView::OnUpdate() {
  for (const SwitchControl& control : kSwitches)
    SwitchButton(control.which)->setChecked(display::SwitchFlag(theScene, control.which));
  ShowViewAngle();
}

void CDisplayView::ShowViewAngle() {
  m_viewAngle->setRange(display::kMinViewAngle, display::kMaxViewAngle);
  m_viewAngle->setValue(display::TrackBarPosition(theScene.m_viewAngle));
}

void CDisplayView::OnCheck(display::Switch which) {
  SwitchButton(which)->setChecked(display::ToggleSwitch(theScene, which));
}

void CDisplayView::OnCameraReset() {
  theScene.ResetCamera();
  ShowViewAngle();
  theScene.Render();
}

void CDisplayView::OnReleasedCaptureViewAngle() { display::SetViewAngle(theScene, m_viewAngle->value()); }
