/*
 * Builds the UV mapping panel: three push-like radios over three framed groups of fields. Position
 * and rotation each have X/Y/Z fields; size has only X and Z. UVPanelActions holds the state. The
 * radios send their index to OnRadio. Each field sends its number text to OnFieldEdit on losing
 * focus. Fill reads texts back through FieldText. Both OnInitialUpdate and FollowToolMode first
 * update the actions and then set the radios from m_actions->m_nRadio.
 */
#include "app/panels/UVPanel.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/panels/PanelKit.h"

using Group = panels::UVPanelActions::Group;

CUVPropertyView::CUVPropertyView(QWidget* parent)
    : CPropertyView(kPanelUVMapping, parent), m_actions(std::make_unique<panels::UVPanelActions>()) {
  panelkit::FormBuilder b(this);
  struct GroupForm {
    const char* caption;
    int radioY, boxY, boxHeight;
    int rows[3];  // field rows; 0: no field on that axis
  };
  const GroupForm forms[3] = {
      {"平行移動", 7, 7, 76, {26, 44, 62}},
      {"回転", 90, 94, 76, {111, 129, 147}},
      {"スケーリング", 177, 185, 58, {199, 0, 218}},
  };
  const char* const labels[3] = {"X", "Y", "Z"};
  m_radios = new panelkit::RadioGroup(this);
  for (int g = 0; g < 3; ++g) {
    b.Group(7, forms[g].boxY, 112, forms[g].boxHeight, "");
    // The radio's id is its group index 0 to 2, which OnRadio receives.
    m_radios->AddButton(b.PushRadio(7, forms[g].radioY, 112, 14, forms[g].caption), g);
    for (int axis = 0; axis < 3; ++axis) {
      if (forms[g].rows[axis] == 0) continue;
      const int y = forms[g].rows[axis];
      b.Label(19, y + 1, 12, 11, labels[axis], true);
      QLineEdit* field = b.Edit(35, y, 75, 14);
      field->setObjectName(QStringLiteral("uvfield%1%2").arg(g).arg(axis));
      const auto group = static_cast<Group>(g);
      panelkit::WatchField(field, [this, group, axis](QLineEdit* f) {
        // The result of OnFieldEdit is not used here, so the field keeps its typed text until a
        // Fill rewrites it.
        m_actions->OnFieldEdit(group, axis, panelkit::FieldNumberText(f));
      });
      m_fields[g][axis] = field;
    }
  }
  connect(m_radios, &panelkit::RadioGroup::clicked, this, [this](int index) { m_actions->OnRadio(index); });
  b.Size(250);
  OnInitialUpdate();
}

CUVPropertyView::~CUVPropertyView() { panelkit::UnwatchFields(this); }

QLineEdit* CUVPropertyView::Field(Group group, int axis) const {
  const int g = static_cast<int>(group);
  return g >= 0 && g < 3 && axis >= 0 && axis < 3 ? m_fields[g][axis] : nullptr;
}

void CUVPropertyView::Fill(Group group) {
  for (int axis = 0; axis < 3; ++axis)
    if (QLineEdit* field = Field(group, axis)) panelkit::SetFieldText(field, m_actions->FieldText(group, axis));
}

void CUVPropertyView::OnInitialUpdate() {
  // The actions update first, so the fills and m_nRadio below read their new state.
  m_actions->OnInitialUpdate();
  Fill(Group::Position);
  Fill(Group::Rotation);
  Fill(Group::Size);
  m_radios->SetChoice(m_actions->m_nRadio);
}

void CUVPropertyView::UpdatePositionEdits() { Fill(Group::Position); }
void CUVPropertyView::UpdateRotationEdits() { Fill(Group::Rotation); }

void CUVPropertyView::FollowToolMode() {
  // The actions work out the new radio first; the radios then show their m_nRadio.
  m_actions->FollowToolMode();
  m_radios->SetChoice(m_actions->m_nRadio);
}
void CUVPropertyView::UpdateScaleEdits() { Fill(Group::Size); }
