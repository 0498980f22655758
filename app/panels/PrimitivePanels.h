#pragma once
// The six primitive panels (plane, box, sphere, cylinder, cone, ring): one form built from a
// table per panel. Position, size and division fields act when they lose focus; the three
// tool buttons choose what a drag does; the create button copies the preview into the models.
#include <memory>

#include "app/PropertyView.h"
#include "operations/PanelActions.h"

class QLineEdit;

namespace panelkit {
class RadioGroup;
}

class CPrimitivePropertyView : public CPropertyView {
  Q_OBJECT

 public:
  // `panel` is one of the plane, box, sphere, cylinder, cone and ring panels.
  CPrimitivePropertyView(Panel panel, QWidget* parent = nullptr);
  ~CPrimitivePropertyView() override;

  // The plane sets its orientation radios from the scene; the others have nothing to set.
  void OnInitialUpdate() override;
  void UpdatePositionEdits() override;
  void UpdateScaleEdits() override;
  void UpdateDivisionEdits() override;

  // The field of a group and axis, or null where the panel shows none.
  QLineEdit* Field(panels::PrimitiveGroup group, int axis) const;

 private:
  void FillGroup(panels::PrimitiveGroup group);
  void OnFieldLeft(panels::PrimitiveGroup group, int axis, QLineEdit* field);

  std::unique_ptr<panels::PrimitivePanelActions> m_actions;
  QLineEdit* m_fields[3][3] = {};
  panelkit::RadioGroup* m_orientation = nullptr;
};

// The classes by the names the frame's panel table uses.
class CPlanePropertyView final : public CPrimitivePropertyView {
 public:
  explicit CPlanePropertyView(QWidget* parent = nullptr) : CPrimitivePropertyView(kPanelPlane, parent) {}
};
class CBoxPropertyView final : public CPrimitivePropertyView {
 public:
  explicit CBoxPropertyView(QWidget* parent = nullptr) : CPrimitivePropertyView(kPanelBox, parent) {}
};
class CBallPropertyView final : public CPrimitivePropertyView {
 public:
  explicit CBallPropertyView(QWidget* parent = nullptr) : CPrimitivePropertyView(kPanelSphere, parent) {}
};
class CDiskPropertyView final : public CPrimitivePropertyView {
 public:
  explicit CDiskPropertyView(QWidget* parent = nullptr) : CPrimitivePropertyView(kPanelCylinder, parent) {}
};
class CConePropertyView final : public CPrimitivePropertyView {
 public:
  explicit CConePropertyView(QWidget* parent = nullptr) : CPrimitivePropertyView(kPanelCone, parent) {}
};
class CRingPropertyView final : public CPrimitivePropertyView {
 public:
  explicit CRingPropertyView(QWidget* parent = nullptr) : CPrimitivePropertyView(kPanelRing, parent) {}
};
