/*
 * Shows and edits the current model through panels::ModelPanelActions. The name and
 * smoothing-angle fields act on losing focus, the four subdivision radios act on every click, and
 * the counts are read-only labels. OnInitialUpdate refills everything and records which model it
 * showed, for ShowsCurrentEntry.
 */
#include "app/panels/ModelPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/MainFrame.h"
#include "app/panels/PanelKit.h"
#include "platform/Cp932.h"

namespace {

// The lists show the new name.
void UpdateAllViews() {
  if (CMainFrame* frame = CMainFrame::Instance()) frame->UpdateAllViews();
}

QString FromCp932(const CString& text) { return QString::fromStdString(kestrin::Cp932ToUtf8(text)); }

}  // namespace

CModelPropertyView::CModelPropertyView(QWidget* parent)
    : CPropertyView(kPanelModel, parent), m_actions(UpdateAllViews) {
  panelkit::FormBuilder b(this);
  b.Label(7, 7, 112, 9, "物体名");
  m_name = b.Edit(7, 18, 112, 12);
  m_name->setObjectName(QStringLiteral("modelName"));
  panelkit::WatchField(m_name, [this](QLineEdit* f) { OnKillFocusName(f); });

  b.Group(7, 38, 112, 72, "曲面化");
  m_radios = new panelkit::RadioGroup(this);
  const char* const captions[4] = {"なし", "OpenSubdiv 2分割", "OpenSubdiv 4分割", "OpenSubdiv 8分割"};
  // Radio indices 0 to 3 follow the captions' order; the rows stand 14 units apart, at 50 to 92,
  // inside the group that runs from 38 to 110.
  for (int i = 0; i < 4; ++i) m_radios->AddButton(b.Radio(15, 50 + 14 * i, 100, 12, captions[i]), i);
  connect(m_radios, &panelkit::RadioGroup::clicked, this, [this](int radio) {
    // This is remembered before acting, so the next Fill receives the last clicked radio.
    m_nRadio = radio;
    m_actions.OnSubdivision(radio);
  });

  b.Label(7, 118, 112, 9, "スムージング角度");
  m_angle = b.Edit(7, 129, 112, 12);
  m_angle->setObjectName(QStringLiteral("smoothingAngle"));
  panelkit::WatchField(m_angle, [this](QLineEdit* f) { OnKillFocusSmoothingAngle(f); });

  const char* const labels[4] = {"頂点数", "ライン数", "三角形面数", "四角形面数"};
  for (int i = 0; i < 4; ++i) {
    const int y = 152 + 14 * i;
    b.Label(7, y, 60, 9, labels[i]);
    m_counts[i] = b.Label(70, y, 49, 9, "0", true);
    m_counts[i]->setObjectName(QStringLiteral("count%1").arg(i));
  }
  b.Size(318);
  // With m_nRadio at 0, the first radio shows as chosen before any fill and stays so when no model
  // is current.
  m_radios->SetChoice(m_nRadio);
  OnInitialUpdate();
}

CModelPropertyView::~CModelPropertyView() { panelkit::UnwatchFields(this); }

void CModelPropertyView::OnInitialUpdate() {
  const panels::ModelPanelFill fill = m_actions.Fill(m_nRadio);
  m_shownIndex = fill.index;
  m_shownName = fill.name;
  if (!fill.hasModel) {
    // No model is current (the last one was deleted): nothing of another model stays shown.
    m_name->clear();
    m_angle->clear();
    for (QLabel* count : m_counts) count->setText(QStringLiteral("0"));
    // The radio choice and m_nRadio are left untouched here.
    return;
  }
  m_name->setText(FromCp932(fill.name));
  panelkit::SetFieldText(m_angle, fill.smoothingAngle);
  const std::string* counts[4] = {&fill.vertices, &fill.lines, &fill.triangles, &fill.quads};
  for (int i = 0; i < 4; ++i) m_counts[i]->setText(QString::fromStdString(*counts[i]));
  // By RadioGroup::SetChoice, an index outside 0 to 3 leaves no radio shown as chosen.
  m_nRadio = fill.radio;
  m_radios->SetChoice(m_nRadio);
}

bool CModelPropertyView::ShowsCurrentEntry() const { return m_actions.ShowsCurrent(m_shownIndex, m_shownName); }

void CModelPropertyView::OnKillFocusName(QLineEdit* field) {
  const panels::FieldResult result = m_actions.OnKillFocusName(field->text().toStdString());
  if (result.rewrite) field->setText(FromCp932(result.text));
}

void CModelPropertyView::OnKillFocusSmoothingAngle(QLineEdit* field) {
  // The result is dropped: unlike the name, the angle field is never rewritten here.
  m_actions.OnKillFocusSmoothingAngle(panelkit::FieldNumberText(field));
}
