#pragma once
// The model list (right column, top): one row per live model with its state picture (an eye
// for a visible model, a key for a locked one) and its name. Clicks, Ctrl+click merges and
// the context menu act through lists::ModelListActions; the list takes no part in Qt's own
// click selection.
#include <QPixmap>
#include <array>

#include "app/ReportList.h"

class CModelView : public CReportList {
  Q_OBJECT

 public:
  explicit CModelView(QWidget* parent = nullptr);

  // The 3D view made the model at `row` current: select, focus and show that row.
  void SelectPickedRow(int row);
  void OnModelCommand(int command);

  // The state pictures: 40 x 19, an eye cell (left) and a key cell (right), one per state.
  const QPixmap& StateImage(int state) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  int HitRow(const QPoint& point) const;
  // Shows the state of every row's model again (after a toggle without a full refresh).
  void RefreshStates();
  void ShowContextMenu(const QPoint& globalPos);

  std::array<QPixmap, 4> m_stateImages;
  lists::ModelListActions m_actions;
};
