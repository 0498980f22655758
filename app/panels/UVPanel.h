#pragma once
// The UV mapping panel: three push-like radios choose whether a drag moves, turns
// or sizes the projection plane; eight fields show and set its position, rotation and size.
#include <memory>

#include "app/PropertyView.h"
#include "operations/UvProjection.h"

class QLineEdit;

namespace panelkit {
class RadioGroup;
}

class CUVPropertyView final : public CPropertyView {
  Q_OBJECT

 public:
  explicit CUVPropertyView(QWidget* parent = nullptr);
  ~CUVPropertyView() override;

  // Chooses "平行移動" and fills every field from the scene; the tool mode stays.
  void OnInitialUpdate() override;
  void UpdatePositionEdits() override;
  void UpdateRotationEdits() override;
  void FollowToolMode() override;
  void UpdateScaleEdits() override;

  // The field of a group (position, rotation, size) and axis; null where the panel has none.
  QLineEdit* Field(panels::UVPanelActions::Group group, int axis) const;

 private:
  void Fill(panels::UVPanelActions::Group group);

  std::unique_ptr<panels::UVPanelActions> m_actions;
  panelkit::RadioGroup* m_radios = nullptr;
  QLineEdit* m_fields[3][3] = {};
};
