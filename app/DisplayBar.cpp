#include "app/DisplayBar.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

#include <algorithm>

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

// Room between a caption and its button's edges, on each side.
constexpr int kCaptionRoom = 3;
// The trackbar's place in the template, and the least it is shortened to where the bar is
// narrower than the template (the buttons before it keep their widths), in dialog units.
constexpr int kTrackBarX = 162, kTrackBarWidth = 120, kTrackBarLeast = 60, kRightMarginDlu = 2;

// Left to right at the template's places, each control as wide as its caption needs at the
// least; a control made wider pushes the ones after it to the right.
class BarLayout {
 public:
  explicit BarLayout(const panelkit::DialogUnits& units) : m_units(units) {}

  void Place(QWidget* control, int x, int y, int w, int h) {
    QRect rect = m_units.Rect(x, y, w, h).translated(m_shift, 0);
    if (auto* button = qobject_cast<QPushButton*>(control)) {
      button->setGeometry(rect);
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      const int edges =
          rect.width() - button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
      const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 2 * kCaptionRoom + edges;
      if (needed > rect.width()) {
        m_shift += needed - rect.width();
        rect.setWidth(needed);
      }
    }
    control->setGeometry(rect);
  }

 private:
  const panelkit::DialogUnits& m_units;
  int m_shift = 0;
};

}  // namespace

CDisplayView::CDisplayView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("displayBar"));
  panelkit::FormBuilder form(this);
  BarLayout layout(form.Units());
  for (const SwitchControl& control : kSwitches) {
    QPushButton* button = form.Button(control.x, 3, control.width, 12, control.text);
    layout.Place(button, control.x, 3, control.width, 12);
    button->setCheckable(true);
    m_switches[static_cast<size_t>(control.which)] = button;
    const display::Switch which = control.which;
    connect(button, &QPushButton::clicked, this, [this, which] { OnCheck(which); });
  }
  m_cameraReset = form.Button(109, 3, 50, 12, "カメラリセット");
  layout.Place(m_cameraReset, 109, 3, 50, 12);
  connect(m_cameraReset, &QPushButton::clicked, this, &CDisplayView::OnCameraReset);
  m_viewAngle = new CViewAngleTrackBar(this);
  layout.Place(m_viewAngle, kTrackBarX, 3, kTrackBarWidth, 12);
  m_trackBarLeft = m_viewAngle->x();
  m_trackBarWidths = {form.Units().X(kTrackBarLeast), m_viewAngle->width()};
  m_rightMargin = form.Units().X(kRightMarginDlu);
  connect(m_viewAngle, &CViewAngleTrackBar::releasedCapture, this, &CDisplayView::OnReleasedCaptureViewAngle);
  setMinimumHeight(0);
  OnInitialUpdate();
}

QSize CDisplayView::minimumSizeHint() const {
  return QSize(m_trackBarLeft + m_trackBarWidths.first + m_rightMargin, 0);
}

void CDisplayView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The trackbar ends inside the bar: shortened where the column is narrower than the template,
  // never below its least width (the frame's minimum size keeps the column that wide).
  const auto [least, full] = m_trackBarWidths;
  m_viewAngle->resize(std::clamp(width() - m_rightMargin - m_trackBarLeft, least, full), m_viewAngle->height());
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
