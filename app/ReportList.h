#pragma once
// What the model list and the material list share: a report-style table of one row per live
// entry (a picture cell, then the name) that refills itself from the scene, their context
// menu of commands, and the frame as their actions see it.
#include <QTableWidget>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "operations/ListActions.h"

class QMenu;

// The lists' way to the frame (or, without one, to the list itself).
class CListFrameShell : public lists::ListShell {
 public:
  explicit CListFrameShell(std::function<void()> refreshSelf) : m_refreshSelf(std::move(refreshSelf)) {}
  bool IsPanelShown(Panel panel) const override;
  void SwitchPropertyView(Panel panel) override;
  void UpdateAllViews() override;

 private:
  std::function<void()> m_refreshSelf;
};

// After a click or a menu of a list: a shown model or material panel follows the current entry.
void FollowCurrentEntry();

// A list of the scene's models or materials: single full-row selection shown also without
// focus, no editing, rows of the state pictures' height. Clicks act on the scene only (through
// the list's actions), never through Qt's own click selection.
class CReportList : public QTableWidget {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 19;
  // What a row's picture cell keeps for the cell's painter.
  static constexpr int kPictureRole = Qt::UserRole;

  // Refills the rows from the scene and selects the current entry's row.
  void OnInitialUpdate() { OnUpdate(); }
  void OnUpdate();

  // Tests run the context menu through this instead of a modal popup.
  std::function<void(QMenu& menu)> m_menuRunner;

  // The columns (texts UTF-8) and where the rows come from.
  struct Kind {
    const char* pictureHeader;
    int pictureWidth;
    const char* nameHeader;
    int nameWidth;
    std::vector<lists::ListRow> (*rows)(const CCentigrade& scene);
    int (*rowToSelect)(const CCentigrade& scene);
    int lists::ListRow::*picture;  // what the picture cell keeps
  };

 protected:
  CReportList(const Kind& kind, QWidget* parent);

  void SelectRowOf(int row);
  // The context menu of (command, text) items; the chosen item's command goes to `run`.
  void ShowCommandMenu(const QPoint& globalPos, std::initializer_list<std::pair<int, const char*>> items,
                       const std::function<void(int command)>& run);

  // The list's own drag selection and release handling stay off.
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

  CListFrameShell m_shell;

 private:
  Kind m_kind;
};
