#include "app/PropertyView.h"

CPropertyView::CPropertyView(Panel panelIndex, QWidget* parent) : QWidget(parent), m_panelIndex(panelIndex) {
  // Named by the number documents store, so a panel is found by it in the widget tree.
  setObjectName(QStringLiteral("panel%1").arg(PanelNumber(panelIndex)));
}
