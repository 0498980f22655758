#include "app/panels/FaceToolPanels.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QRadioButton>

#include "app/panels/PanelKit.h"

namespace {

// The dialogs share one layout: a group box at (7, 7) holding radios of 99 x 14 units at
// x 14, 18 units apart from y 24.
constexpr int kGroupX = 7, kGroupY = 7, kGroupWidth = 113;
constexpr int kRadioX = 14, kFirstRadioY = 24, kRadioPitch = 18, kRadioWidth = 99, kRadioHeight = 14;

}  // namespace

bool IsFaceToolPanel(int panelIndex) { return panels::RadioPanelSpecFor(panelIndex) != nullptr; }

CFaceToolPropertyView::CFaceToolPropertyView(int panelIndex, QWidget* parent)
    : CPropertyView(panelIndex, parent), m_spec(panels::RadioPanelSpecFor(panelIndex)) {
  Q_ASSERT(m_spec);
  panelkit::FormBuilder b(this);
  const std::vector<const panels::RadioControl*> controls = panels::RadioControlsOf(panelIndex);
  const int rows = static_cast<int>(controls.size());
  b.Group(kGroupX, kGroupY, kGroupWidth, rows * kRadioPitch + 22,
          m_spec->m_caption);
  m_radios = new panelkit::RadioGroup(this);
  for (const panels::RadioControl* control : controls) {
    QRadioButton* radio = b.Radio(kRadioX, kFirstRadioY + control->m_index * kRadioPitch, kRadioWidth, kRadioHeight,
                                  control->m_text);
    radio->setObjectName(QString::number(control->m_control));
    m_radios->AddButton(radio, control->m_index);
  }
  connect(m_radios, &panelkit::RadioGroup::clicked, this, [this](int index) {
    m_nRadio = index;
    m_actions.OnRadio(PanelIndex(), index);
  });
  if (panelIndex == 14) {
    // Created disabled by the dialog and never enabled: it has no action.
    m_back = b.Button(14, 97, 99, 15, panels::kPolygonBackText);
    m_back->setObjectName(QString::number(panels::kPolygonBackButton));
    m_back->setEnabled(false);
  }
  b.Size(127, 207);
  OnInitialUpdate();
}

void CFaceToolPropertyView::OnInitialUpdate() {
  m_nRadio = m_actions.InitialRadio(PanelIndex(), m_nRadio);
  m_radios->SetChoice(m_nRadio);
}
