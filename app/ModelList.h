#pragma once
// The model list (right column, top): one row per live model with its state picture (an eye
// for a visible model, a key for a locked one) and its name. Clicks, Ctrl+click merges and
// the context menu act through lists::ModelListActions; the list takes no part in Qt's own
// click selection.
#include <QPixmap>
#include <QTableWidget>
#include <array>
#include <functional>

#include "operations/ListActions.h"

class QMenu;

// The lists' way to the frame (or, without one, to the list itself).
class CListFrameShell : public lists::ListShell {
 public:
  explicit CListFrameShell(std::function<void()> refreshSelf) : m_refreshSelf(std::move(refreshSelf)) {}
  bool IsPanelShown(int panel) const override;
  void SwitchPropertyView(int panel) override;
  void UpdateAllViews() override;

 private:
  std::function<void()> m_refreshSelf;
};

// After a click or a menu of a list: a shown model or material panel follows the current entry.
void FollowCurrentEntry();

// A report-style list as both lists use it: single full-row selection shown also without focus,
// no editing, rows of the state pictures' height.
void SetUpReportList(QTableWidget* list);

class CModelView : public QTableWidget {
  Q_OBJECT

 public:
  explicit CModelView(QWidget* parent = nullptr);

  // Refills the rows from the scene and selects the current model's row.
  void OnInitialUpdate() { OnUpdate(); }
  void OnUpdate();
  // The 3D view made the model at `row` current: select, focus and show that row.
  void SelectPickedRow(int row);
  void OnModelCommand(int command);

  // The state pictures: 40 x 19, an eye cell (left) and a key cell (right), one per state.
  const QPixmap& StateImage(int state) const;
  // Tests run the context menu through this instead of a modal popup.
  std::function<void(QMenu& menu)> m_menuRunner;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int HitRow(const QPoint& point) const;
  void SelectRowOf(int row);
  // Shows the state of every row's model again (after a toggle without a full refresh).
  void RefreshStates();
  void ShowContextMenu(const QPoint& globalPos);

  std::array<QPixmap, 4> m_stateImages;
  CListFrameShell m_shell;
  lists::ModelListActions m_actions;
};
