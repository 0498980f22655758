#pragma once
// The select panel: the select sub-mode radios and the scene-wide selection commands.
#include "app/PropertyView.h"
#include "operations/PanelActions.h"

class QPushButton;

namespace panelkit {
class RadioGroup;
}

class CSelectPropertyView final : public CPropertyView {
  Q_OBJECT

 public:
  explicit CSelectPropertyView(QWidget* parent = nullptr);

  // Brings the radios in line with the scene's select mode (mode 4 shows none chosen).
  void OnInitialUpdate() override;

  panelkit::RadioGroup* ModeRadios() const { return m_modes; }
  QPushButton* CommandButton(panels::SelectCommand command) const;
  int RadioIndex() const { return m_nRadio; }

 private:
  panels::SelectPanelActions m_actions;
  panelkit::RadioGroup* m_modes = nullptr;
  QPushButton* m_buttons[8] = {};
  int m_nRadio = 0;
};
