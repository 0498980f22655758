#pragma once
// The radio panels of the face tools (polygon 14, paint 15, flip 16, double-sided 17, weld
// and separate 18, extrude 19, mirror 20, diagonal 22, knife 23) and of the subdivision
// freeze (21): one class over the control table of operations/FaceToolActions.h. Each panel
// is one group box of radios; a click on the chosen radio acts, also when it was chosen
// already.
#include "app/PropertyView.h"
#include "operations/FaceToolActions.h"

namespace panelkit {
class RadioGroup;
}

class CFaceToolPropertyView final : public CPropertyView {
  Q_OBJECT

 public:
  // `panelIndex` must be one of the panels of panels::RadioPanels().
  explicit CFaceToolPropertyView(int panelIndex, QWidget* parent = nullptr);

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
bool IsFaceToolPanel(int panelIndex);
