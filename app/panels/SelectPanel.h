#pragma once
// The select panel: the select sub-mode radios and the scene-wide selection commands.
#include "app/PropertyView.h"
#include "operations/PanelActions.h"

namespace panelkit {
class RadioGroup;
}

class CSelectPropertyView final : public CPropertyView {
  Q_OBJECT

 public:
  explicit CSelectPropertyView(QWidget* parent = nullptr);

  // Brings the radios in line with the scene's select mode (mode 4 shows none chosen).
  void OnInitialUpdate() override;

 private:
  panels::SelectPanelActions m_actions;
  panelkit::RadioGroup* m_modes = nullptr;
  int m_nRadio = 0;
};
