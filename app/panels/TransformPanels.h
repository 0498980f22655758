#pragma once
// The move, rotate and scale panels: transform the selection by typed numbers. Each has two
// groups of three fields that act when they lose focus: relative and absolute move; angle and
// centre; factor and centre.
#include "app/PropertyView.h"
#include "operations/PanelActions.h"

class QLineEdit;

class CTransformPropertyView : public CPropertyView {
  Q_OBJECT

 public:
  // `panel` is the move, the rotate or the scale panel.
  CTransformPropertyView(Panel panel, QWidget* parent = nullptr);
  ~CTransformPropertyView() override;

  // The first group's resting texts ("0", or "1" for factors) and the centre fields.
  void OnInitialUpdate() override;
  // "%f" of the centre into the rotate and scale panels' centre fields.
  void UpdateCenterEdits() override;

 private:
  void OnFieldLeft(int group, int axis, QLineEdit* field);

  panels::TransformPanelActions m_actions;
  QLineEdit* m_fields[2][3] = {};
};

class CMovePropertyView final : public CTransformPropertyView {
 public:
  explicit CMovePropertyView(QWidget* parent = nullptr) : CTransformPropertyView(kPanelMove, parent) {}
};
class CRotatePropertyView final : public CTransformPropertyView {
 public:
  explicit CRotatePropertyView(QWidget* parent = nullptr) : CTransformPropertyView(kPanelRotate, parent) {}
};
class CScalePropertyView final : public CTransformPropertyView {
 public:
  explicit CScalePropertyView(QWidget* parent = nullptr) : CTransformPropertyView(kPanelScale, parent) {}
};
