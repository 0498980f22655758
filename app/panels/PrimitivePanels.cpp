/*
 * Builds one form per primitive panel from that panel's PrimitiveFamily table. The form has three
 * stacked groups (position, size, divisions), each with a tool button and up to three fields, then
 * orientation radios on the plane only, then a create button. Every decision and every text goes
 * through PrimitivePanelActions. Buttons and radios forward to it. A field that loses focus hands
 * its number text to OnFieldEdit and may get rewritten text back. The Update*Edits methods refill
 * a group from FieldText. m_fields stays null wherever the table marks an axis kStepNone, so Field
 * and FillGroup skip those axes.
 */
#include "app/panels/PrimitivePanels.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/panels/PanelKit.h"

using panels::PrimitiveGroup;

namespace {

const char* const kAxisLabels[3] = {"X", "Y", "Z"};
// Field columns in dialog units: the fields end at kFieldRight; worded captions start inside
// their group's frame.
constexpr int kFieldX = 29, kFieldRight = 106, kWideFieldX = 33, kWideLabelX = 9;
const char* const kGroupButtons[3] = {"移動", "スケール", "分割数"};

// A panel with no family of its own gets the plane's table, so the constructor always has a table
// to build from.
const PrimitiveFamily& SpecOf(Panel panel) {
  const PrimitiveFamily* spec = PrimitiveFamilyOfPanel(panel);
  return spec ? *spec : *PrimitiveFamilyOfPanel(kPanelPlane);
}

}  // namespace

CPrimitivePropertyView::CPrimitivePropertyView(Panel panel, QWidget* parent)
    : CPropertyView(panel, parent),
      m_actions(std::make_unique<panels::PrimitivePanelActions>(SpecOf(panel))) {
  const PrimitiveFamily& spec = m_actions->Spec();
  panelkit::FormBuilder b(this);

  // Three groups one above the other, each headed by its tool button lying over its top edge.
  int y = 7;
  for (int g = 0; g < 3; ++g) {
    const auto group = static_cast<PrimitiveGroup>(g);
    int fields = 0;
    for (int axis = 0; axis < 3; ++axis) fields += spec.m_fieldSteps[g][axis] != kStepNone;
    // Each shown field takes 16 units plus 15 for the frame. For example, two fields give 16*2+15
    // = 47, and the next group then starts 7+47+6 = 60 units lower.
    const int height = 16 * fields + 15;
    // The frame starts 7 units below the button's top, so the 15-unit button straddles the frame's
    // top edge.
    b.Group(7, y + 7, 112, height, "");
    QPushButton* toolButton = b.Button(7, y, 112, 15, kGroupButtons[g]);
    connect(toolButton, &QPushButton::clicked, this, [this, group] { m_actions->OnToolButton(group); });
    int fy = y + 20;
    for (int axis = 0; axis < 3; ++axis) {
      if (spec.m_fieldSteps[g][axis] == kStepNone) continue;
      // Size captions come from the family and may be null, in which case no label is drawn.
      const char* label = group == PrimitiveGroup::Size ? spec.m_sizeLabels[axis] : kAxisLabels[axis];
      // The ring's worded captions need more room than an axis letter: their fields start
      // further right, and end where the others do.
      const bool wide = label && (label[0] & 0x80);
      const int fieldX = wide ? kWideFieldX : kFieldX;
      if (label) b.Label(wide ? kWideLabelX : 19, fy + 1, wide ? fieldX - kWideLabelX : 9, 9, label);
      QLineEdit* field = b.Edit(fieldX, fy, kFieldRight - fieldX, 12, group == PrimitiveGroup::Divisions);
      // The name encodes group and axis, e.g. "field21" for the divisions group's Y field.
      field->setObjectName(QStringLiteral("field%1%2").arg(g).arg(axis));
      // The destructor's UnwatchFields(this) must undo these registrations.
      panelkit::WatchField(field, [this, group, axis](QLineEdit* f) { OnFieldLeft(group, axis, f); });
      m_fields[g][axis] = field;
      fy += 16;
    }
    y += 7 + height + 6;
  }

  // Only the plane creates m_orientation; for the other panels it stays null, which
  // OnInitialUpdate tests.
  if (spec.m_kind == PrimitiveKind::Plane) {
    b.Group(7, y, 112, 31, "平面の向き");
    m_orientation = new panelkit::RadioGroup(this);
    const char* const captions[3] = {"XZ", "YX", "ZY"};
    // 24 units wide, so that the last stays inside the group's frame.
    const int xs[3] = {19, 56, 93};
    // Each radio's id is its orientation index 0 to 2, which OnOrientation receives.
    for (int o = 0; o < 3; ++o) m_orientation->AddButton(b.Radio(xs[o], y + 13, 24, 12, captions[o]), o);
    connect(m_orientation, &panelkit::RadioGroup::clicked, this, [this](int o) { m_actions->OnOrientation(o); });
    y += 31 + 6;
  }

  QPushButton* create = b.Button(7, y, 111, 15, spec.m_createCaption);
  connect(create, &QPushButton::clicked, this, [this] { m_actions->OnCreate(panelkit::ModelListChanged); });
  b.Size(spec.m_panelHeight);
  // Called last so that the orientation radios exist before they are set.
  OnInitialUpdate();
}

CPrimitivePropertyView::~CPrimitivePropertyView() { panelkit::UnwatchFields(this); }

QLineEdit* CPrimitivePropertyView::Field(PrimitiveGroup group, int axis) const {
  const int g = static_cast<int>(group);
  // Returns null both for indexes out of range and for axes that have no field.
  return g >= 0 && g < 3 && axis >= 0 && axis < 3 ? m_fields[g][axis] : nullptr;
}

void CPrimitivePropertyView::OnInitialUpdate() {
  if (!m_orientation) return;
  // Any other value leaves the radios as they are.
  const int o = theScene.m_planeOrientation;
  if (o >= 0 && o <= 2) m_orientation->SetChoice(o);
}

void CPrimitivePropertyView::FillGroup(PrimitiveGroup group) {
  for (int axis = 0; axis < 3; ++axis)
    if (QLineEdit* field = Field(group, axis)) panelkit::SetFieldText(field, m_actions->FieldText(group, axis));
}

void CPrimitivePropertyView::UpdatePositionEdits() { FillGroup(PrimitiveGroup::Position); }
void CPrimitivePropertyView::UpdateScaleEdits() { FillGroup(PrimitiveGroup::Size); }
void CPrimitivePropertyView::UpdateDivisionEdits() { FillGroup(PrimitiveGroup::Divisions); }

// The field keeps its typed text unless the actions ask for a rewrite.
void CPrimitivePropertyView::OnFieldLeft(PrimitiveGroup group, int axis, QLineEdit* field) {
  const panels::FieldResult result = m_actions->OnFieldEdit(group, axis, panelkit::FieldNumberText(field));
  if (result.rewrite) panelkit::SetFieldText(field, result.text);
}
