/*
 * Builds the move, rotate and scale panels as one form: two framed groups of X/Y/Z fields. The
 * first group takes a relative move, an angle or a factor. The second takes an absolute move or a
 * centre. A field that loses focus calls OnFieldLeft, which picks the TransformPanelActions
 * handler by panel and group and may rewrite the field's text. Fields are created in the
 * constructor before OnInitialUpdate reads m_fields.
 */
#include "app/panels/TransformPanels.h"

#include <QLineEdit>

#include "app/panels/PanelKit.h"

namespace {

struct TransformForm {
  Panel panel;
  const char* captions[2];
  int height;  // dialog units
};

const TransformForm kForms[] = {
    {kPanelMove, {"相対移動", "絶対移動"}, 211},
    {kPanelRotate, {"回転", "中心点"}, 209},
    {kPanelScale, {"スケーリング", "中心点"}, 183},
};

const TransformForm& FormOf(Panel panel) {
  for (const TransformForm& form : kForms)
    if (form.panel == panel) return form;
  // An unknown panel gets the move panel's captions and height.
  return kForms[0];
}

}  // namespace

CTransformPropertyView::CTransformPropertyView(Panel panel, QWidget* parent) : CPropertyView(panel, parent) {
  const TransformForm& form = FormOf(panel);
  panelkit::FormBuilder b(this);
  const char* const labels[3] = {"X", "Y", "Z"};
  // Field rows in dialog units, for the first and the second group.
  const int rows[2][3] = {{22, 38, 55}, {103, 119, 136}};
  for (int g = 0; g < 2; ++g) {
    // The second frame starts at 88, so it sits below the first frame's 70 units.
    b.Group(8, g == 0 ? 7 : 88, 111, 70, form.captions[g]);
    for (int axis = 0; axis < 3; ++axis) {
      b.Label(20, rows[g][axis] + 1, 9, 9, labels[axis]);
      QLineEdit* field = b.Edit(29, rows[g][axis], 77, 12);
      field->setObjectName(QStringLiteral("field%1%2").arg(g).arg(axis));
      panelkit::WatchField(field, [this, g, axis](QLineEdit* f) { OnFieldLeft(g, axis, f); });
      m_fields[g][axis] = field;
    }
  }
  b.Size(form.height);
  OnInitialUpdate();
}

CTransformPropertyView::~CTransformPropertyView() { panelkit::UnwatchFields(this); }

void CTransformPropertyView::OnInitialUpdate() {
  // Only the first group is reset: factors rest at 1, moves and angles at 0.
  const QString rest = PanelIndex() == kPanelScale ? QStringLiteral("1") : QStringLiteral("0");
  for (QLineEdit* field : m_fields[0]) field->setText(rest);
  UpdateCenterEdits();
}

void CTransformPropertyView::UpdateCenterEdits() {
  if (PanelIndex() == kPanelMove) return;  // the move panel's second group is the absolute move
  for (int axis = 0; axis < 3; ++axis) panelkit::SetFieldText(m_fields[1][axis], m_actions.CenterText(axis));
}

void CTransformPropertyView::OnFieldLeft(int group, int axis, QLineEdit* field) {
  const std::string text = panelkit::FieldNumberText(field);
  panels::FieldResult result;
  switch (PanelIndex()) {
    case kPanelMove:
      // On the move panel, group 0 is a relative move and group 1 an absolute one; on the other
      // two panels, group 1 is always the centre.
      result = group == 0 ? m_actions.OnRelativeMove(axis, text) : m_actions.OnAbsoluteMove(axis, text);
      break;
    case kPanelRotate: result = group == 0 ? m_actions.OnRotate(axis, text) : m_actions.OnCenter(axis, text); break;
    case kPanelScale: result = group == 0 ? m_actions.OnScale(axis, text) : m_actions.OnCenter(axis, text); break;
    // Any other panel leaves the field untouched.
    default: return;
  }
  if (result.rewrite) panelkit::SetFieldText(field, result.text);
}
