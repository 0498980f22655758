#pragma once
// The material list (right column, bottom): one row per live material with a colour swatch and
// its name, cells drawn by the list itself. Clicks, Ctrl+click merges and the context menu act
// through lists::MaterialListActions.
#include "app/ReportList.h"

class CMaterialView : public CReportList {
  Q_OBJECT

 public:
  explicit CMaterialView(QWidget* parent = nullptr);

  void OnMaterialCommand(int command);
  // The scene's material shown at a row, or null.
  const CMaterial* MaterialAtRow(int row) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  int SelectFromPoint(const QPoint& point);
  void ShowContextMenu(const QPoint& globalPos);

  lists::MaterialListActions m_actions;
};
