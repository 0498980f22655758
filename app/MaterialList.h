#pragma once
// The material list (right column, bottom): one row per live material with a colour swatch and
// its name, cells drawn by the list itself. Clicks, Ctrl+click merges and the context menu act
// through lists::MaterialListActions.
#include <QTableWidget>
#include <functional>

#include "app/ModelList.h"

class QMenu;

class CMaterialView : public QTableWidget {
  Q_OBJECT

 public:
  explicit CMaterialView(QWidget* parent = nullptr);

  void OnInitialUpdate() { OnUpdate(); }
  void OnUpdate();
  void OnMaterialCommand(int command);
  // The scene's material shown at a row, or null.
  const CMaterial* MaterialAtRow(int row) const;

  // Tests run the context menu through this instead of a modal popup.
  std::function<void(QMenu& menu)> m_menuRunner;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int SelectFromPoint(const QPoint& point);
  void SelectRowOf(int row);
  void ShowContextMenu(const QPoint& globalPos);

  CListFrameShell m_shell;
  lists::MaterialListActions m_actions;
};
