#pragma once
// The model panel: the current model's name, subdivided display, smoothing angle and counts.
// Its rules live in panels::ModelPanelActions; this form only reads and writes its controls.
#include "app/PropertyView.h"
#include "operations/ModelMaterialPanels.h"

class QLabel;
class QLineEdit;

namespace panelkit {
class RadioGroup;
}

class CModelPropertyView final : public CPropertyView {
  Q_OBJECT

 public:
  explicit CModelPropertyView(QWidget* parent = nullptr);
  ~CModelPropertyView() override;

  // Fills the form from the current model; the frame calls it on every switch to this panel.
  void OnInitialUpdate() override;
  bool ShowsCurrentEntry() const override;

 private:
  void OnKillFocusName(QLineEdit* field);
  void OnKillFocusSmoothingAngle(QLineEdit* field);

  panels::ModelPanelActions m_actions;
  QLineEdit* m_name = nullptr;
  QLineEdit* m_angle = nullptr;
  panelkit::RadioGroup* m_radios = nullptr;
  QLabel* m_counts[4] = {};
  int m_nRadio = 0;
  // The model the fields were filled from.
  int m_shownIndex = -1;
  CString m_shownName;
};
