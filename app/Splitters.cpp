#include "app/Splitters.h"

#include <QScrollArea>

#include <algorithm>

CSmartSplitterWnd::CSmartSplitterWnd(Qt::Orientation orientation, int barWidth, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_barWidth(barWidth) {}

void CSmartSplitterWnd::AddPane(QWidget* pane) {
  pane->setParent(this);
  m_panes.push_back(pane);
  m_ideal.push_back(0);
  pane->show();
  RecalcLayout();
}

void CSmartSplitterWnd::SetIdealSize(int index, int size) {
  if (index >= 0 && index < PaneCount()) m_ideal[static_cast<size_t>(index)] = std::max(0, size);
}

void CSmartSplitterWnd::RecalcLayout() {
  const bool columns = m_orientation == Qt::Horizontal;
  const int total = columns ? width() : height();
  const int across = columns ? height() : width();
  int at = 0;
  for (size_t i = 0; i < m_panes.size(); ++i) {
    const bool last = i + 1 == m_panes.size();
    const int left = std::max(0, total - at);
    const int size = last ? left : std::min(m_ideal[i], left);
    if (columns)
      m_panes[i]->setGeometry(at, 0, size, across);
    else
      m_panes[i]->setGeometry(0, at, across, size);
    at += size + m_barWidth;
  }
}

void CSmartSplitterWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RecalcLayout();
}

CGfxSplitterWnd::CGfxSplitterWnd(QWidget* parent) : QStackedWidget(parent) {}

namespace {
// The scroll area that holds a view in the column.
QWidget* PaneOf(QWidget* view) {
  for (QWidget* w = view; w; w = w->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
  return view;
}
}  // namespace

int CGfxSplitterWnd::AddPaneView(QWidget* view) {
  if (!view) return -1;
  const int id = m_nextViewId++;
  m_views[id] = view;
  auto* pane = new QScrollArea;
  pane->setFrameShape(QFrame::NoFrame);
  // The view takes the column's width and at least its own height: only a view taller than
  // the column scrolls, and only one wider than what the vertical scroll bar leaves scrolls sideways.
  pane->setWidgetResizable(true);
  pane->setWidget(view);
  addWidget(pane);
  setCurrentWidget(pane);
  return id;
}

void CGfxSplitterWnd::ShowPaneView(int id) {
  auto it = m_views.find(id);
  if (it == m_views.end()) return;
  setCurrentWidget(PaneOf(it->second));
}
