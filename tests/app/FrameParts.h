#pragma once
// The main window's parts as its user finds them: through Qt's object tree, by their type, the
// caption on screen or the name the program gives them; and the document's state as the title
// bar shows it.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QScrollArea>
#include <QStackedWidget>
#include <QString>
#include <QToolBar>
#include <vector>

#include "app/ListDialog.h"
#include "operations/ToolCommands.h"

namespace fixtures {

// The one part of type T under `root` named `name` (any name when omitted); null, failing the
// test, when there is none.
template <typename T = QWidget>
T* Part(const QObject& root, const QString& name = QString()) {
  T* part = root.findChild<T*>(name);
  EXPECT_NE(part, nullptr) << "no part \"" << name.toStdString() << "\" of " << T::staticMetaObject.className();
  return part;
}

// The tool command whose step is `stepType` (its action is the toolbar button's); none when no
// tool records it.
inline const ToolCommand* ToolCommandRecording(StepType stepType) {
  for (const ToolCommand& tool : ToolCommands())
    if (tool.stepType == stepType) return &tool;
  return nullptr;
}

// The left column, where the tool panels take turns.
inline QStackedWidget* PanelColumn(const QMainWindow& frame) { return Part<QStackedWidget>(frame, "panelStack"); }

// The panel on page `index` of the column (pages in the order the panels were added), without
// the scroll area it sits in.
inline QWidget* PanelOnPage(const QMainWindow& frame, int index) {
  QStackedWidget* column = PanelColumn(frame);
  auto* area = column ? qobject_cast<QScrollArea*>(column->widget(index)) : nullptr;
  return area ? area->widget() : nullptr;
}

// The panel the column shows now.
inline QWidget* ShownPanel(const QMainWindow& frame) {
  QStackedWidget* column = PanelColumn(frame);
  return column ? PanelOnPage(frame, column->currentIndex()) : nullptr;
}

// The two toolbars, the main one above the tools.
inline QToolBar* MainToolBar(const QMainWindow& frame) { return Part<QToolBar>(frame, "toolBar"); }
inline QToolBar* ToolsBar(const QMainWindow& frame) { return Part<QToolBar>(frame, "toolsBar"); }

// The window's three columns, left to right: the panels, the display bar over the 3D view, and
// the model list over the material list.
inline std::vector<QWidget*> Columns(const QMainWindow& frame) {
  QWidget* outer = Part<QWidget>(frame, "outerSplitter");
  if (!outer) return {};
  const QList<QWidget*> panes = outer->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  return {panes.begin(), panes.end()};
}

// The work-step list window.
inline CListDialog* StepListWindow(const QMainWindow& frame) { return Part<CListDialog>(frame); }

// Whether the title bar marks the document modified: "name* - VelmarKestrin 1.0".
inline bool TitleSaysModified(const QMainWindow& frame) {
  return frame.windowTitle().endsWith(QString::fromUtf8("* - VelmarKestrin 1.0"));
}

}  // namespace fixtures
