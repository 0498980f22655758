#pragma once
// Whether the main window shows its display bar, its two lists and its status bar whole, as a
// small window or a small screen leaves them: each part and each of its controls lies inside
// every pane that holds it (nothing runs under a neighbouring column or off the window),
// controls side by side do not cover one another, every caption shows whole, and a list
// shows its header and a row at the least.
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTableView>

#include "CaptionCheck.h"

namespace fixtures {

inline QString Name(const QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Where `part` is cut by a pane that holds it, up to `window`; empty when it is not.
inline QString CutBy(const QWidget* part, const QWidget* window) {
  if (!part->isVisibleTo(window)) return "not shown";
  for (const QWidget* pane = part->parentWidget(); pane; pane = pane->parentWidget()) {
    const QRect inPane(part->mapTo(pane, QPoint(0, 0)), part->size());
    if (!pane->rect().contains(inPane))
      return QString("%1,%2 %3x%4 runs out of %5 (%6x%7)")
          .arg(inPane.x())
          .arg(inPane.y())
          .arg(inPane.width())
          .arg(inPane.height())
          .arg(Name(pane))
          .arg(pane->width())
          .arg(pane->height());
    if (pane == window) break;
  }
  return {};
}

// A bar's controls: each inside the bar and its panes, none over another, captions whole.
inline QStringList BarFaults(const QString& name, QWidget* bar, const QWidget* window) {
  QStringList faults;
  if (const QString cut = CutBy(bar, window); !cut.isEmpty()) faults << name + ": " + cut;
  QList<QWidget*> controls;
  for (QWidget* control : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (control->isVisibleTo(bar) && !control->isWindow() && control->width() > 0) controls << control;
  for (int i = 0; i < controls.size(); ++i) {
    if (const QString cut = CutBy(controls[i], window); !cut.isEmpty())
      faults << QString("%1: %2 %3").arg(name, Name(controls[i]), cut);
    for (int j = i + 1; j < controls.size(); ++j)
      if (controls[i]->geometry().intersects(controls[j]->geometry()))
        faults << QString("%1: %2 over %3").arg(name, Name(controls[i]), Name(controls[j]));
  }
  for (const QString& fault : LayoutFaults(bar)) faults << name + ": " + fault;
  return faults;
}

inline QStringList ListFaults(const QString& name, QTableView* list, const QWidget* window) {
  QStringList faults;
  if (const QString cut = CutBy(list, window); !cut.isEmpty()) return {name + ": " + cut};
  const int row = list->verticalHeader()->defaultSectionSize();
  if (list->horizontalHeader()->isHidden() || list->horizontalHeader()->height() <= 0)
    faults << name + ": no header";
  if (list->viewport()->height() < row)
    faults << QString("%1: %2 pixels under the header, a row needs %3").arg(name).arg(list->viewport()->height()).arg(row);
  return faults;
}

// The display bar, the model and material lists and the status bar of `frame`, as they lie now.
inline QStringList FrameWholeFaults(QMainWindow& frame) {
  QStringList faults;
  QWidget* displayBar = frame.findChild<QWidget*>("displayBar");
  if (!displayBar) return {"no display bar"};
  faults << BarFaults("display bar", displayBar, &frame) << BarFaults("status bar", frame.statusBar(), &frame);
  QList<QTableView*> lists;
  for (QTableView* list : frame.findChildren<QTableView*>())
    if (list->window() == &frame) lists << list;
  if (lists.size() != 2) faults << QString("%1 lists, not the model and the material list").arg(lists.size());
  for (QTableView* list : lists) {
    faults << ListFaults(Name(list), list, &frame);
    // Clear of the status bar below them.
    const QRect at(list->mapTo(&frame, QPoint(0, 0)), list->size());
    if (frame.statusBar()->isVisible() && at.intersects(frame.statusBar()->geometry()))
      faults << Name(list) + ": under the status bar";
  }
  return faults;
}

}  // namespace fixtures
