#pragma once
// The work-step list: a small tool window beside the main window, one line per step; a
// double-click on a line takes that step out of the lesson.
#include <QDialog>
#include <functional>

#include "scene/StepLog.h"

class QListWidget;
class QListWidgetItem;
namespace steplist {
class StepList;
class WrappedLineDelegate;
}

class CListDialog : public QDialog, public StepListWindow {
  Q_OBJECT

 public:
  CListDialog(StepLog& log, QWidget* parent = nullptr);

  // StepListWindow
  bool AddLine(const CString& line) override;
  // Takes a line out and keeps the place: the lines above stay where they are.
  void DeleteLine(int index) override;
  void ShowLastLine() override;
  void ResetContent() override;
  int LineCount() const override;
  bool IsShown() const override { return isVisible(); }
  void Show(bool shown) override;

  // Where the window's outer rectangle goes, given its outer size, when it is first shown
  // (the owner knows its template's place); unset, the window manager places it.
  void SetPlacement(std::function<QRect(const QSize& outer)> place) { m_place = std::move(place); }

 signals:
  // The window was shown or hidden (the frame refreshes the check mark of its command).
  void visibilityChanged(bool shown);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // The close box and Esc only hide the window; it lives as long as the frame.
  void reject() override { hide(); }

 private:
  void OnDoubleClicked(QListWidgetItem* item);
  // Scrolls to the last line once the lines being added now are in and the window shows.
  void ScrollToEndSoon();

  StepLog& m_log;
  steplist::StepList* m_list;
  steplist::WrappedLineDelegate* m_delegate;
  bool m_scrollToEnd = false, m_scrollQueued = false;
  std::function<QRect(const QSize& outer)> m_place;
  bool m_placed = false;
};
