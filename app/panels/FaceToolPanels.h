#pragma once
// The radio panels of the face tools (polygon, paint, flip, double-sided, weld and separate,
// extrude, mirror, diagonal, knife) and of the subdivision freeze: one class over the control
// table of operations/FaceToolActions.h. Each panel is one group box of radios; a click on the
// chosen radio acts, also when it was chosen already.
#include "app/PropertyView.h"
#include "operations/FaceToolActions.h"

namespace panelkit {
class RadioGroup;
}

class CFaceToolPropertyView final : public CPropertyView {
  Q_OBJECT

 public:
  // `panelIndex` must be one of the panels of panels::RadioPanels().
  explicit CFaceToolPropertyView(Panel panelIndex, QWidget* parent = nullptr);

  // Chooses the radio the panel shows each time it appears (none, the first, or the one
  // that follows the tool mode or the polygon kind).
  void OnInitialUpdate() override;
  void FollowToolMode() override;

 private:
  const panels::RadioPanelSpec* m_spec;
  panels::RadioPanelActions m_actions;
  panelkit::RadioGroup* m_radios = nullptr;
  int m_nRadio = 0;
};

// Whether the face-tool table builds panel `panelIndex`.
bool IsFaceToolPanel(Panel panelIndex);
