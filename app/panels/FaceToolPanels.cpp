#include "app/panels/FaceToolPanels.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "app/panels/PanelKit.h"

namespace {

// The dialogs share one layout: a group box at y 7 holding radios 14 units high, 18 units
// apart from y 24. Their captions are long: the group spans the column and the radios its inside.
constexpr int kGroupY = 7;
constexpr int kFirstRadioY = 24, kRadioPitch = 18, kRadioHeight = 14;

}  // namespace

bool IsFaceToolPanel(Panel panelIndex) { return panels::RadioPanelSpecFor(panelIndex) != nullptr; }

CFaceToolPropertyView::CFaceToolPropertyView(Panel panelIndex, QWidget* parent)
    : CPropertyView(panelIndex, parent), m_spec(panels::RadioPanelSpecFor(panelIndex)) {
  Q_ASSERT(m_spec);
  panelkit::FormBuilder b(this);
  const std::vector<const panels::RadioControl*> controls = panels::RadioControlsOf(panelIndex);
  const int rows = static_cast<int>(controls.size());
  const QGroupBox* group = b.ColumnGroup(kGroupY, rows * kRadioPitch + 22, m_spec->m_caption);
  m_radios = new panelkit::RadioGroup(this);
  for (const panels::RadioControl* control : controls) {
    QRadioButton* radio =
        b.GroupRadio(group, kFirstRadioY + control->m_index * kRadioPitch, kRadioHeight, control->m_text);
    radio->setObjectName(QString::number(control->m_control));
    m_radios->AddButton(radio, control->m_index);
  }
  connect(m_radios, &panelkit::RadioGroup::clicked, this, [this](int index) {
    m_nRadio = index;
    m_actions.OnRadio(PanelIndex(), index);
  });
  if (panelIndex == kPanelPolygon) {
    // Created disabled by the dialog and never enabled: it has no action.
    QPushButton* back = b.Button(14, 97, 99, 15, panels::kPolygonBackText);
    back->setObjectName(QString::number(panels::kPolygonBackButton));
    back->setEnabled(false);
  }
  b.Size(207);
  OnInitialUpdate();
}

void CFaceToolPropertyView::OnInitialUpdate() {
  m_nRadio = m_actions.InitialRadio(PanelIndex(), m_nRadio);
  m_radios->SetChoice(m_nRadio);
}

void CFaceToolPropertyView::FollowToolMode() {
  m_nRadio = m_actions.RadioForToolMode(PanelIndex(), m_nRadio);
  m_radios->SetChoice(m_nRadio);
}
