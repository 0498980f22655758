#pragma once
// The fixed layout of the main window. The bars between the panes have set widths and
// cannot be dragged: every pane but the last keeps the size it was given, and the last one
// takes what is left.
#include <QStackedWidget>
#include <QWidget>
#include <map>
#include <vector>

class CSmartSplitterWnd : public QWidget {
  Q_OBJECT

 public:
  // Horizontal: panes side by side (columns); vertical: panes one above the other (rows).
  CSmartSplitterWnd(Qt::Orientation orientation, int barWidth, QWidget* parent = nullptr);

  // Appends a pane; the splitter becomes its parent.
  void AddPane(QWidget* pane);
  int PaneCount() const { return static_cast<int>(m_panes.size()); }
  // The size along the splitter's orientation that pane `index` keeps (ignored for the last).
  void SetIdealSize(int index, int size);
  // Places the panes again from their sizes.
  void RecalcLayout();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  Qt::Orientation m_orientation;
  int m_barWidth;
  std::vector<QWidget*> m_panes;
  std::vector<int> m_ideal;
};

// The left column: many panel views in one place, one shown at a time, each known by the id
// it was given when added (ids count from 1 in the order of adding). Each view sits in a
// scroll area of its own, so that a view taller than the column scrolls while a short one
// never shows a scroll bar.
class CGfxSplitterWnd : public QStackedWidget {
  Q_OBJECT

 public:
  explicit CGfxSplitterWnd(QWidget* parent = nullptr);

  // Adds a view, shows it and returns its id; -1 for no view.
  int AddPaneView(QWidget* view);
  // Shows the view registered under `id` in place of the one shown; an unknown id does nothing.
  void ShowPaneView(int id);

 private:
  std::map<int, QWidget*> m_views;
  int m_nextViewId = 1;
};
